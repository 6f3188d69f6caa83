#include "scenes/scenes.hpp"

namespace ludo {

void register_scenes(platform::engine& e) { (void)e; }

}  // namespace ludo
