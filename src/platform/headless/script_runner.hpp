#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.hpp"

namespace platform {

// Runs an automation script against a running engine: one command a line, output as JSON
// lines. See the README for the commands.
class script_runner final : public engine_observer {
 public:
  // A command's handler: the words after the command name. It returns an error text for a
  // bad argument, or nothing.
  using command = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

  script_runner(engine& e, std::ostream& out, int fps);
  ~script_runner() override;

  // Adds or replaces a command (the window, the ads and the match add their own).
  void add_command(std::string name, command handler);

  // Runs every line of `in`. With interactive set, output is flushed after each command, so
  // that another program can hold a conversation with the game. Returns the exit status:
  // 0 at the end of the script or when the game quits, 2 after a script error.
  int run(std::istream& in, bool interactive);

  // One frame of the fixed frame time.
  void step();
  float frame_time() const { return m_frame_time; }
  engine& eng() { return m_engine; }
  // Writes one JSON line. Every line of output goes through here, so that text from outside
  // the game (a script's words, a stored key, a folder name, an ad network's message) that is
  // not valid UTF-8 comes out with U+FFFD in place of its bad bytes instead of stopping it.
  void emit(const nlohmann::json& line);
  // Splits a line into words; double quotes group words with spaces; # starts a comment.
  static std::optional<std::vector<std::string>> split(const std::string& line);
  // A finite number written in full (no trailing characters), for command arguments.
  static std::optional<double> parse_number(const std::string& s);

  // engine_observer
  void on_log(std::string_view line) override;
  void on_sound(std::string_view clip) override;
  void on_scene(std::string_view name) override;
  void on_url(std::string_view url) override;
  void on_quit() override;

 private:
  std::optional<std::string> execute(const std::vector<std::string>& words);
  void add_builtin_commands();
  nlohmann::json dump_json() const;
  std::optional<std::string> dump_object(const std::string& name);

  engine& m_engine;
  std::ostream& m_out;
  float m_frame_time;
  std::map<std::string, command> m_commands;
  int m_line = 0;
  // Lines of the `random` commands, one entry per queued value, to name the line of a value
  // that turns out to be out of range when it is drawn.
  std::vector<int> m_random_lines;
  std::size_t m_random_total = 0;
  std::optional<std::string> m_deferred_error;
  int m_deferred_error_line = 0;
};

}  // namespace platform
