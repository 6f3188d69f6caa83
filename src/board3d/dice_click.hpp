#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/audio_source.hpp"
#include "platform/component.hpp"

namespace ludo {

class player_variables;

// The dice of the 3D match and its turn hand-over. Only the seat on turn has its die shown.
// A roll starts with a tap on that die, or for the bot seat of a one-player match when its
// one-second delay has run out; the die tumbles for a second, then the value is drawn with
// a per-seat counter that forces a six now and then. The component also clears the marks
// of movable pawns, ends the selection one second after a roll has been used up, and passes
// the turn when another component asks for it through `change_turn`.
class dice_click : public platform::component {
 public:
  // Set with the scene: the face sprites of values 1 to 6, at index value - 1.
  std::vector<std::string> value_img;
  // Set with the scene: per seat, the canvas picture that shows the rolled face.
  std::vector<platform::object*> dice_img_sprite;
  platform::object* Player_variables_object = nullptr;
  // Set with the scene: per seat, the die, named "dice1" to "dice4"; its animator tumbles
  // while it is switched on.
  std::vector<platform::object*> dice;
  player_variables* script = nullptr;
  // From a used-up roll to the end of the selection.
  float t = 1.0f;
  // 0 = `t` is armed; 1 = it has fired for the current used-up roll.
  int a = 0;
  // 1 = the marks have been cleared since `dice_clicked` last fell to 0.
  int b = 0;
  // The marks have been cleared since a pawn was last selected.
  bool c = false;
  bool rotating = false;
  // A roll is in progress.
  bool clicked_on_dice = false;
  float animation_time = 1.0f;
  // Before a requested turn change: 1 s the first time, 0.5 s after every turn change.
  float change_turn_delay = 1.0f;
  // Per seat, the six counter.
  std::array<int, 4> checking_dice_number{};
  // Before the bot's roll.
  float delay_in_dice = 1.0f;
  platform::audio_source* dice_click_audio = nullptr;

  // A roll without animation, sound, face or six counter, for a control of the scene: only
  // for the seat on turn, and only while no roll is under way or being played.
  void diceisClicked(int i);
  // Counts every roll made, so that a watcher sees each one even when it is given up within
  // the frame that made it.
  int rolls_made() const { return m_rolls; }

  void start() override;
  void update() override;
  // Its clock or countdown moves on in every frame it runs.
  bool keeps_time() const override { return true; }
  const char* record_name() const override { return "dice_click"; }
  void write_record(platform::record_writer& w) const override;

 private:
  void show_dice();
  int get_dice_value();
  void set_dice();
  void change_turn_function();
  void clear_marks();
  void set_face_shown(int seat, bool shown);
  void set_rolling(bool on);
  // Adds the roll just made to the dice statistics; `forced` for a six the counter gave.
  void record_roll(bool forced);

  int m_rolls = 0;
  // The last value drawn by the counter was its forced six.
  bool m_forced = false;
};

}  // namespace ludo
