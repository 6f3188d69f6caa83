#include "frontend/Play_with_bots.hpp"

#include "frontend/match_setup.hpp"
#include "frontend/pass_n_play.hpp"
#include "frontend/scene_names.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"

namespace ludo {

void Play_with_bots::start() {
  Pass_N_Play_script = find<pass_n_play>();
  number_of_player_btn_clicked(0);
  choose_clr_btn_clicked(0);
}

void Play_with_bots::update() {
  if (!input().back_pressed || back_key_taken) return;
  // The back key closes the open panel, the pass-and-play one first when both are open,
  // and leaves the setup screen only when nothing is open.
  if (Pass_N_Play_script && Pass_N_Play_script->is_active)
    Pass_N_Play_script->close_btn_clicked();
  else if (is_active)
    close_btn_clicked();
  else
    load_ludo_3d();
}

void Play_with_bots::play_with_bot_btn_clicked() {
  if (play_with_bot_panel) play_with_bot_panel->set_active(true);
  is_active = true;
}

void Play_with_bots::close_btn_clicked() {
  if (play_with_bot_panel) play_with_bot_panel->set_active(false);
  is_active = false;
}

void Play_with_bots::number_of_player_btn_clicked(int p) {
  num_of_player = p;
  highlight_choice(player_btn_img, player_btn_selected_img, p, highlight_img, normal_img);
  show_seat_labels(bot_and_player, p);
}

void Play_with_bots::choose_clr_btn_clicked(int p) {
  my_color = p;
  highlight_choice(choose_clr_img, choose_clr_selected_img, p, highlight_img, normal_img);
  show_only(avatar_clr_img, p);
}

void Play_with_bots::play_btn_clicked() {
  write_match_setup(settings(), setup_kind::against_bots, num_of_player, my_color);
  // The panel stays as it is; the match replaces the whole screen when it is ready.
  eng().load_scene_async(scene_ludo);
}

void Play_with_bots::load_ludo_3d() { eng().load_scene_async(scene_start); }

void Play_with_bots::write_record(platform::record_writer& w) const {
  w.field("is_active", is_active);
  w.field("num_of_player", num_of_player);
  w.field("my_color", my_color);
}

}  // namespace ludo
