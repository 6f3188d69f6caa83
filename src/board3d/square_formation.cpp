#include "board3d/square_formation.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board3d/Player_movement.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/move.hpp"
#include "board3d/player_variables.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"

namespace ludo {

namespace {
using board3d_layout::no_pawn;
constexpr int last_track_cube = 52;
constexpr int first_column_cube = 53;
constexpr int first_home_cube = 73;
constexpr int last_home_cube = 76;
constexpr int column_length = 5;
// How quickly a character steps into its place: most of the way in a quarter of a second.
constexpr float settle_rate = 10.0f;
// A formation's tap targets are narrower than a lone character's, so that the neighbours'
// boxes do not cover each other's bodies.
constexpr float shared_collider_share = 0.5f;
constexpr float degrees = 57.2957795f;
std::size_t idx(int p) { return static_cast<std::size_t>(p); }

// The square after `cube` in walking order; a home square has none, so its column's last
// square stands before it and the facing is worked out from there.
int next_cube(int cube) {
  if (cube >= 1 && cube <= last_track_cube) return cube % last_track_cube + 1;
  const int column_end = (cube - first_column_cube) / column_length;
  if (cube >= first_column_cube && cube < first_home_cube)
    return (cube - first_column_cube) % column_length == column_length - 1
               ? first_home_cube + column_end
               : cube + 1;
  return 0;
}

float ease(float from, float to, float share) { return from + (to - from) * share; }
}  // namespace

glm::vec2 square_formation::slot(int n, int rank) const {
  switch (n) {
    case 2:
      return {rank == 0 ? -spread : spread, 0.0f};
    case 3: {
      // The diamond with its back corner left open: one ahead, two side by side behind.
      const glm::vec2 three[3] = {{0.0f, spread}, {-spread, 0.0f}, {spread, 0.0f}};
      return three[rank % 3];
    }
    case 4: {
      const glm::vec2 four[4] = {{0.0f, spread}, {-spread, 0.0f}, {spread, 0.0f}, {0.0f, -spread}};
      return four[rank % 4];
    }
    default:
      // Five or more (only on a safe square): the diamond's places, taken in turn.
      return n > 4 ? slot(4, rank % 4) : glm::vec2(0.0f);
  }
}

float square_formation::track_facing(int cube) {
  glm::vec3 from(0.0f);
  glm::vec3 to(0.0f);
  if (cube >= first_home_cube && cube <= last_home_cube) {
    const int seat = cube - first_home_cube;
    from =
        board3d_layout::cube_position(first_column_cube + column_length * seat + column_length - 1);
    to = board3d_layout::cube_position(cube);
  } else {
    const int next = next_cube(cube);
    if (next == 0) return 0.0f;
    from = board3d_layout::cube_position(cube);
    to = board3d_layout::cube_position(next);
  }
  const glm::vec3 d = to - from;
  return std::atan2(d.x, d.z) * degrees;
}

void square_formation::update() {
  const player_variables& pv = *match;
  const float share = std::min(1.0f, delta_time() * settle_rate);

  // The squares as the rules see them; a captured character on its way back to its yard
  // belongs to none.
  std::array<int, 16> cube{};
  for (int p = 0; p < 16; ++p) {
    const int c = Player_movement::get_cube_number(p / 4, pv.player_position[idx(p)]);
    const bool leaving = p == pv.killed_player || p == pv.reset_position;
    cube[idx(p)] = !leaving && c >= 1 && c <= last_home_cube ? c : 0;
  }

  std::size_t badge = 0;
  std::array<bool, last_home_cube + 1> counted{};
  for (int p = 0; p < 16; ++p) {
    platform::object* o = characters[idx(p)];
    if (!o) continue;
    const int c = cube[idx(p)];
    std::vector<int> group;
    if (c != 0)
      for (int q = 0; q < 16; ++q)
        if (cube[idx(q)] == c) group.push_back(q);
    const int n = static_cast<int>(group.size());
    if (n >= 2 && !counted[idx(c)] && pv.winner == 0 && badge < badges.size()) {
      counted[idx(c)] = true;
      show_badge(badge++, c, n);
    }

    const bool shared = n >= 2;
    // A character the rules are moving is left to its walk, attack or fall, at full size.
    const move* mv = o->get<move>();
    const bool moving = !mv || mv->haveNavMesh || mv->isKilled;
    const float scale = shared && !moving ? full_scale * shared_share : full_scale;
    if (auto* box = o->get<platform::box_collider>()) {
      const float width = shared ? collider_width * shared_collider_share : collider_width;
      box->size.x = width;
      box->size.z = width;
    }
    const float now = o->local_scale.x;
    o->local_scale = glm::vec3(std::abs(now - scale) < 1e-3f ? scale : ease(now, scale, share));

    if (c == 0 || moving) continue;
    const int rank = static_cast<int>(std::find(group.begin(), group.end(), p) - group.begin());
    const float facing = track_facing(c);
    const float f = facing / degrees;
    const glm::vec3 ahead(std::sin(f), 0.0f, std::cos(f));
    const glm::vec3 right(std::cos(f), 0.0f, -std::sin(f));
    const glm::vec2 off = shared ? slot(n, rank) : glm::vec2(0.0f);
    const glm::vec3 target = board3d_layout::cube_position(c) + right * off.x + ahead * off.y;
    const glm::vec3 at = o->world_position();
    if (glm::distance(at, target) > 1e-3f) {
      const glm::vec3 next =
          glm::distance(at, target) < 0.01f ? target : at + (target - at) * share;
      o->set_world_position({next.x, at.y, next.z});
    }
    float turn = std::fmod(facing - o->local_rotation.y + 540.0f, 360.0f) - 180.0f;
    if (std::abs(turn) > 0.05f) {
      if (std::abs(turn) > 1.0f) turn *= share;
      o->local_rotation = {0.0f, o->local_rotation.y + turn, 0.0f};
    }
  }
  for (std::size_t i = badge; i < badges.size(); ++i)
    if (badges[i] && badges[i]->active_self()) badges[i]->set_active(false);
}

// The count sits at the square's corner nearest the camera, clear of the characters' bodies.
void square_formation::show_badge(std::size_t i, int cube, int count) {
  platform::object* b = badges[i];
  if (!b) return;
  const platform::camera* cam = platform::camera::main_camera(eng());
  const glm::vec3 corner = board3d_layout::cube_position(cube) + glm::vec3(1.2f, 0.0f, -1.2f);
  const auto spot = cam ? cam->project_to_canvas(corner) : std::nullopt;
  if (!spot) {
    if (b->active_self()) b->set_active(false);
    return;
  }
  if (!b->active_self()) b->set_active(true);
  const glm::vec3 pos(*spot, 0.0f);
  if (glm::distance(b->local_position, pos) > 0.5f) b->local_position = pos;
  if (b->children().empty()) return;
  if (auto* text = b->children().front()->get<platform::text_label>()) {
    const std::string shown = std::to_string(count);
    if (text->text != shown) text->text = shown;
  }
}

}  // namespace ludo
