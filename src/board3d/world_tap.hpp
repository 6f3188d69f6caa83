#pragma once

#include "platform/component.hpp"

namespace ludo {

// The 3D object under this frame's pointer press: the first collider that a ray from the
// main camera through the pointer meets. A press on a control of the canvas belongs to that
// control, which is drawn over the world, so it hits nothing here; neither does a frame
// without a press.
platform::object* world_tap_hit(const platform::component& asking);

}  // namespace ludo
