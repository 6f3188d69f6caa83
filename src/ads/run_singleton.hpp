#pragma once

#include "platform/engine.hpp"

namespace ludo {

// The ad services live for the whole run, but the launcher that creates them is loaded again
// and again. The first copy becomes the instance and survives scene loads; a later copy
// destroys its own object at once. Returns whether `self` is the instance.
template <class T>
bool claim_run_singleton(T& self, T*& singleton) {
  if (singleton && singleton != &self) {
    self.eng().destroy(self.game_object());
    return false;
  }
  singleton = &self;
  self.eng().dont_destroy_on_load(self.game_object());
  return true;
}

}  // namespace ludo
