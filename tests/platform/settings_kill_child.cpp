// The child program of scripts/settings-durability.
//
//   settings_kill_child DIR          writes "k" = stored + 1, + 2, ... until killed, printing
//                                    each value on stdout once set_int has returned
//   settings_kill_child DIR verify   prints the stored value of "k" (-1 when never written)
//
// A value on stdout is a write the store has confirmed, so after a kill the file must hold
// at least the last value printed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>

#include "platform/sqlite_settings_store.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "verify") != 0) || argc > 3) {
    std::fprintf(stderr, "usage: %s DIR [verify]\n", argv[0]);
    return 2;
  }
  auto store = platform::sqlite_settings_store::open(
      argv[1], [](const std::string& line) { std::cerr << line << '\n'; });
  if (argc == 3) {
    std::printf("%d\n", store->get_int("k", -1));
    return 0;
  }
  std::int32_t value = store->get_int("k", 0);
  while (value < std::numeric_limits<std::int32_t>::max()) {
    ++value;
    store->set_int("k", value);
    std::printf("%d\n", value);
    std::fflush(stdout);
  }
  return 0;
}
