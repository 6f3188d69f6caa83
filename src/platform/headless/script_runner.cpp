/*
 * Drives the engine from a text script: each line is split into words, the first word picks a
 * handler from a command table, and the handler changes the engine, steps frames or writes a
 * report. Results go out as one JSON object per line. The runner is also an engine observer, so
 * logs, sounds and scene changes raised inside a frame are written as they happen, ahead of
 * whatever the script asks for next. Handlers return an error text or nothing, while an error
 * raised in the middle of a frame is parked in a member until the command returns. The first error
 * of either kind ends the run.
 */
#include "platform/headless/script_runner.hpp"

#include <charconv>
#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/animator.hpp"
#include "platform/camera.hpp"
#include "platform/mesh.hpp"
#include "platform/navigation.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"

namespace platform {

namespace {

using json = nlohmann::json;

// The whole string has to be consumed: "12x" stops before the end and is refused, as are an empty
// string, a leading space or plus sign, and a value too large for long long.
std::optional<long long> parse_int(const std::string& s) {
  long long v = 0;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || p != end) return std::nullopt;
  return v;
}

json vec(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }

// Gives the usage text when the count differs from n, and nothing when it fits, so a handler can
// return the result directly as its own error.
std::optional<std::string> want_args(const std::vector<std::string>& a, std::size_t n,
                                     const char* usage) {
  if (a.size() != n) return std::string("usage: ") + usage;
  return std::nullopt;
}

// Looks only at the object's own components. One of these is enough to make it a UI element, even
// if it has 3D children.
bool is_ui_element(const object& o) {
  return o.get<image>() || o.get<text_label>() || o.get<button>() || o.get<progress_bar>();
}

// Searches the whole subtree, inactive children included, so a bare parent whose mesh or collider
// sits on a child still counts as 3D.
bool has_3d_part(const object& o) {
  if (o.get<mesh_display>() || o.get<box_collider>() || o.get<nav_agent>() || o.get<animator>())
    return true;
  for (const object* c : o.children())
    if (has_3d_part(*c)) return true;
  return false;
}

// An object of the 3D world, as opposed to a UI element on the canvas: taps go through the
// camera for it, and its dump carries its 3D components.
bool is_world_object(const object& o) { return !is_ui_element(o) && has_3d_part(o); }

}  // namespace

// A frame rate of zero or less falls back to 60, which also keeps the division valid. The engine
// and the stream are held by reference and must outlive the runner.
script_runner::script_runner(engine& e, std::ostream& out, int fps)
    : m_engine(e), m_out(out), m_frame_time(1.0f / static_cast<float>(fps > 0 ? fps : 60)) {
  m_engine.add_observer(this);
  // Works back from the number of values still queued: with 5 queued in total and 3 left, the
  // value just drawn had index 5 - 3 - 1 = 1, the second one. This relies on the value having left
  // the queue before the call. An index outside the list falls back to the current line.
  m_engine.random().on_bad_queued_value = [this](int value, int min, int max_exclusive) {
    // The value at this position of the queue came from some `random` line.
    const std::size_t index = m_random_total - m_engine.random().queued() - 1;
    // The draw happens deep inside a frame, where no command can return an error, so text and line
    // are kept for run to pick up.
    m_deferred_error_line = index < m_random_lines.size() ? m_random_lines[index] : m_line;
    m_deferred_error = "random value " + std::to_string(value) + " is outside the range [" +
                       std::to_string(min) + ", " + std::to_string(max_exclusive) +
                       ") that the game drew from";
  };
  add_builtin_commands();
}

// The engine's random source and observer list both point at this object, so both have to let go
// before it is gone.
script_runner::~script_runner() {
  m_engine.random().on_bad_queued_value = nullptr;
  m_engine.remove_observer(this);
}

// The handler receives the words after the command name. Registering a name again replaces its
// handler, built-in ones included, since the constructor has already added those.
void script_runner::add_command(std::string name, command handler) {
  m_commands[std::move(name)] = std::move(handler);
}

// Compact form, with line breaks inside strings escaped, so one record is exactly one line. Bytes
// that are not valid UTF-8 become the replacement character; the library's default would throw.
void script_runner::emit(const json& line) {
  m_out << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

void script_runner::on_log(std::string_view line) { emit(json{{"log", std::string(line)}}); }
void script_runner::on_sound(std::string_view clip) { emit(json{{"sound", std::string(clip)}}); }
void script_runner::on_scene(std::string_view name) { emit(json{{"scene", std::string(name)}}); }
void script_runner::on_url(std::string_view url) { emit(json{{"url", std::string(url)}}); }
void script_runner::on_quit() { emit(json{{"quit", true}}); }

// The frames that commands run go through here with the same delta, so timing depends on the
// script and not on the speed of the machine.
void script_runner::step() { m_engine.frame(m_frame_time); }

// std::stod throws when nothing converts or the value is out of range, and it accepts "nan" and
// "inf"; the catch and the finite check turn both into no value. Trailing characters are refused
// too.
std::optional<double> script_runner::parse_number(const std::string& s) {
  try {
    std::size_t used = 0;
    const double v = std::stod(s, &used);
    if (used != s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

// Quotes and '#' are special only where a word begins: a#b stays one word, and a quote inside a
// bare word is an ordinary character. Inside quotes a backslash takes the next character
// literally, and "" gives an empty word. Skipping '\r' lets files with Windows line ends work. No
// value means an unclosed quote.
std::optional<std::vector<std::string>> script_runner::split(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    const char ch = line[i];
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      ++i;
    } else if (ch == '#') {
      break;
    } else if (ch == '"') {
      std::string w;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          w += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          w += line[i++];
        }
      }
      if (!closed) return std::nullopt;
      words.push_back(std::move(w));
    } else {
      std::string w;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        w += line[i++];
      words.push_back(std::move(w));
    }
  }
  return words;
}

// Returns 0 at the end of the input or once the engine has been asked to quit, and 2 at the first
// error. Blank and comment lines count too, so reported numbers match the script file.
int script_runner::run(std::istream& in, bool interactive) {
  std::string line;
  while (!m_engine.quit_requested() && std::getline(in, line)) {
    ++m_line;
    std::optional<std::string> error;
    const auto words = split(line);
    if (!words)
      error = "unterminated quote";
    else if (!words->empty())
      error = execute(*words);
    int error_line = m_line;
    if (!error && m_deferred_error) {
      error = m_deferred_error;
      error_line = m_deferred_error_line;
    }
    if (error) {
      emit(json{{"error", *error}, {"line", error_line}});
      m_out.flush();
      return 2;
    }
    // Someone waiting for the answer before sending the next line needs it now; otherwise the
    // output may stay buffered until the end.
    if (interactive) m_out.flush();
  }
  m_out.flush();
  return 0;
}

// Needs at least one word; run passes over empty lines before it gets here.
std::optional<std::string> script_runner::execute(const std::vector<std::string>& words) {
  auto it = m_commands.find(words[0]);
  if (it == m_commands.end()) return "unknown command '" + words[0] + "'";
  const std::vector<std::string> args(words.begin() + 1, words.end());
  return it->second(args);
}

void script_runner::add_builtin_commands() {
  add_command("set", [this](const auto& a) -> std::optional<std::string> {
    if (auto e = want_args(a, 2, "set KEY N")) return e;
    const auto v = parse_int(a[1]);
    // Parsing in the wider type first lets 2147483648 be refused here instead of wrapping in the
    // cast below.
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return "'" + a[1] + "' is not a 32-bit integer";
    m_engine.settings().set_int(a[0], static_cast<std::int32_t>(*v));
    return std::nullopt;
  });
  add_command("get", [this](const auto& a) -> std::optional<std::string> {
    if (auto e = want_args(a, 1, "get KEY")) return e;
    emit(json{{"setting", a[0]}, {"value", m_engine.settings().get_int(a[0], 0)}});
    return std::nullopt;
  });
  add_command("load", [this](const auto& a) -> std::optional<std::string> {
    if (auto e = want_args(a, 1, "load SCENE")) return e;
    // This only queues the load. The switch comes at the end of the second frame after it, so a
    // script has to step frames before it can reach the new scene's objects. An unknown name is
    // logged by the engine and does not fail the script.
    m_engine.load_scene_async(a[0]);
    return std::nullopt;
  });
  add_command("frames", [this](const auto& a) -> std::optional<std::string> {
    if (auto e = want_args(a, 1, "frames N")) return e;
    const auto n = parse_int(a[0]);
    if (!n || *n < 0 || *n > 100'000'000) return "'" + a[0] + "' is not a frame count";
    // Leaves early on a parked error, so a long run does not carry on after a bad random value.
    for (long long i = 0; i < *n && !m_engine.quit_requested() && !m_deferred_error; ++i) step();
    return std::nullopt;
  });
  add_command("wait", [this](const auto& a) -> std::optional<std::string> {
    if (auto e = want_args(a, 1, "wait SECONDS")) return e;
    const auto s = parse_number(a[0]);
    if (!s || *s < 0 || *s > 1e6) return "'" + a[0] + "' is not a number of seconds";
    // Rounds up to whole frames, so a wait of 1.5 frames runs 2. The small subtraction absorbs
    // float error: at 50 frames a second, 0.1 s divides to slightly over 5 and would otherwise
    // cost a sixth frame.
    const long long n = static_cast<long long>(std::ceil(*s / m_frame_time - 1e-6));
    for (long long i = 0; i < n && !m_engine.quit_requested() && !m_deferred_error; ++i) step();
    return std::nullopt;
  });
  add_command("random", [this](const auto& a) -> std::optional<std::string> {
    if (a.empty()) return "usage: random V...";
    // Every word is checked before the first is queued, so a line with a bad value leaves the
    // queue as it was.
    std::vector<int> values;
    for (const auto& w : a) {
      const auto v = parse_int(w);
      if (!v || *v < INT32_MIN || *v > INT32_MAX) return "'" + w + "' is not an integer";
      values.push_back(static_cast<int>(*v));
    }
    for (int v : values) {
      // One line entry and one count per queued value, never taken back: the bad-value callback
      // finds its line by this position.
      m_engine.random().queue(v);
      m_random_lines.push_back(m_line);
      ++m_random_total;
    }
    return std::nullopt;
  });
  const auto tap_at_canvas = [this](glm::vec2 p) {
    // The engine applies one injected event per frame, so press and release take separate frames.
    // The loop ends after the frame that took the release, by which time the button's click has
    // run.
    m_engine.inject_pointer(p, true);
    m_engine.inject_pointer(p, false);
    while (m_engine.injected_input_pending() && !m_engine.quit_requested()) step();
  };
  add_command("tap", [this, tap_at_canvas](const auto& a) -> std::optional<std::string> {
    if (auto e = want_args(a, 1, "tap NAME")) return e;
    object* o = m_engine.find_object(a[0]);
    if (!o) return "no object named '" + a[0] + "'";
    if (is_world_object(*o)) {
      const std::optional<glm::vec2> p = tap_point(m_engine, *o);
      if (!p) return "object " + a[0] + " is not on screen";
      tap_at_canvas(*p);
      return std::nullopt;
    }
    // A control that another partly covers (pawns sharing a square) is tapped where it shows;
    // one covered whole, or an object that is no control, at its centre as before.
    const glm::vec3 centre = o->world_position();
    tap_at_canvas(reachable_control_point(m_engine, *o).value_or(glm::vec2(centre.x, centre.y)));
    return std::nullopt;
  });
  add_command("tap_at", [this, tap_at_canvas](const auto& a) -> std::optional<std::string> {
    if (auto e = want_args(a, 2, "tap_at X Y")) return e;
    const auto x = parse_number(a[0]);
    const auto y = parse_number(a[1]);
    if (!x || !y) return std::string("tap_at wants two numbers");
    // X and Y are window coordinates, unlike the canvas units that dump_object reports as
    // `screen`. On the headless 1280-high canvas, 100 200 becomes (100, 1080).
    tap_at_canvas(
        m_engine.back().window_to_canvas({static_cast<float>(*x), static_cast<float>(*y)}));
    return std::nullopt;
  });
  add_command("back", [this](const auto& a) -> std::optional<std::string> {
    if (auto e = want_args(a, 0, "back")) return e;
    m_engine.inject_back();
    while (m_engine.injected_input_pending() && !m_engine.quit_requested()) step();
    return std::nullopt;
  });
  add_command("app_pause", [this](const auto& a) -> std::optional<std::string> {
    if (auto e = want_args(a, 1, "app_pause true|false")) return e;
    if (a[0] != "true" && a[0] != "false") return "app_pause wants true or false";
    // Takes effect at once, without a frame: the components hear of it inside this call.
    m_engine.set_application_paused(a[0] == "true");
    return std::nullopt;
  });
  add_command("dump", [this](const auto& a) -> std::optional<std::string> {
    if (auto e = want_args(a, 0, "dump")) return e;
    emit(dump_json());
    return std::nullopt;
  });
  add_command("dump_object", [this](const auto& a) -> std::optional<std::string> {
    if (auto e = want_args(a, 1, "dump_object NAME")) return e;
    return dump_object(a[0]);
  });
}

namespace {
// The match Continue would offer, as stored; its state is shown as JSON when it is JSON.
json saved_match_json(const std::optional<stored_match>& m) {
  if (!m) return nullptr;
  // With exceptions turned off, text that does not parse gives a discarded value, and the raw text
  // is then stored as a JSON string.
  json state = json::parse(m->state, nullptr, false);
  if (state.is_discarded()) state = m->state;
  return json{{"format_version", m->format_version},
              {"kind", m->kind},
              {"saved_at", m->saved_at},
              {"state", std::move(state)}};
}
}  // namespace

// Gathers the components that have a record name, first from the current scene and then from the
// persistent one, so arrays keep that order. `saved_match` is written last and would replace a
// record of the same name.
json script_runner::dump_json() const {
  json state = json::object();
  const auto add_records = [&](const scene& s) {
    for (const component* c : s.components()) {
      const char* name = c->record_name();
      if (!name || c->game_object().destroy_pending()) continue;
      json fields = json::object();
      record_writer w(&fields);
      c->write_record(w);
      // A class with several instances in the scene dumps as an array of them.
      json& slot = state[name];
      // A null slot means the name is new, since fields starts as an empty object. The first
      // instance is stored as a plain object, the second turns the slot into an array of two, and
      // later ones are appended.
      if (slot.is_null())
        slot = std::move(fields);
      else if (slot.is_array())
        slot.push_back(std::move(fields));
      else
        slot = json::array({std::move(slot), std::move(fields)});
    }
  };
  add_records(m_engine.current_scene());
  add_records(m_engine.persistent_scene());
  state["saved_match"] = saved_match_json(m_engine.saved_matches().load());
  json d = {{"frame", m_engine.frame_count()},
            {"time", m_engine.time()},
            {"scene", m_engine.current_scene().name()},
            {"time_scale", m_engine.time_scale()},
            {"state", std::move(state)}};
  return json{{"dump", std::move(d)}};
}

std::optional<std::string> script_runner::dump_object(const std::string& name) {
  const object* o = m_engine.find_object(name);
  if (!o) return "no object named '" + name + "'";
  // The last three keys stay null when the object lacks the matching component, so a script can
  // read them on any object. The 3D keys below are added only for world objects.
  json j = {{"name", o->name()},
            {"active_self", o->active_self()},
            {"active", o->active_in_hierarchy()},
            {"position", vec(o->world_position())},
            {"scale", vec(o->world_scale())},
            {"rotation", vec(o->world_rotation())},
            {"sprite", nullptr},
            {"text", nullptr},
            {"enabled", nullptr}};
  if (const image* im = o->get<image>()) j["sprite"] = im->sprite;
  if (const text_label* t = o->get<text_label>()) j["text"] = t->text;
  if (const button* b = o->get<button>()) j["enabled"] = b->is_enabled();
  if (is_world_object(*o)) {
    if (const nav_agent* n = o->get<nav_agent>())
      j["agent"] = {{"enabled", n->is_enabled()},
                    {"destination", vec(n->destination())},
                    {"remaining_distance", n->remaining_distance()},
                    {"stopping_distance", n->stopping_distance}};
    if (const animator* an = o->get<animator>()) {
      // Parameters sit beside the state, so that a script reads `animator.walking` directly.
      json fields = json::object();
      for (const auto& [parameter, value] : an->parameters()) fields[parameter] = value;
      // Written after the parameters, so these two win over parameters named `enabled` or `state`.
      fields["enabled"] = an->enabled;
      fields["state"] = an->state();
      j["animator"] = std::move(fields);
    }
    if (const box_collider* c = o->get<box_collider>()) j["collider"] = {{"enabled", c->enabled}};
    if (const mesh_display* m = o->get<mesh_display>()) j["mesh"] = {{"enabled", m->enabled}};
    // Where a tap on it would land (canvas units, y up), or null off screen: what an e2e
    // test clicks to reach it as a player does.
    if (const auto p = tap_point(m_engine, *o))
      j["screen"] = {p->x, p->y};
    else
      j["screen"] = nullptr;
  }
  emit(json{{"object", std::move(j)}});
  return std::nullopt;
}

}  // namespace platform
