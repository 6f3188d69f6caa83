/*
 * Tests a decoded match against itself and words the first contradiction found. Both public
 * functions check the roll counts first and look at the table only when those hold, passing one
 * fault collector through every step. The 2D table check compares each pawn's cube with its route
 * step, then tallies each seat and compares the totals with the ranks. The 3D one derives the
 * seats in play from the player count and holds each pawn to that.
 */
#include "save/saved_match_rules.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "board/path.hpp"
#include "board3d/board_layout.hpp"

namespace ludo {

namespace {

// Gathers the breaks of a save; the first one found is the reason it gives.
class first_fault {
 public:
  // Keeps only the earliest reason. A failed test does not stop the check that made it, so later
  // calls are expected and ignored.
  void fail(std::string why) {
    if (m_why.empty()) m_why = std::move(why);
  }
  bool ok() const { return m_why.empty(); }
  // Moves the text out, which is why it can be called only on a collector that is being given up.
  std::string why() && { return std::move(m_why); }

 private:
  std::string m_why;
};

// This match's roll counts: a seat's picked rolls are some of its rolls, its kind 0 or 1.
void check_rolls(const std::array<int, dice_stats::match_list_size>& rolls, first_fault& r) {
  // Eight numbers per seat: six face counts, the picked rolls, then the kind. Seat 2 starts at 16,
  // so its sixes are at 21 and its kind at 23.
  for (std::size_t s = 0; s < 4; ++s) {
    int total = 0;
    for (std::size_t f = 0; f < 6; ++f) total += rolls[8 * s + f];
    if (rolls[8 * s + 6] > total)
      r.fail("seat " + std::to_string(s) + " has more picked rolls than rolls");
    if (rolls[8 * s + 7] > 1) r.fail("seat " + std::to_string(s) + " rolled as no kind of seat");
  }
}

void check_table(const saved_match_2d& m, first_fault& r) {
  int playing = 0;
  int humans = 0;
  int ranked = 0;
  std::array<bool, 5> rank_taken{};
  for (int s = 0; s < 4; ++s) {
    int home = 0;
    int in_yard = 0;
    for (int p = 4 * s; p < 4 * s + 4; ++p) {
      const int pos = m.player_pos[static_cast<std::size_t>(p)];
      if (m.player_cube_num[static_cast<std::size_t>(p)] != path::cube_of(s, pos))
        r.fail("pawn " + std::to_string(p) + " stands on cube " +
               std::to_string(m.player_cube_num[static_cast<std::size_t>(p)]) +
               ", not on the cube of its route step " + std::to_string(pos));
      home += pos == 57;
      in_yard += pos == 0;
    }
    const int rank = m.winner_list[static_cast<std::size_t>(s)];
    const std::string seat = "seat " + std::to_string(s);
    if (m.is_player_playing[static_cast<std::size_t>(s)]) {
      ++playing;
      if (!m.is_player_is_bot[static_cast<std::size_t>(s)]) ++humans;
      if (!m.seated[static_cast<std::size_t>(s)]) r.fail(seat + " plays but was never seated");
      if (rank != 0) r.fail(seat + " plays on with a rank");
      if (home == 4) r.fail(seat + " plays on with every pawn home");
    } else if (rank != 0) {
      ++ranked;
      // The rank indexes five entries, so it must already lie between 0 and 4.
      if (rank_taken[static_cast<std::size_t>(rank)])
        r.fail("rank " + std::to_string(rank) + " is given twice");
      rank_taken[static_cast<std::size_t>(rank)] = true;
      if (home != 4) r.fail(seat + " has a rank without every pawn home");
    } else if (in_yard != 4) {
      // A seat removed from the match, or never seated, has its pawns in its yard.
      r.fail(seat + " is out of the match with pawns on the board");
    }
  }
  // The setup screen seats 0 and 2, then 1, then 3.
  if (!m.seated[0] || !m.seated[2] || (m.seated[3] && !m.seated[1]))
    r.fail("no setup seats this table");
  // With two ranks given, winner_index must be 3.
  if (m.winner_index != ranked + 1) r.fail("the next rank does not follow the ranks given");
  if (m.reward_panel_showing && m.ad_left >= 4)
    r.fail("a rewarded roll is being picked with no reward used");
  // The 2D match goes on only while two seats play and one of them is human.
  if (playing < 2 || humans < 1) r.fail("the match is already over");
  if (!m.is_player_playing[static_cast<std::size_t>(m.turn)]) r.fail("the seat on turn is out");
}

void check_table(const saved_match_3d& m, first_fault& r) {
  const int n = m.Number_of_players;
  // Two players take seats 0 and 2, a third adds seat 1 and a fourth adds seat 3.
  const auto in_play = [n](int s) {
    return s == 0 || s == 2 || (s == 1 && n >= 3) || (s == 3 && n == 4);
  };
  for (int p = 0; p < 16; ++p) {
    const int step = m.player_position[static_cast<std::size_t>(p)];
    const bool ok =
        in_play(p / 4) ? step >= 0 && step <= board3d_layout::home_step : step == off_board_step;
    if (!ok) r.fail("pawn " + std::to_string(p) + " is at route step " + std::to_string(step));
  }
  if (!in_play(m.turn)) r.fail("the seat on turn is not in the match");
  for (int s = 0; s < 4; ++s) {
    bool all_home = true;
    for (int p = 4 * s; p < 4 * s + 4; ++p)
      all_home =
          all_home && m.player_position[static_cast<std::size_t>(p)] == board3d_layout::home_step;
    // One seat with all four pawns home ends the 3D match, where the 2D one plays on for the
    // remaining ranks.
    if (all_home) r.fail("the match is already won");
  }
}

}  // namespace

std::string rule_fault(const saved_match_2d& m) {
  first_fault r;
  check_rolls(m.match_rolls, r);
  if (r.ok()) check_table(m, r);
  return std::move(r).why();
}

// Between the two checks, forced sixes are compared with the sixes rolled.
std::string rule_fault(const saved_match_3d& m) {
  first_fault r;
  check_rolls(m.match_rolls, r);
  // The dice forces a six only as one of the seat's sixes.
  for (std::size_t s = 0; s < 4 && r.ok(); ++s)
    if (m.match_forced[s] > m.match_rolls[8 * s + 5])
      r.fail("seat " + std::to_string(s) + " has more forced sixes than sixes");
  if (r.ok()) check_table(m, r);
  return std::move(r).why();
}

}  // namespace ludo
