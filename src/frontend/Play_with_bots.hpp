#pragma once

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace ludo {

class pass_n_play;

// The setup panel of a 2D match of one human against bots. It also owns the back key of
// the whole setup screen.
class Play_with_bots : public platform::component {
 public:
  // Set in the scene.
  platform::object* play_with_bot_panel = nullptr;
  std::string highlight_img;
  std::string normal_img;
  // For two, three and four players.
  std::vector<platform::image*> player_btn_img;
  std::vector<platform::object*> player_btn_selected_img;
  // For colour index 0 to 3.
  std::vector<platform::image*> choose_clr_img;
  std::vector<platform::object*> choose_clr_selected_img;
  // One per position of the seat preview.
  std::vector<platform::object*> bot_and_player;
  // The human's avatar in each colour index.
  std::vector<platform::object*> avatar_clr_img;
  bool is_active = false;
  // Set while a panel of the scene over the setup screen handles the back key itself.
  bool back_key_taken = false;
  // 0 = two players, 1 = three, 2 = four.
  int num_of_player = 0;
  int my_color = 0;
  pass_n_play* Pass_N_Play_script = nullptr;

  void play_with_bot_btn_clicked();
  void close_btn_clicked();
  void number_of_player_btn_clicked(int p);
  void choose_clr_btn_clicked(int p);
  void play_btn_clicked();
  void load_ludo_3d();

  void start() override;
  void update() override;

  const char* record_name() const override { return "Play_with_bots"; }
  void write_record(platform::record_writer& w) const override;
};

}  // namespace ludo
