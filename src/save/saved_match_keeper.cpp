#include "save/saved_match_keeper.hpp"

#include <cassert>
#include <string>
#include <vector>

#include "ads/rewarded_ad.hpp"
#include "board/Dice.hpp"
#include "board/dice_controller.hpp"
#include "board/execution_orders.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "board/path.hpp"
#include "board/set_player.hpp"
#include "board/winner.hpp"
#include "menus/Remove_player.hpp"
#include "menus/avatar_img.hpp"
#include "menus/change_player_to_bot.hpp"
#include "menus/change_to_player.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ludo {

namespace {

void set_shown(const std::vector<platform::object*>& objs, int index, bool shown) {
  if (index >= 0 && index < static_cast<int>(objs.size()) && objs[static_cast<std::size_t>(index)])
    objs[static_cast<std::size_t>(index)]->set_active(shown);
}

// The rules end a match once no human or only one seat plays on. A seat handed to the bot
// between frames leaves such a table for a moment before the finishing check marks the match
// over; it is over all the same, with nothing left to keep.
bool is_decided(const game_variables& gv) {
  int playing = 0;
  int humans = 0;
  for (std::size_t s = 0; s < 4; ++s) {
    if (!gv.is_player_playing[s]) continue;
    ++playing;
    if (!gv.is_player_is_bot[s]) ++humans;
  }
  return playing < 2 || humans < 1;
}

}  // namespace

void saved_match_keeper::start() {
  m_gv = find<game_variables>();
  m_gc = find<game_controller>();
  m_winner = find<winner>();
  m_hand_over = find<dice_controller>();
  m_orientation = find<set_player>();
  m_rewards = find<rewarded_ad>();
  m_stats = find<dice_stats>();
  assert(m_gv && m_gc && m_winner && m_hand_over && m_orientation);
  for (int s = 0; s < 4; ++s) {
    m_seated[static_cast<std::size_t>(s)] =
        settings().get_int("is_player_playing" + std::to_string(s + 1), 0) == 1;
    m_setup_bots[static_cast<std::size_t>(s)] =
        settings().get_int("is_bot" + std::to_string(s + 1), 0) == 1;
  }
}

int saved_match_keeper::execution_order() const { return match_order::dice - 5; }

void saved_match_keeper::update() {
  keeper_frame<saved_match_2d>(eng(), *this, m_frame,
                               [this] { return m_winner->game_over || is_decided(*m_gv); });
}

std::optional<saved_match_2d> saved_match_keeper::capture() const {
  const game_variables* gv = m_gv;
  const game_controller* gc = m_gc;
  const winner* w = m_winner;
  const dice_controller* hand_over = m_hand_over;
  if (w->game_over) return std::nullopt;
  if (gc->diceRolled || gc->playerClicked || gc->playerMoved || gc->is_player_killed ||
      gc->no_player_to_move || gc->cycleCompleted ||
      (gc->player_kill_checked && gc->killed_player_reach_home))
    return std::nullopt;
  // The dice of the seat on turn is offered: either the offer has just been made, or the dice
  // has taken it and shows its idle face, which a roll hides at once.
  if (gv->turn < 0 || gv->turn >= static_cast<int>(hand_over->dice_obj.size())) return std::nullopt;
  const platform::object* dice_obj = hand_over->dice_obj[static_cast<std::size_t>(gv->turn)];
  if (!dice_obj || !dice_obj->active_in_hierarchy()) return std::nullopt;
  if (!gc->activate_dice_click) {
    const auto* dice = dice_obj->get<Dice>();
    if (!dice || dice->dice_value_obj.empty() || !dice->dice_value_obj[0] ||
        !dice->dice_value_obj[0]->active_self())
      return std::nullopt;
    if (dice->dice_anim_obj && dice->dice_anim_obj->active_self()) return std::nullopt;
  }
  saved_match_2d m;
  m.my_color = m_orientation->my_color;
  m.seated = m_seated;
  m.setup_bots = m_setup_bots;
  m.player_pos = gv->player_pos;
  m.player_cube_num = gv->player_cube_num;
  m.turn = gv->turn;
  m.dice_Value = gv->dice_Value;
  m.is_player_is_bot = gv->is_player_is_bot;
  m.is_player_playing = gv->is_player_playing;
  m.bot_level = gv->bot_level;
  m.winner_list = w->winner_list;
  m.winner_index = w->winner_index;
  if (m_rewards) {
    m.ad_left = m_rewards->ad_left;
    m.reward_panel_showing = m_rewards->reward_panel_showing;
  }
  m.is_reward_user = gc->is_reward_user;
  m.reward_value = gc->reward_value;
  if (m_stats) m.match_rolls = m_stats->match_list();
  return m;
}

void saved_match_keeper::restore(const saved_match_2d& m) {
  auto* gv = find<game_variables>();
  auto* gc = find<game_controller>();
  auto* w = find<winner>();
  auto* hand_over = find<dice_controller>();
  auto* mover = find<path>();
  assert(gv && gc && w && hand_over && mover);
  gv->player_pos = m.player_pos;
  gv->player_cube_num = m.player_cube_num;
  gv->turn = m.turn;
  gv->dice_Value = m.dice_Value;
  gv->is_player_is_bot = m.is_player_is_bot;
  gv->is_player_playing = m.is_player_playing;
  gv->bot_level = m.bot_level;
  gc->is_reward_user = m.is_reward_user;
  gc->reward_value = m.reward_value;
  w->winner_list = m.winner_list;
  w->winner_index = m.winner_index;
  if (auto* stats = find<dice_stats>()) stats->restore_match(m.match_rolls);

  for (int s = 0; s < 4; ++s) {
    const auto si = static_cast<std::size_t>(s);
    if (m.is_player_playing[si] || !m.seated[si]) continue;
    // A seat out of the match shows as the finishing check or the removal left it.
    for (int p = 4 * s; p < 4 * s + 4; ++p) set_shown(mover->player_obj, p, false);
    set_shown(w->dice_obj, s, false);
    set_shown(w->dice_bgr_obj, s, false);
    if (m.winner_list[si] == 0) continue;
    w->show_win_rank[si] = true;
    set_shown(w->rank_ui_obj, 4 * s + m.winner_list[si] - 1, true);
    set_shown(w->arrow_obj, s, false);
    set_shown(w->avater_obj, s, false);
  }

  // Pawns in a yard stand on their spots since the scene started; the rest go to their cubes,
  // stacked and drawn in order as the hand-over would leave them.
  hand_over->update_cube_have_player();
  mover->players_in_single_cube();
  mover->player_to_show_correct();

  if (auto* ra = find<rewarded_ad>()) {
    ra->ad_left = m.ad_left;
    if (ra->rewarded_left_txt) ra->rewarded_left_txt->text = std::to_string(m.ad_left);
    if (m.ad_left <= 0 && ra->rewarded_ad_btn_obj) ra->rewarded_ad_btn_obj->set_active(false);
    ra->check_to_show_ad_btn();
    // A video paid for is never lost: the picker comes back as the game closed on it.
    if (m.reward_panel_showing) {
      ra->reward_panel_showing = true;
      if (ra->reward_user_panel_congratulation)
        ra->reward_user_panel_congratulation->set_active(true);
    }
  }
  for (avatar_img* a : eng().current_scene().find_all<avatar_img>()) a->update_avatar();
  if (auto* rp = find<Remove_player>()) {
    rp->arrange_ui.fill(true);
    rp->can_activate();
  }
  if (auto* to_bot = find<change_player_to_bot>()) to_bot->check_real_player();
  if (auto* to_human = find<change_to_player>()) to_human->check_real_player();

  // The dice goes to the seat on turn as at every hand-over.
  hand_over->update_arrow();
  hand_over->update_dice();
}

}  // namespace ludo
