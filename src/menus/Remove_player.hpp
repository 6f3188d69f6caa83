#pragma once

#include <array>
#include <vector>

#include "platform/component.hpp"
#include "platform/ui.hpp"

namespace ludo {

class game_variables;

// The remove-seat sub-panel of the pause menu. A seat can be taken out while more than two
// seats play and it is not on turn; its pawns go back to the yard and disappear.
class Remove_player : public platform::component {
 public:
  // Set with the scene: the sub-panel and its seat rows, by seat.
  platform::object* remove_player_panel = nullptr;
  std::vector<platform::object*> remove_player_obj;
  // Set with the scene: the control that opens the sub-panel, a further control of the
  // feature, and the sub-panel's close control; all three are enabled together.
  platform::button* remove_player_btn = nullptr;
  platform::button* avatar_btn = nullptr;
  platform::button* close_btn = nullptr;
  // Set with the scene: the 16 pawn objects.
  std::vector<platform::object*> player_obj;
  game_variables* gv_script = nullptr;
  // Per seat: the row is to refresh itself. Nothing lowers them once the sub-panel opened.
  std::array<bool, 4> arrange_ui{};

  // Enables the feature's controls while more than two seats play.
  void can_activate();
  void remove_player_btn_clicked();
  void close_remove_panel();
  // Sends the four pawns of the seat back to the yard and hides them.
  void remove_player_obj_a_reset(int player_num);

  void start() override;
  int execution_order() const override;
  const char* record_name() const override { return "Remove_player"; }
  void write_record(platform::record_writer& w) const override;
};

}  // namespace ludo
