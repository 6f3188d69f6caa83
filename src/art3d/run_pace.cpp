#include "art3d/run_pace.hpp"

#include <cmath>

#include "art3d/art3d.hpp"

namespace ludo::art3d {

void run_pace::update() {
  const glm::vec3 v = agent->velocity();
  const float size = animator->game_object().world_scale().x;
  const float made_for = run_speed * size;
  // A clip without a stride, or a character shrunk to nothing, keeps the clip's own pace.
  const float pace = made_for > 0.0f ? std::hypot(v.x, v.z) / made_for : 1.0f;
  animator->set_float(run_pace_parameter, pace);
}

}  // namespace ludo::art3d
