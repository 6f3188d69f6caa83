#include "board/Dice.hpp"

#include <cassert>

#include "board/execution_orders.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "frontend/dice_stats.hpp"
#include "frontend/options.hpp"
#include "platform/engine.hpp"

namespace ludo {

void Dice::start() {
  gv_script = find<game_variables>();
  gc_script = find<game_controller>();
  assert(gv_script && gc_script);
  dice_btn = game_object().get<platform::button>();
  if (dice_btn) dice_btn->on_click([this] { Roll_dice_fn(); });
}

void Dice::update() {
  if (!gc_script->activate_dice_click) return;
  reset_dice();
  gc_script->activate_dice_click = false;
  // A bot's dice cannot be tapped; it rolls by itself after a short pause so that the
  // players can follow whose turn it is.
  if (gv_script->is_player_is_bot[gv_script->turn] && gv_script->turn == dice_num) {
    if (dice_btn) dice_btn->set_enabled(false);
    invoke("Roll_dice_fn", 1.0f * options::wait_factor(eng()), [this] { Roll_dice_fn(); });
  }
}

int Dice::execution_order() const { return match_order::dice; }

void Dice::Roll_dice_fn() {
  if (dice_roll_audio) dice_roll_audio->play();
  // Disabled at once, so that a second tap during the animation rolls nothing.
  if (dice_btn) dice_btn->set_enabled(false);
  if (!dice_value_obj.empty() && dice_value_obj[0]) dice_value_obj[0]->set_active(false);
  set_dice_value();
  start_sequence(roll_dice_delay());
}

void Dice::reset_dice() {
  for (platform::object* face : dice_value_obj)
    if (face) face->set_active(false);
  if (!dice_value_obj.empty() && dice_value_obj[0]) dice_value_obj[0]->set_active(true);
  if (dice_btn) dice_btn->set_enabled(true);
}

void Dice::set_dice_value() {
  // The draw is made even when a reward value replaces it, so that the random sequence does
  // not depend on whether a reward was used.
  int value = random().range(1, 7);
  // The reward belongs to the human who watched the video: a value picked late, while a bot
  // is on turn, waits for the human's next roll instead of going to the bot.
  const bool bot_rolls = dice_num >= 0 && dice_num < 4 && gv_script->is_player_is_bot[dice_num];
  bool picked = false;
  if (gc_script->is_reward_user && !bot_rolls) {
    value = gc_script->reward_value;
    gc_script->is_reward_user = false;
    picked = true;
  }
  assert(value >= 1 && value <= 6);
  if (auto* stats = find<dice_stats>())
    stats->record(dice_num, value, bot_rolls ? seat_kind::bot : seat_kind::human, picked);
  gv_script->dice_Value = value;
  gv_script->toMove = value;
  if (value == 6) gc_script->roll_dice_again = true;
}

platform::sequence Dice::roll_dice_delay() {
  if (dice_anim_obj) dice_anim_obj->set_active(true);
  co_await platform::seconds(0.5f * options::wait_factor(eng()));
  update_dice();
  if (dice_anim_obj) dice_anim_obj->set_active(false);
}

void Dice::update_dice() {
  for (platform::object* face : dice_value_obj)
    if (face) face->set_active(false);
  const int v = gv_script->dice_Value;
  if (v >= 0 && v < static_cast<int>(dice_value_obj.size()) && dice_value_obj[v])
    dice_value_obj[v]->set_active(true);
  gc_script->diceRolled = true;
}

}  // namespace ludo
