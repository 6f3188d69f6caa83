#pragma once

#include <array>

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace ludo {

class player_variables;

// Characters that share a square stand apart in a small formation inside it, two side by
// side, three or four in a diamond, smaller and facing along the track, with a badge that
// counts them; each keeps a tap target of its own at its own spot. This is presentation
// only: the square a pawn stands on is still its route step's, and a character that is
// selected, walking, attacking or falling is left to its walk.
class square_formation : public platform::component {
 public:
  player_variables* match = nullptr;
  std::array<platform::object*, 16> characters{};
  // One badge per square that can be shared at once (16 pawns fill at most 8), each a
  // picture with a text label as its first child.
  std::array<platform::object*, 8> badges{};
  // A lone character's size; in a formation each is shown at `shared_share` of it.
  float full_scale = 1.0f;
  float collider_width = 1.0f;
  // The scene sets these from the characters' tuning. `spread` is how far the formation's
  // places lie from the square's centre, in world units.
  float shared_share = 1.0f;
  float spread = 0.0f;

  // Place `rank` (0 to n - 1) of n characters sharing a square: the offset from the square's
  // centre across the track (x, to the walker's right) and along it (y, ahead).
  glm::vec2 slot(int n, int rank) const;
  // The way a character on `cube` faces: along the track towards the next square, and in a
  // home column towards home. Degrees about the vertical axis, 0 facing +z.
  static float track_facing(int cube);

  void update() override;

 private:
  void show_badge(std::size_t i, int cube, int count);
};

}  // namespace ludo
