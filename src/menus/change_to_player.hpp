#pragma once

#include <array>
#include <vector>

#include "platform/component.hpp"

namespace ludo {

class game_variables;
class pause_menu;

// The switch-to-human sub-panel of the pause menu: takes a bot seat that is not on turn back
// as a human. Unavailable for the whole match when it starts without a playing bot.
class change_to_player : public platform::component {
 public:
  // Set with the scene: the covers over the rows, shown when the feature is unavailable.
  std::vector<platform::object*> overlap_obj;
  // Set with the scene: the seat rows, by seat, and the sub-panel.
  std::vector<platform::object*> change_to_player_btn;
  // Set with the scene: the row centres from the top; the playing seats take them in seat
  // order, so that a seat that left the match leaves no gap.
  std::vector<float> row_slot_y;
  platform::object* change_to_player_panel = nullptr;
  // Set with the scene: the feature's cover.
  platform::object* overlap_change_to_player = nullptr;
  game_variables* gv_script = nullptr;
  pause_menu* pm_script = nullptr;
  // Per seat: the row is to refresh itself in the next frame.
  std::array<bool, 4> update_avatar{};

  // Decides, once at scene start, whether the feature is available.
  void check_real_player();
  void change_to_player_btn_clicked();
  // The close operation has the same name in both directions.
  void close_change_player_to_bot_btn_clicked();

  void start() override;
  int execution_order() const override;
  const char* record_name() const override { return "change_to_player"; }
  void write_record(platform::record_writer& w) const override;

 private:
  void deactivate_non_playing_player();
};

}  // namespace ludo
