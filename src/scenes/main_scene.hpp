#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/scene.hpp"

namespace platform {
class camera;
class engine;
}  // namespace platform

namespace ludo {

// Builds the scene "main", the 3D match: the camera and light, the board with its
// navigation mesh, the sixteen characters on their yard spots, the four dice, the winner
// stage away from the board, and the canvas with the dice faces, the turn caption, the
// in-match menu and the loading screen, with the match components wired to them.
void build_main_scene(platform::scene& s);

// Where things stand in the 3D match, in world units.
namespace main_layout {

// The match camera: above seat 0's side of the board, looking down at its centre, under
// the banner strip at the top of the canvas, as close as lets the board's near edge span
// the screen. Steeper, and the near yard's characters would show little more than their
// heads; flatter, and the board would leave the screen's width.
inline constexpr glm::vec3 camera_position{0.0f, 70.0f, -47.0f};
inline constexpr float camera_pitch = 57.0f;
// The point of the board at the middle of the match camera's picture.
inline constexpr glm::vec3 camera_look_at{0.0f, 0.0f, -1.5f};
inline constexpr float camera_field_of_view = 55.0f;
inline constexpr float banner_strip = 100.0f;

// Seat s's die, on the table beside its yard: seats 0 and 3 below the board's near edge,
// seats 1 and 2 above its far edge.
glm::vec3 dice_position(int seat);
// The centre of seat s's yard.
glm::vec3 yard_centre(int seat);

// Where seat s's 2D face picture (80 units square) stands on the canvas through `cam`: wholly
// in the camera's view, and clear of the rectangles `keep_clear` (x, y of the bottom left,
// width, height: the canvas's controls).
glm::vec2 face_spot(const platform::camera& cam, int seat,
                    const std::vector<glm::vec4>& keep_clear = {});
inline constexpr float face_size = 80.0f;

// How far the match camera moves, at the deepest point of a capture's close-up, from where it
// stands towards the attacker and the victim (their feet), keeping all of `die`, which the
// seat on turn rolls next, in view and clear of the canvas's controls all the way in.
// `camera` is the match camera's object; it is left where it stood.
glm::vec3 capture_close_in(const platform::engine& e, platform::object& camera, glm::vec3 attacker,
                           glm::vec3 victim, const platform::object& die);

}  // namespace main_layout

}  // namespace ludo
