#pragma once

#include <array>
#include <optional>

#include "platform/component.hpp"
#include "save/saved_match.hpp"
#include "save/saved_match_store.hpp"

namespace ludo {

class game_variables;
class game_controller;
class winner;
class dice_controller;
class set_player;
class rewarded_ad;

// Keeps the 2D match saved: resumes it when asked at the first frame, writes it at every
// resting point where it differs from what was written last, and clears the save when the
// match is over. Runs before the dice in the frame, so it sees the offer of the dice before
// the dice takes it.
class saved_match_keeper : public platform::component {
 public:
  void start() override;
  void update() override;
  int execution_order() const override;

  // The match as it stands now, when it is at a resting point.
  std::optional<saved_match_2d> capture() const;
  // Puts a saved match into the records and redraws what shows them.
  void restore(const saved_match_2d& m);
  dice_stats* stats() const { return m_stats; }

 private:
  keeper_state<saved_match_2d> m_frame;
  // The setup read when the scene started.
  std::array<bool, 4> m_seated{};
  std::array<bool, 4> m_setup_bots{};
  // The match components, found when the scene starts.
  game_variables* m_gv = nullptr;
  game_controller* m_gc = nullptr;
  winner* m_winner = nullptr;
  dice_controller* m_hand_over = nullptr;
  set_player* m_orientation = nullptr;
  rewarded_ad* m_rewards = nullptr;
  dice_stats* m_stats = nullptr;
};

}  // namespace ludo
