/*
 * Ties each scene name to the function that builds it, so that the engine can later build a scene
 * when it is loaded by name.
 */
#include "scenes/scenes.hpp"

#include "frontend/scene_names.hpp"
#include "scenes/ludo_scene.hpp"
#include "scenes/main_menu_scene.hpp"
#include "scenes/main_scene.hpp"
#include "scenes/start_scene.hpp"

namespace ludo {

void register_scenes(platform::engine& e) {
  e.register_scene(scene_start, build_start_scene);
  e.register_scene(scene_main_menu, build_main_menu_scene);
  e.register_scene(scene_ludo, build_ludo_scene);
  e.register_scene(scene_main, build_main_scene);
}

}  // namespace ludo
