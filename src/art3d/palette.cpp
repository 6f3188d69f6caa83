/*
 * Turns colour names into opaque float colours by walking a small fixed table and unpacking the
 * matching 24-bit value. The seat colours go through the same lookup: a seat number picks a base
 * name, a suffix picks the tone, and the joined name is searched for like one a caller passes in.
 */
#include "art3d/palette.hpp"

#include <array>
#include <cassert>
#include <cstdint>
#include <string>

namespace ludo::art3d {

namespace {

struct named_colour {
  std::string_view name;
  std::uint32_t rgb;
};

constexpr std::array<named_colour, 28> palette{{
    {"red", 0xE53935},    {"red_dark", 0xB71C1C},    {"red_light", 0xFF8A80},
    {"green", 0x43A047},  {"green_dark", 0x1B5E20},  {"green_light", 0xA5D6A7},
    {"yellow", 0xFDD835}, {"yellow_dark", 0xC79A00}, {"yellow_light", 0xFFF59D},
    {"blue", 0x1E88E5},   {"blue_dark", 0x0D47A1},   {"blue_light", 0x90CAF9},
    {"orange", 0xFB8C00}, {"orange_dark", 0xE65100}, {"orange_light", 0xFFCC80},
    {"purple", 0x5E35B1}, {"purple_dark", 0x311B92}, {"purple_light", 0xB39DDB},
    {"grey", 0x9E9E9E},   {"grey_dark", 0x616161},   {"grey_light", 0xE0E0E0},
    {"gold", 0xFFC107},   {"gold_dark", 0xFF8F00},   {"gold_light", 0xFFE082},
    {"ink", 0x263238},    {"white", 0xFFFFFF},       {"cream", 0xFFF8E1},
    {"black", 0x000000},
}};

glm::vec4 to_vec(std::uint32_t rgb) {
  // Red sits in the top byte, blue in the lowest. 0xFFC107 gives 255, 193 and 7, so about (1.0,
  // 0.757, 0.027), with alpha 1.
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f};
}

// Indexed by seat, so the order is fixed. seat_tone dereferences its lookup unchecked: each name
// needs a plain, a _dark and a _light row in the table.
constexpr std::array<std::string_view, 4> seat_names{"red", "green", "yellow", "blue"};

glm::vec4 seat_tone(int seat, std::string_view suffix) {
  assert(seat >= 0 && seat < 4);
  std::string name(seat_names[static_cast<std::size_t>(seat & 3)]);
  name += suffix;
  return *palette_colour(name);
}

}  // namespace

std::optional<glm::vec4> palette_colour(std::string_view name) {
  for (const named_colour& c : palette)
    if (c.name == name) return to_vec(c.rgb);
  return std::nullopt;
}

glm::vec4 seat_colour(int seat) { return seat_tone(seat, ""); }
glm::vec4 seat_colour_dark(int seat) { return seat_tone(seat, "_dark"); }
glm::vec4 seat_colour_light(int seat) { return seat_tone(seat, "_light"); }

}  // namespace ludo::art3d
