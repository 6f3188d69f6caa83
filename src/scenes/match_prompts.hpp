#pragma once

#include "platform/scene.hpp"

namespace ludo {

class restart_question;

// The question before a restart, made on `parent` (the canvas, or nullptr for the root) in
// drawing order where it is called: over the menu that asks, under the loading screen.
restart_question& build_restart_question(platform::scene& s, platform::object* parent);

}  // namespace ludo
