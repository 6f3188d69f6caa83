#include "automation/autoplay3d.hpp"

#include <array>

#include "board3d/Player_click_controller.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/dice_click.hpp"
#include "board3d/player_variables.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace ludo {

// The match pieces the player looks at, found once per scene. A piece is tapped only where a
// tap reaches it: a tap at a piece under a control of the canvas goes to the control (at a
// die under the menu button it would open the menu), so a person waits until it shows clear.
class autoplayer3d::view final : public platform::engine_observer {
 public:
  explicit view(platform::engine& e) : m_engine(e) { m_engine.add_observer(this); }
  ~view() override { m_engine.remove_observer(this); }
  view(const view&) = delete;
  view& operator=(const view&) = delete;

  void on_scene(std::string_view) override { m_found = false; }

  bool in_match() {
    if (!m_found) find_pieces();
    return m_pv && m_dice_click;
  }

  bool has_winner() { return in_match() && m_pv->winner != 0; }

  std::optional<glm::vec2> next_tap() {
    if (!in_match() || m_pv->winner != 0) return std::nullopt;
    const int seat = m_pv->turn;
    if (seat < 0 || seat > 3) return std::nullopt;
    // Seat 2 is the computer's in a match of one player.
    if (m_pv->Number_of_players == 1 && seat == board3d_layout::bot_seat) return std::nullopt;

    // The die may be rolled: no roll under way, none being played, no turn change pending.
    if (m_pv->dice_clicked == 0 && m_pv->movestracer == 0 && !m_dice_click->clicked_on_dice &&
        m_pv->change_turn == 0) {
      if (m_dice[seat] && m_dice[seat]->active_in_hierarchy())
        return platform::reachable_tap_point(m_engine, *m_dice[seat]);
      return std::nullopt;
    }

    // A choice is waiting among two or more marked characters.
    if (m_pv->dice_clicked == 1 && !m_pv->player_is_clicked) {
      int marked = 0;
      for (int p = 4 * seat; p < 4 * seat + 4; ++p) marked += m_pv->haveMoves[p] == 1;
      if (marked < 2) return std::nullopt;
      const int pick = choice(seat);
      if (pick >= 0 && m_pawns[pick])
        return platform::reachable_tap_point(m_engine, *m_pawns[pick]);
    }
    return std::nullopt;
  }

 private:
  // Seat 2 picks as the computer would (a capture first, then a pawn already under way),
  // leaving out the computer's coin tosses so that watching a match does not change its
  // random draws; other seats take their first marked character.
  int choice(int seat) const {
    int first = -1;
    for (int p = 4 * seat; p < 4 * seat + 4; ++p)
      if (m_pv->haveMoves[p] == 1 && first < 0) first = p;
    if (seat != 2) return first;
    for (int p = 8; p < 12; ++p)
      if (m_pv->haveMoves[p] == 1 && Player_click_controller::bot_captures_at(
                                         *m_pv, Player_click_controller::bot_target(*m_pv, p)))
        return p;
    for (int p = 8; p < 12; ++p)
      if (m_pv->haveMoves[p] == 1 && m_pv->player_position[p] >= 2) return p;
    return first;
  }

  void find_pieces() {
    m_found = true;
    const platform::scene& s = m_engine.current_scene();
    m_pv = s.find<player_variables>();
    m_dice_click = s.find<dice_click>();
    for (int i = 0; i < 4; ++i) m_dice[i] = s.find_object(board3d_layout::dice_name(i));
    for (int p = 0; p < 16; ++p) m_pawns[p] = s.find_object(board3d_layout::character_name(p));
  }

  platform::engine& m_engine;
  bool m_found = false;
  player_variables* m_pv = nullptr;
  dice_click* m_dice_click = nullptr;
  std::array<const platform::object*, 4> m_dice{};
  std::array<const platform::object*, 16> m_pawns{};
};

autoplayer3d::autoplayer3d(platform::engine& e) : m_engine(e), m_view(std::make_unique<view>(e)) {}

autoplayer3d::~autoplayer3d() = default;

bool autoplayer3d::has_winner() { return m_view->has_winner(); }

std::optional<glm::vec2> autoplayer3d::next_tap() { return m_view->next_tap(); }

void autoplayer3d::play() {
  // A tap takes two frames (press, release); the next one is decided after it.
  if (!m_view->in_match() || m_engine.injected_input_pending()) return;
  if (auto p = m_view->next_tap()) {
    m_engine.inject_pointer(*p, true);
    m_engine.inject_pointer(*p, false);
  }
}

}  // namespace ludo
