#include "frontend/async_load.hpp"

#include <algorithm>

namespace ludo {

platform::sequence AsyncLoad(platform::component& owner, std::string sceneName,
                             platform::object* loadingScreen, platform::progress_bar* slider) {
  const auto handle = owner.eng().load_scene_async(sceneName);
  // An unknown scene never loads; the engine has said so in the log. Showing the loading
  // screen then would leave the player stuck behind it.
  if (handle->failed) co_return;
  if (loadingScreen) loadingScreen->set_active(true);
  while (!handle->done) {
    // The load is ready at 0.9, so the bar is full from there on.
    const float progress = std::clamp(handle->progress / 0.9f, 0.0f, 1.0f);
    if (slider) slider->set_value(progress);
    co_await platform::next_frame();
  }
}

}  // namespace ludo
