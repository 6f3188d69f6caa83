#include "save/saved_match_keeper3d.hpp"

#include <array>
#include <cassert>

#include "board3d/Player_click_controller.hpp"
#include "board3d/Player_movement.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/dice_click.hpp"
#include "board3d/move.hpp"
#include "board3d/player_variables.hpp"
#include "board3d/playerplaying.hpp"
#include "platform/engine.hpp"

namespace ludo {

void saved_match_keeper3d::start() {
  m_pv = find<player_variables>();
  m_dice = find<dice_click>();
  m_seats = find<playerplaying>();
  m_chooser = find<Player_click_controller>();
  m_stats = find<dice_stats>();
  assert(m_pv && m_dice && m_seats && m_chooser);
  for (const move* mv : eng().current_scene().find_all<move>()) m_characters.push_back(mv);
}

void saved_match_keeper3d::update() {
  keeper_frame<saved_match_3d>(eng(), *this, m_frame, [this] { return m_pv->winner != 0; });
}

std::optional<saved_match_3d> saved_match_keeper3d::capture() const {
  const player_variables* pv = m_pv;
  const dice_click* dc = m_dice;
  // Until the seats that do not play are taken off the board the match has not begun.
  if (m_seats->a != 1 || pv->winner != 0) return std::nullopt;
  // The seat on turn may roll: the dice's own test. The selection of the last move may
  // still be held for a moment, which a resumed match does not need.
  if (pv->movestracer != 0 || pv->dice_clicked != 0 || pv->change_turn != 0 ||
      dc->clicked_on_dice || pv->killed_player != board3d_layout::no_pawn)
    return std::nullopt;
  for (const move* mv : m_characters)
    if (mv->running || mv->attack) return std::nullopt;
  saved_match_3d m;
  m.Number_of_players = pv->Number_of_players;
  m.turn = pv->turn;
  m.dice_value = pv->dice_value;
  m.player_position = pv->player_position;
  m.checking_dice_number = dc->checking_dice_number;
  m.bot_level = m_chooser->bot_level;
  if (m_stats) {
    m.match_rolls = m_stats->match_list();
    m.match_forced = m_stats->forced_list();
  }
  // A captured pawn waiting to be put back is as good as in its yard: nothing else can
  // happen to it before it gets there.
  if (pv->reset_position >= 0 && pv->reset_position < 16)
    m.player_position[static_cast<std::size_t>(pv->reset_position)] = 0;
  return m;
}

void saved_match_keeper3d::restore(const saved_match_3d& m) {
  auto* pv = find<player_variables>();
  auto* dc = find<dice_click>();
  auto* chooser = find<Player_click_controller>();
  assert(pv && dc && chooser);
  pv->turn = m.turn;
  pv->dice_value = m.dice_value;
  pv->player_position = m.player_position;
  dc->checking_dice_number = m.checking_dice_number;
  chooser->bot_level = m.bot_level;
  if (auto* stats = find<dice_stats>()) stats->restore_match(m.match_rolls, m.match_forced);
  // Characters sharing a square stand around its centre rather than inside one another.
  constexpr float spread = 0.7f;
  const glm::vec2 offsets[4] = {
      {-spread, -spread}, {spread, spread}, {-spread, spread}, {spread, -spread}};
  std::array<int, board3d_layout::cube_count + 1> on_cube{};
  for (int p = 0; p < 16; ++p) {
    const int step = m.player_position[static_cast<std::size_t>(p)];
    // Seats not in play are taken off the board by the scene itself.
    if (step == 0 || step == off_board_step) continue;
    platform::object* character =
        eng().current_scene().find_object(board3d_layout::character_name(p));
    if (!character) continue;
    const int cube = Player_movement::get_cube_number(p / 4, step);
    if (cube < 1 || cube > board3d_layout::cube_count) continue;
    glm::vec3 at = board3d_layout::cube_position(cube);
    int& n = on_cube[static_cast<std::size_t>(cube)];
    if (n > 0) at += glm::vec3(offsets[(n - 1) % 4].x, 0.0f, offsets[(n - 1) % 4].y);
    ++n;
    character->local_position = at;
  }
}

}  // namespace ludo
