#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "board/Dice.hpp"
#include "board/dice_controller.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "board/path.hpp"
#include "board/players_controller.hpp"
#include "board/set_player.hpp"
#include "board/winner.hpp"
#include "board/winner_UI.hpp"
#include "frontend/outcome_caption.hpp"
#include "menus/pause_menu.hpp"
#include "support/test_engine.hpp"

namespace board_test {

// Who sits where when the match starts, written to the stored settings before the scene
// is built.
struct seats {
  std::array<bool, 4> playing{true, true, true, true};
  std::array<bool, 4> bot{};
  int my_color = 0;
};

// Records the clips played, in order.
class sound_log : public platform::engine_observer {
 public:
  void on_sound(std::string_view clip) override { clips.emplace_back(clip); }
  int count(const std::string& clip) const {
    int n = 0;
    for (const auto& c : clips) n += c == clip;
    return n;
  }
  std::vector<std::string> clips;
};

// The smallest 2D match that the board components run in: the two records, 76 cubes, 16
// yard spots, 16 tappable pawns with star and ring, 4 tappable dice with faces, arrows,
// dice tiles, board avatars, rank badges, winner rows and the pause menu's flags. Frames
// are 1/60 s as in the game, so waits shorter than two frames show their rounding.
class board_fixture {
 public:
  explicit board_fixture(const seats& s = {});
  ~board_fixture();

  // Puts pawn p at route step `step`, with its stored cube and its picture to match, as if
  // it had walked there.
  void put(int pawn, int step);
  // Waits for the dice of the seat on turn to be offered, queues `value` and taps it.
  void roll(int value);
  // Waits for the dice of the seat on turn to be offered to a human.
  bool wait_for_offer(int max_frames = 1000);
  // Steps frames until `done` holds; false if it never did within `max_frames`.
  bool run_until(const std::function<bool()>& done, int max_frames = 2000);
  bool offered(int seat) const;

  platform::object& obj(const std::string& name) const;
  glm::vec3 cube_position(int cube) const;
  glm::vec3 pawn_position(int pawn) const;

  ludo_test::test_engine t{1.0f / 60.0f};
  sound_log sounds;
  // One frame, the tolerance of every game-time check.
  static constexpr double frame = 1.0 / 60.0 + 1e-6;

  ludo::game_variables* gv = nullptr;
  ludo::game_controller* gc = nullptr;
  ludo::path* board_path = nullptr;
  ludo::players_controller* pc = nullptr;
  ludo::dice_controller* dc = nullptr;
  ludo::winner* win = nullptr;
  ludo::pause_menu* pm = nullptr;
  ludo::set_player* sp = nullptr;
  ludo::outcome_caption* caption = nullptr;
  std::array<ludo::Dice*, 4> dice{};
  std::array<platform::object*, 16> pawns{};
  std::array<ludo::winner_UI*, 4> rows{};

 private:
  void build(platform::scene& s);
};

}  // namespace board_test
