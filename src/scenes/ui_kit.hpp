#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/audio_source.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ludo::ui {

// Small builders for the scenes' UI objects. Positions are canvas units (y upward) of the
// object's centre, relative to the parent.

// An object with no picture (a group, or a panel root that only holds children).
platform::object& group(platform::scene& s, std::string name, platform::object* parent,
                        glm::vec2 pos = {0, 0}, glm::vec2 size = {0, 0});

// A picture; decorative pictures do not take taps (takes_pointer false).
platform::object& picture(platform::scene& s, std::string name, platform::object* parent,
                          std::string sprite, glm::vec2 pos, glm::vec2 size,
                          bool takes_pointer = false);

// A full-screen cover that dims what is behind it and swallows taps; opacity 0 makes an
// invisible one that only swallows taps.
platform::object& cover(platform::scene& s, std::string name, platform::object* parent,
                        float opacity = 1.0f);

// A text label.
platform::object& label(platform::scene& s, std::string name, platform::object* parent,
                        std::string text, glm::vec2 pos, glm::vec2 size, float font_size,
                        glm::vec4 color = glm::vec4(1.0f));

// A button: a picture that takes taps, an optional caption as a child named NAME_text.
platform::button& button(platform::scene& s, std::string name, platform::object* parent,
                         std::string sprite, glm::vec2 pos, glm::vec2 size,
                         std::string caption = {}, float font_size = 34.0f);

// A progress bar with a track and a fill picture.
platform::progress_bar& bar(platform::scene& s, std::string name, platform::object* parent,
                            glm::vec2 pos, glm::vec2 size);

// An audio source on its own object.
platform::audio_source& sound(platform::scene& s, std::string name, platform::object* parent,
                              std::string clip);

// The sprite-name suffixes of the four colours, by colour index: "pawn_" + colour_names[c].
inline constexpr std::array<const char*, 4> colour_names = {"red", "green", "yellow", "blue"};

// Canvas centre, for full-screen pictures.
inline constexpr glm::vec2 screen_centre{platform::canvas_width / 2, platform::canvas_height / 2};
inline constexpr glm::vec2 screen_size{platform::canvas_width, platform::canvas_height};

}  // namespace ludo::ui
