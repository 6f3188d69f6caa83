/*
 * Checks run from cheap to costly: without a press, or with one on the canvas, it returns null
 * before casting any ray.
 */
#include "board3d/world_tap.hpp"

#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace ludo {

platform::object* world_tap_hit(const platform::component& asking) {
  platform::engine& e = asking.eng();
  const platform::input_state& in = e.input();
  if (!in.pointer_pressed) return nullptr;
  if (e.hit_test(in.pointer_position)) return nullptr;
  const auto hit = platform::raycast_from_main_camera(e, in.pointer_position);
  return hit ? hit->hit : nullptr;
}

}  // namespace ludo
