#include "frontend/pass_n_play.hpp"

#include "frontend/match_setup.hpp"
#include "frontend/scene_names.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {

// Colour index c moved on by `seats` places round the board.
int colour_after(int c, int seats) {
  const int v = c + seats;
  return v >= 4 ? v - 4 : v;
}

}  // namespace

void pass_n_play::start() {
  number_of_player_btn_clicked(0);
  choose_clr_btn_clicked(0);
}

void pass_n_play::pass_and_play_btn_clicked() {
  if (pass_and_play_panel) pass_and_play_panel->set_active(true);
  is_active = true;
}

void pass_n_play::close_btn_clicked() {
  if (pass_and_play_panel) pass_and_play_panel->set_active(false);
  is_active = false;
}

void pass_n_play::number_of_player_btn_clicked(int p) {
  num_of_player = p;
  // The second preview row depends on the number of players, so the colours are drawn
  // again for the new number.
  choose_clr_btn_clicked(my_color);
  highlight_choice(player_btn_img, player_btn_selected_img, p, highlight_img, normal_img);
  show_seat_labels(bot_and_player, p);
}

void pass_n_play::choose_clr_btn_clicked(int p) {
  my_color = p;
  // Row n previews the seat at position n of the table, which plays in colour
  // (seat + my_color) mod 4 on the turned board.
  highlight_choice(choose_clr_img, choose_clr_selected_img, p, highlight_img, normal_img);
  show_only(avatar_clr_img_1, p);
  // With two players the second player sits on seat 2, opposite the first.
  show_only(avatar_clr_img_2, colour_after(p, num_of_player == 0 ? 2 : 1));
  show_only(avatar_clr_img_3, colour_after(p, 2));
  show_only(avatar_clr_img_4, colour_after(p, 3));
}

void pass_n_play::play_btn_clicked() {
  write_match_setup(settings(), setup_kind::pass_and_play, num_of_player, my_color);
  eng().load_scene_async(scene_ludo);
}

void pass_n_play::write_record(platform::record_writer& w) const {
  w.field("is_active", is_active);
  w.field("num_of_player", num_of_player);
  w.field("my_color", my_color);
}

}  // namespace ludo
