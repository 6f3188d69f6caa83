#pragma once

#include <glm/glm.hpp>
#include <string>

namespace platform {
class object;
class scene;
}  // namespace platform

namespace ludo {

class bot_level_choice;

// The Bots choice: a row of three buttons, Easy, Normal and Hard, centred on `centre` under
// `parent`, with the component that stores the level. `prefix` starts every object name.
bot_level_choice& build_bot_level_choice(platform::scene& s, const std::string& prefix,
                                         platform::object* parent, glm::vec2 centre,
                                         glm::vec2 button_size = {168, 76}, float gap = 18,
                                         float font_size = 28);

}  // namespace ludo
