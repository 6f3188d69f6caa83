#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "frontend/dice_stats.hpp"
#include "platform/component.hpp"
#include "platform/match_store.hpp"

namespace ludo {

class move;
class game_variables;
class game_controller;
class winner;
class dice_controller;
class set_player;
class rewarded_ad;
class player_variables;
class dice_click;
class playerplaying;

// The match Continue resumes, as it stood at a resting point: the dice offered to the seat
// on turn (2D) or the seat on turn free to roll (3D), with nothing walking, rolling or
// pending. Each holds what the match records need to be rebuilt; everything else is what the
// scene's normal start-up gives.
struct saved_match_2d {
  // The setup the scene was started with, written back to the settings before a resume so
  // that the scene's own start-up lays out the same table.
  int my_color = 0;
  std::array<bool, 4> seated{};
  std::array<bool, 4> setup_bots{};
  // game_variables
  std::array<int, 16> player_pos{};
  std::array<int, 16> player_cube_num{};
  int turn = 0;
  int dice_Value = 0;
  std::array<bool, 4> is_player_is_bot{};
  std::array<bool, 4> is_player_playing{};
  // winner: the ranks given so far.
  std::array<int, 4> winner_list{};
  int winner_index = 1;
  // rewarded_ad and game_controller: the rewarded rolls left, a video paid for whose value is
  // still to be picked (the picker is open), and a picked value not yet used.
  int ad_left = 4;
  bool reward_panel_showing = false;
  bool is_reward_user = false;
  int reward_value = 0;
  // dice_stats: this match's rolls so far (see dice_stats::match_list).
  std::array<int, dice_stats::match_list_size> match_rolls{};

  bool operator==(const saved_match_2d&) const = default;
};

struct saved_match_3d {
  int Number_of_players = 2;
  int turn = 0;
  int dice_value = 0;
  std::array<int, 16> player_position{};
  // dice_click: each seat's six counter.
  std::array<int, 4> checking_dice_number{};
  std::array<int, dice_stats::match_list_size> match_rolls{};
  // dice_stats: the sixes among those rolls that each seat's six counter gave.
  std::array<int, 4> match_forced{};

  bool operator==(const saved_match_3d&) const = default;
};

using saved_match = std::variant<saved_match_2d, saved_match_3d>;

inline constexpr int saved_match_format_version = 1;

// The stored form, ready for the store.
platform::stored_match encode_saved_match(const saved_match& m);
// The match a stored form holds, or why it cannot be used: damaged text, an unknown format or
// kind, values outside their ranges, pawns on squares the rules cannot put them on.
std::variant<saved_match, std::string> decode_saved_match(const platform::stored_match& s);

// The match the store holds, checked. One that cannot be used is set aside in the store with
// its reason, one log line says so, and none is returned.
std::optional<saved_match> read_saved_match(platform::engine& e);

// Writes the match to the store unless the rules could not have made it (one log line says
// so, once: `reported`), and with it the device's counts of the rolls `stats` has not stored
// yet. True when there is nothing more to do for this state.
bool keep(platform::engine& e, const saved_match& m, bool& reported, dice_stats* stats);

// What the launcher says about a save, e.g. "2D, 3 players, 14 min ago".
std::string describe_saved_match(const saved_match& m, std::int64_t saved_at, std::int64_t now);

// Writes the saved setup to the settings, asks the store for a resume and loads the match's
// scene (through `load`, which shows whatever loading screen the caller has).
const char* prepare_resume(platform::engine& e, const saved_match& m);

// What a keeper remembers from frame to frame.
template <class Saved>
struct keeper_state {
  bool first_frame = true;
  bool cleared = false;
  // A match that cannot be kept has been logged.
  bool reported = false;
  std::optional<Saved> last_written;
};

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

// The same for the 3D match.
class saved_match_keeper3d : public platform::component {
 public:
  void start() override;
  void update() override;

  std::optional<saved_match_3d> capture() const;
  void restore(const saved_match_3d& m);
  dice_stats* stats() const { return m_stats; }

 private:
  keeper_state<saved_match_3d> m_frame;
  std::vector<const move*> m_characters;
  player_variables* m_pv = nullptr;
  dice_click* m_dice = nullptr;
  playerplaying* m_seats = nullptr;
  dice_stats* m_stats = nullptr;
};

}  // namespace ludo
