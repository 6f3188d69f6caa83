#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string_view>

// The colours of assets/README.md's palette, as sRGB values in 0..1, for the
// vertex colours of the 3D art.
namespace ludo::art3d {

// A palette colour by name ("red", "gold_dark", ...); nothing for an unknown name.
std::optional<glm::vec4> palette_colour(std::string_view name);

// The colour of a seat (0 red, 1 green, 2 yellow, 3 blue) in its plain, dark and light tone.
glm::vec4 seat_colour(int seat);
glm::vec4 seat_colour_dark(int seat);
glm::vec4 seat_colour_light(int seat);

}  // namespace ludo::art3d
