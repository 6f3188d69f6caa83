// Plays whole 2D matches between bots of chosen levels, headless, and prints one JSON line
// with the wins by level. scripts/bot-tournament runs several of these side by side and
// adds them up.
//
// usage: bot_tournament --levels L0,L1[,L2,L3] [--first-seed S] [--matches N] [--no-time-jump]
//
// Two levels seat a match face to face (seats 0 and 2), three use seats 0 to 2, four every
// seat. Match k (seed S + k) turns the line-up k places round the seats, so that over the
// matches no level keeps the seat that rolls first.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "automation/bot_match.hpp"

namespace {

bool parse_levels(const std::string& text, std::vector<int>& out) {
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (item != "0" && item != "1" && item != "2") return false;
    out.push_back(item[0] - '0');
  }
  return out.size() >= 2 && out.size() <= 4;
}

int usage(const std::string& why) {
  std::cerr << "bot_tournament: " << why
            << "\nusage: bot_tournament --levels L0,L1[,L2,L3] [--first-seed S] [--matches N] "
               "[--no-time-jump]\n";
  return 2;
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> levels;
  std::uint64_t first_seed = 1;
  long long matches = 100;
  bool time_jump = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--levels" && has_value) {
      if (!parse_levels(argv[++i], levels)) return usage("levels are 2 to 4 of 0, 1, 2");
    } else if (a == "--first-seed" && has_value) {
      first_seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--matches" && has_value) {
      matches = std::atoll(argv[++i]);
      if (matches < 1) return usage("--matches wants a positive count");
    } else if (a == "--no-time-jump") {
      time_jump = false;
    } else {
      return usage("unknown argument '" + a + "'");
    }
  }
  if (levels.empty()) return usage("--levels is needed");

  std::vector<int> seats;
  if (levels.size() == 2) seats = {0, 2};
  if (levels.size() == 3) seats = {0, 1, 2};
  if (levels.size() == 4) seats = {0, 1, 2, 3};
  const int n = static_cast<int>(seats.size());

  std::array<long long, 3> wins{};
  std::array<long long, 4> seat_wins{};
  long long unfinished = 0;
  long long frames = 0;
  long long frames_run = 0;
  double game_seconds = 0.0;
  const double cpu_start = cpu_seconds();
  const auto wall_start = std::chrono::steady_clock::now();
  for (long long k = 0; k < matches; ++k) {
    const std::uint64_t seed = first_seed + static_cast<std::uint64_t>(k);
    ludo::bot_match_setup setup;
    setup.seed = seed;
    setup.time_jump = time_jump;
    setup.level = {-1, -1, -1, -1};
    const int turn_round = static_cast<int>((seed - 1) % static_cast<std::uint64_t>(n));
    for (int j = 0; j < n; ++j)
      setup.level[static_cast<std::size_t>(seats[static_cast<std::size_t>((j + turn_round) % n)])] =
          levels[static_cast<std::size_t>(j)];
    const ludo::bot_match_result r = ludo::play_bot_match(setup);
    frames += r.frames;
    frames_run += r.frames_run;
    game_seconds += r.game_seconds;
    if (r.first_home < 0) {
      ++unfinished;
      continue;
    }
    ++seat_wins[static_cast<std::size_t>(r.first_home)];
    ++wins[static_cast<std::size_t>(setup.level[static_cast<std::size_t>(r.first_home)])];
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  std::printf(
      "{\"matches\":%lld,\"wins_by_level\":[%lld,%lld,%lld],\"wins_by_seat\":[%lld,%lld,%lld,"
      "%lld],\"unfinished\":%lld,\"frames\":%lld,\"frames_run\":%lld,\"game_seconds\":%.1f,"
      "\"cpu_seconds\":%.3f,\"wall_seconds\":%.3f}\n",
      matches, wins[0], wins[1], wins[2], seat_wins[0], seat_wins[1], seat_wins[2], seat_wins[3],
      unfinished, frames, frames_run, game_seconds, cpu_seconds() - cpu_start, wall);
  return 0;
}
