#include "automation/autoplay.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "automation/autoplay3d.hpp"
#include "board/Dice.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "board/players_controller.hpp"
#include "platform/engine.hpp"
#include "platform/headless/script_runner.hpp"
#include "platform/ui.hpp"

namespace ludo {

// The match pieces the player looks at, found once per scene: the scene is rebuilt on every
// load, and looking them up by type every frame would cost more than the frame itself.
class autoplayer::view final : public platform::engine_observer {
 public:
  explicit view(platform::engine& e) : m_engine(e) { m_engine.add_observer(this); }
  ~view() override { m_engine.remove_observer(this); }
  view(const view&) = delete;
  view& operator=(const view&) = delete;

  void on_scene(std::string_view) override {
    m_found = false;
    m_look_again_frame = 0;
  }

  bool in_match() {
    if (!m_found) find_pieces();
    return m_gv && m_gc && m_pc;
  }

  bool winner_shown() {
    return in_match() && m_winner_panel && m_winner_panel->active_in_hierarchy();
  }

  // What the player does now, if anything: the point to tap.
  std::optional<glm::vec2> next_tap() {
    // While a panel covers what the player would tap, they glance again a moment later
    // rather than every frame; each look walks the whole scene several times.
    if (m_engine.frame_count() < m_look_again_frame) return std::nullopt;
    bool looked = false;
    const auto p = search(looked);
    if (!p && looked) m_look_again_frame = m_engine.frame_count() + k_look_again_frames;
    return p;
  }

 private:
  static constexpr std::int64_t k_look_again_frames = 6;

  // The point to tap; `looked` says whether something was offered and its controls tried.
  std::optional<glm::vec2> search(bool& looked) const {
    const int seat = m_gv->turn;
    if (seat < 0 || seat > 3 || m_gv->is_player_is_bot[seat]) return std::nullopt;

    // The dice is offered: shown, its offer taken (the flag lowered) and its button enabled.
    const platform::object* dice = m_dice[seat];
    if (dice && dice->active_in_hierarchy() && !m_gc->activate_dice_click) {
      const Dice* d = dice->get<Dice>();
      if (d && d->dice_btn && d->dice_btn->is_enabled()) {
        looked = true;
        if (auto p = platform::reachable_control_point(m_engine, *dice)) return p;
      }
    }

    // A choice is waiting: the movable pawns are enlarged and clickable.
    if (m_gc->activate_player_click && !m_gc->playerClicked && m_gc->num_of_movable_player >= 2) {
      // The pawn the bot would move; if other pawns cover it completely, the best scored
      // pawn that can be reached, as a person picks among what they can see.
      const int pick = m_pc->AI_player_click();
      std::vector<std::pair<int, int>> rest;
      for (int p = 0; p < 16; ++p)
        if (p != pick && m_gv->player_have_move[p]) rest.push_back({-m_pc->get_player_score(p), p});
      std::sort(rest.begin(), rest.end());
      std::vector<int> order{pick};
      for (const auto& entry : rest) order.push_back(entry.second);
      for (int p : order) {
        const platform::object* pawn = m_pawns[p];
        if (!pawn || !pawn->active_in_hierarchy()) continue;
        looked = true;
        if (auto point = platform::reachable_control_point(m_engine, *pawn)) return point;
      }
    }
    return std::nullopt;
  }

  void find_pieces() {
    m_found = true;
    const platform::scene& s = m_engine.current_scene();
    m_gv = s.find<game_variables>();
    m_gc = s.find<game_controller>();
    m_pc = s.find<players_controller>();
    for (int i = 0; i < 4; ++i) m_dice[i] = s.find_object("dice" + std::to_string(i));
    for (int p = 0; p < 16; ++p) m_pawns[p] = s.find_object("pawn" + std::to_string(p));
    m_winner_panel = s.find_object("winner_panel");
  }

  platform::engine& m_engine;
  bool m_found = false;
  game_variables* m_gv = nullptr;
  game_controller* m_gc = nullptr;
  players_controller* m_pc = nullptr;
  std::array<const platform::object*, 4> m_dice{};
  std::array<const platform::object*, 16> m_pawns{};
  const platform::object* m_winner_panel = nullptr;
  // The first frame at which the controls are tried again after they were all covered.
  std::int64_t m_look_again_frame = 0;
};

autoplayer::autoplayer(platform::engine& e) : m_engine(e), m_view(std::make_unique<view>(e)) {}

autoplayer::~autoplayer() = default;

bool autoplayer::winner_shown() { return m_view->winner_shown(); }

void autoplayer::play() {
  // A tap takes two frames (press, release); the next one is decided after it.
  if (!m_view->in_match() || m_engine.injected_input_pending()) return;
  if (auto p = m_view->next_tap()) {
    m_engine.inject_pointer(*p, true);
    m_engine.inject_pointer(*p, false);
  }
}

void add_autoplay_command(platform::script_runner& runner) {
  runner.add_command(
      "autoplay", [&runner](const std::vector<std::string>& a) -> std::optional<std::string> {
        if (a.size() != 1) return std::string("usage: autoplay SECONDS");
        const auto s = platform::script_runner::parse_number(a[0]);
        if (!s || *s < 0 || *s > 1e6) return "'" + a[0] + "' is not a number of seconds";
        platform::engine& e = runner.eng();
        autoplayer player(e);
        autoplayer3d player3d(e);
        const long long frames = static_cast<long long>(std::ceil(*s / runner.frame_time() - 1e-6));
        for (long long i = 0; i < frames && !e.quit_requested(); ++i) {
          if (player.winner_shown() || player3d.has_winner()) break;
          player.play();
          player3d.play();
          runner.step();
        }
        return std::nullopt;
      });
}

}  // namespace ludo
