#pragma once

#include <memory>

#include "platform/mesh.hpp"

// Measures of the board's art, shared with its tests.
namespace ludo::art3d {

// Half the width of the grout line between two squares.
inline constexpr float grout_half_width = 0.07f;
// Marks painted on the squares (stars, arrows, the yards' courts) lie this far above them.
inline constexpr float decal_height = 0.006f;
inline constexpr float yard_spot_radius = 1.35f;
inline constexpr float frame_width = 2.2f;
inline constexpr float frame_top = 0.45f;
inline constexpr float table_size = 420.0f;

// The board's top: slab, tiles, marks, yards and home triangles in one mesh.
const std::shared_ptr<const platform::mesh_data>& board_top_mesh();

}  // namespace ludo::art3d
