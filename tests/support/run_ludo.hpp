#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace ludo_test {

struct run_result {
  int status = -1;
  std::vector<nlohmann::json> lines;
};

// Runs the game binary headless with `script` on a fresh data folder and collects its JSON
// output lines, as QA runs it.
inline run_result run_ludo(const std::string& script, int seed) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() /
                       ("ludo_scenario_" + std::to_string(::getpid()) + "_" + std::to_string(seed));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path script_file = dir / "script.txt";
  std::ofstream(script_file) << script;
  const std::string cmd = std::string(LUDO_BINARY) + " --headless --seed " + std::to_string(seed) +
                          " --data-dir " + (dir / "data").string() + " --script " +
                          script_file.string();
  run_result r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::string out;
  char buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) r.lines.push_back(nlohmann::json::parse(line, nullptr, false));
  fs::remove_all(dir);
  return r;
}

// The last output line that has `key` at its top level.
inline const nlohmann::json* last_with(const run_result& r, const char* key) {
  for (auto it = r.lines.rbegin(); it != r.lines.rend(); ++it)
    if (it->is_object() && it->contains(key)) return &*it;
  return nullptr;
}

}  // namespace ludo_test
