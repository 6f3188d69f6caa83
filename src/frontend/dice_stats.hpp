#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/component.hpp"
#include "platform/match_store.hpp"

namespace ludo {

// How often each face came up, counting every roll that moved a pawn: the drawn ones and
// the ones a player picked after watching a video (counted in `picked` as well), and the
// sixes that the 3D dice forces after five rolls without one (counted in `forced` as well).
struct roll_counts {
  std::array<int, 6> faces{};
  int picked = 0;
  int forced = 0;

  // Six counts near the largest a setting holds add up to more than an int holds.
  std::int64_t total() const;
  int sixes() const { return faces[5]; }
  // The share of all rolls that showed `face` (1 to 6), in [0, 1]; 0 without rolls.
  double share(int face) const;
};

enum class seat_kind { human, bot };

// The true rolls of the match being played, by seat, and of every match played on this
// device, by seat kind. The device's figures live in the settings store under
// "dice_<kind>_<face>" and "dice_<kind>_picked" (kind "human" or "bot", face 1 to 6), so they
// survive the game. They are written with the match kept for Continue, in its transaction,
// and not at the roll: a roll after the last resting point is played again by Continue, and
// it must not count twice.
class dice_stats : public platform::component {
 public:
  dice_stats() : component(true) {}

  // The stored key of a face's count (1 to 6) or, for face 0, of the picked rolls.
  static std::string key(seat_kind kind, int face);
  // The stored key of the forced sixes: "dice_<kind>_forced".
  static std::string forced_key(seat_kind kind);
  // What the settings store holds for this kind; a stored count below 0 is logged once and
  // read as 0. Everything that shows the device's figures reads them here.
  static roll_counts stored_device(platform::engine& e, seat_kind kind);
  // Adds one roll of `face` (1 to 6) by `seat` (0 to 3); anything else is ignored. A forced
  // roll is a six the dice's own rule gave.
  void record(int seat, int face, seat_kind kind, bool picked, bool forced = false);

  const roll_counts& match(int seat) const { return m_match[static_cast<std::size_t>(seat & 3)]; }
  // The device's figures with this match's rolls that are not stored yet.
  roll_counts device(seat_kind kind) const;
  // The device's counts that this match's unstored rolls change, as their new values, for
  // the next save of the match; and, once that save is in the file, the word that they are.
  platform::setting_rows unsaved_device_counts() const;
  void device_counts_saved(const platform::setting_rows& written);
  // The kind that rolled last for each seat of this match.
  seat_kind kind_of(int seat) const { return m_kind[static_cast<std::size_t>(seat & 3)]; }
  // This match's counts as one list, eight numbers a seat: the rolls of faces 1 to 6, the
  // picked ones among them, and the kind of its last roll (0 human, 1 bot). A resumed match
  // puts them back, so that its figures go on from where they were.
  static constexpr std::size_t match_list_size = 32;
  std::array<int, match_list_size> match_list() const;
  // Each seat's forced sixes of this match, which only the 3D match keeps.
  std::array<int, 4> forced_list() const;
  void restore_match(const std::array<int, match_list_size>& list,
                     const std::array<int, 4>& forced = {});

  // Goes up with every recorded roll, so that a panel knows when to show new figures.
  std::uint64_t version() const { return m_version; }

  // The colour index that each seat shows, for the statistics panel; the scene sets it.
  std::array<int, 4> seat_colour{0, 1, 2, 3};

  const char* record_name() const override { return "dice_stats"; }
  void write_record(platform::record_writer& w) const override;

 private:
  std::array<roll_counts, 4> m_match{};
  // By seat kind (human, bot): rolls of faces 1 to 6, the picked and the forced ones among
  // them, not in the store yet.
  std::array<std::array<std::int64_t, 8>, 2> m_unsaved{};
  std::array<seat_kind, 4> m_kind{seat_kind::human, seat_kind::human, seat_kind::human,
                                  seat_kind::human};
  std::uint64_t m_version = 0;
};

}  // namespace ludo
