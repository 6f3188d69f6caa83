#pragma once

#include <optional>
#include <vector>

#include "platform/component.hpp"
#include "save/saved_match.hpp"
#include "save/saved_match_store.hpp"

namespace ludo {

class move;
class player_variables;
class dice_click;
class playerplaying;
class Player_click_controller;

// Keeps the 3D match saved as saved_match_keeper keeps the 2D one: resumes it when asked at
// the first frame, writes each resting point that differs from the last one written, and
// clears the save once there is a winner.
class saved_match_keeper3d : public platform::component {
 public:
  void start() override;
  void update() override;

  // The match as it stands now, when the seat on turn is free to roll.
  std::optional<saved_match_3d> capture() const;
  // Puts a saved match into the record and the characters on their squares.
  void restore(const saved_match_3d& m);
  dice_stats* stats() const { return m_stats; }

 private:
  keeper_state<saved_match_3d> m_frame;
  std::vector<const move*> m_characters;
  player_variables* m_pv = nullptr;
  dice_click* m_dice = nullptr;
  playerplaying* m_seats = nullptr;
  Player_click_controller* m_chooser = nullptr;
  dice_stats* m_stats = nullptr;
};

}  // namespace ludo
