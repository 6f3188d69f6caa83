#pragma once

#include <cstdint>
#include <string_view>

namespace platform {
class engine;
}

namespace ludo {

// The player's options, each an integer setting with a default that leaves the game as it
// always was. They are read where they act, every time they act, so a change in the options
// panel (or a `set` from a script) takes effect at the next sound, wait or frame.
namespace options {

inline constexpr const char* sound_on_key = "sound_on";
inline constexpr const char* fast_moves_key = "fast_moves";
inline constexpr const char* colour_marks_key = "colour_marks";

inline constexpr int sound_on_default = 1;
inline constexpr int fast_moves_default = 0;
inline constexpr int colour_marks_default = 0;

// The stored 0 or 1 of a switch, or its default when the key was never written. Any other
// stored value is logged once (one line naming the key, the value and the default used)
// and read as the default; the stored value itself is left alone.
bool flag(platform::engine& e, std::string_view key, int default_value);

// True the first time this key is reported with this bad value in the run, so that a
// setting read every frame logs its trouble once.
bool first_report(std::string_view key, std::int32_t value);

bool sound_on(platform::engine& e);
bool fast_moves(platform::engine& e);
bool colour_marks(platform::engine& e);

// What every wait of a move is multiplied by: 0.5 with fast moves, else 1.
float wait_factor(platform::engine& e);
// How many times faster a move's countdowns, walks and clips run: 2 with fast moves, else 1.
float speed_factor(platform::engine& e);

}  // namespace options

}  // namespace ludo
