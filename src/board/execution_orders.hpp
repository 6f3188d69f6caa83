#pragma once

namespace ludo {

// The fixed frame order of the 2D match. Per-frame steps and start-ups run by ascending
// number, so each phase of a turn sees the flags raised by the phase before it in the same
// frame. The finishing check must run after movement: it clears the extra roll that a pawn
// reaching home raises in the same frame.
namespace match_order {
// The two match records clear their flags at start-up before anyone offers the dice.
inline constexpr int records = -100;
inline constexpr int dice = 10;
inline constexpr int selection = 20;
inline constexpr int movement = 30;
inline constexpr int finishing = 40;
inline constexpr int hand_over = 50;
// Board orientation, highlights, avatars, menus and the reward dice.
inline constexpr int presentation = 100;
}  // namespace match_order

}  // namespace ludo
