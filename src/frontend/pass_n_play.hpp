#pragma once

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace ludo {

// The setup panel of a 2D match among humans sharing the device. Its seat preview shows
// every playing seat in the colour it will have in the match.
class pass_n_play : public platform::component {
 public:
  // Set in the scene.
  platform::object* pass_and_play_panel = nullptr;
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
  // One row per position of the preview, each with one avatar per colour index.
  std::vector<platform::object*> avatar_clr_img_1;
  std::vector<platform::object*> avatar_clr_img_2;
  std::vector<platform::object*> avatar_clr_img_3;
  std::vector<platform::object*> avatar_clr_img_4;
  bool is_active = false;
  // 0 = two players, 1 = three, 2 = four.
  int num_of_player = 0;
  int my_color = 0;

  void pass_and_play_btn_clicked();
  void close_btn_clicked();
  void number_of_player_btn_clicked(int p);
  void choose_clr_btn_clicked(int p);
  void play_btn_clicked();

  void start() override;

  const char* record_name() const override { return "pass_n_play"; }
  void write_record(platform::record_writer& w) const override;
};

}  // namespace ludo
