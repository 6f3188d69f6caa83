#pragma once

#include <vector>

#include "platform/audio_source.hpp"
#include "platform/component.hpp"
#include "platform/ui.hpp"

namespace ludo {

class game_variables;
class game_controller;

// The dice of one seat, on the dice object itself (its object also carries the button).
// Only the dice of the seat on turn is shown, and a hidden object gets no per-frame step,
// so only the active dice offers itself.
class Dice : public platform::component {
 public:
  // Set with the scene: 7 faces, element 0 the idle face, element v the face of value v.
  std::vector<platform::object*> dice_value_obj;
  // Set with the scene: the rolling animation, shown only while rolling.
  platform::object* dice_anim_obj = nullptr;
  game_variables* gv_script = nullptr;
  game_controller* gc_script = nullptr;
  // Set with the scene: the seat this dice belongs to.
  int dice_num = 0;
  // Set with the scene: the roll sound.
  platform::audio_source* dice_roll_audio = nullptr;
  // Taken from this dice's own object at start-up and bound to Roll_dice_fn there; the scene
  // only adds the button and binds nothing to it.
  platform::button* dice_btn = nullptr;

  // Rolls this dice: the tap on its button, or the dice itself 1 s after a bot's offer.
  void Roll_dice_fn();

  void start() override;
  // Offers the dice when `activate_dice_click` is up.
  void update() override;
  int execution_order() const override;

 private:
  void reset_dice();
  void set_dice_value();
  platform::sequence roll_dice_delay();
  void update_dice();
};

}  // namespace ludo
