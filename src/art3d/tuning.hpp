#pragma once

// The numbers that set the 3D match's art on its board: how large a character and a die are
// made, the box a tap on a character hits, how its navigation agent walks it, how characters
// that share a square stand, and how often a waiting character is posed. They sit here,
// beside the models and clips they tune (assets/models), so that a change of size or pace is
// one edit. How fast a run cycle is made to move is the clip's own data (its stride in
// humanoid.clips, read by run_speed()); the clip is played at the pace the agent really
// moves, so the two never need to be kept equal by hand.
namespace ludo::art3d::tuning {

// A character on the board. Seen from the match camera high above the table, life-size
// characters would be hard to tell apart: at this size a character stands about 70 px tall
// on a 720 x 1280 screen, its body still within its square.
inline constexpr float character_scale = 2.9f;
// The box that covers a character's body, its tap target, in its root's local space: the
// body, not the weapons held out beside it, so that a tap beside a character reaches the one
// behind it.
inline constexpr float collider_width = 1.2f;
inline constexpr float collider_height = 2.8f;

// The navigation agent that walks a character, in world units: a walk of six squares (18
// units) takes about three seconds, and the agent is at full speed within half a unit, so a
// walk reads as a run from its first step.
inline constexpr float agent_speed = 6.0f;
inline constexpr float agent_acceleration = 40.0f;
// The agent's footprint and how near its destination counts as there; the arrival rule adds
// its own margin to the latter.
inline constexpr float agent_radius = 0.5f;
inline constexpr float agent_stopping_distance = 0.1f;

// While it waits, a character on the board breathes at this many new poses a second, in step
// with every other: a board where only they move is then drawn that often, and the breathing,
// seen small, still reads as smooth.
inline constexpr float board_idle_poses_per_second = 5.0f;

// Characters that share a square stand in a formation inside it, each shown at this share of
// its size, as the 2D board shrinks pawns that share a square...
inline constexpr float formation_share = 0.75f;
// ...at places this far from the square's centre, in world units: well inside the 3-unit
// square, so that every character still stands on it.
inline constexpr float formation_spread = 0.85f;

// The dice are made large for the same reason as the characters: at least 90 px on screen
// wherever they stand, the rolled face readable on top, and easy to tap.
inline constexpr float dice_scale = 2.6f;
// The far row's dice are farther from the camera, and made larger again to show as large.
inline constexpr float far_dice_scale = 3.8f;

}  // namespace ludo::art3d::tuning
