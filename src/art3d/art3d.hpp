#pragma once

#include <memory>
#include <string>

#include "platform/animator.hpp"
#include "platform/mesh.hpp"
#include "platform/navigation.hpp"
#include "platform/scene.hpp"

// The 3D match's art, built from the text descriptions in assets/models (compiled into the
// game) into object trees with mesh displays, and their animation controllers.
namespace ludo::art3d {

// One kind per seat, told apart by silhouette and colour.
enum class character_kind {
  arthur,        // seat 0: a knight with sword and shield, red
  chaos_knight,  // seat 1: a dark armoured warrior with a great weapon, green
  ekard,         // seat 2: a robed warrior-mage with a staff, yellow
  berserk,       // seat 3: a barbarian with two axes, blue
};
character_kind kind_of_seat(int seat);
// The model a kind is made from (assets/models/<name>.model).
const char* model_of(character_kind kind);

// A character stands on the origin of `root`, facing +z, about 2.6 units tall and within a
// 2 x 2 footprint. `root` gets a child "<root name>_model" that holds the parts the clips
// move; the animator may go on `root` or on that child, since the parts are found among the
// animator object's descendants.
platform::object& make_character(platform::scene& s, platform::object& root, character_kind kind);
// The controller of a character: states "idle" (entry), "walk", "attack", "killed", and
// "get_up" back to idle; boolean parameters "walk", "attack" and "killed".
std::shared_ptr<const platform::animator_controller> character_controller(character_kind kind);
// The same for a character on the board, seen small from the match camera: its breathing
// while it waits takes tuning::board_idle_poses_per_second new poses a second, in step with
// every other, so that a board where only they move is drawn that often.
std::shared_ptr<const platform::animator_controller> board_character_controller(
    character_kind kind);
// The speed, in the model's own units a second, at which the kind's "walk" clip keeps a foot
// on the ground where it is: the clip's stride over its length (assets/models). In the
// controllers the walk plays at the pace in the number parameter `run_pace_parameter` (1
// until set), which run_pace sets every frame from the speed the character really moves at.
float run_speed(character_kind kind);
inline constexpr const char* run_pace_parameter = "run_pace";

// The board: 15 x 15 squares of 3 units centred on the origin, its top at height 0, with
// the track, home columns, stars, yards with their spots, home triangles, a wooden frame
// and a table. Made as children of `root`.
void make_board(platform::scene& s, platform::object& root);
// The board's walkable surface (track, columns, yards), for the navigation mesh.
void register_walkable(platform::navigation_world& nav);

// A rounded die with pips, about 2 units wide, resting on its bottom face at the origin of
// `root`; its parts are children of `root`. The controller plays "roll" (a tumble, looping)
// while it is switched on and "rest" otherwise.
void make_die(platform::scene& s, platform::object& root, int seat);
// The roll state is the entry: the game switches the animator on to roll and off to stop.
// A parameter "rest" (false until set) sends it to "rest" and back.
std::shared_ptr<const platform::animator_controller> die_controller();
// Puts the die's body back on the ground over the root, wherever its roll was stopped, with
// `value` (1 to 6; anything else shows 1) on top. The body turns about its own middle, so the
// die stays on its base whatever it shows.
void settle_die(platform::object& root, int value = 1);
// The rotation (Euler degrees, for the die's body) that turns `value` (1 to 6) to the top.
glm::vec3 die_rotation_for(int value);

// A gem that marks a movable character; the mesh display is on `root` itself, off.
void make_marker(platform::scene& s, platform::object& root, int seat);

// A glowing disc under a seat's yard or die, to show whose turn it is (mesh on `root`).
void make_turn_glow(platform::scene& s, platform::object& root, int seat, float radius);

// The winner stage around `root` (placed at (100, 0, 0)): a podium and a backdrop, seen by
// a camera 10 units in front (at -z) and 8 units above.
void make_winner_stage(platform::scene& s, platform::object& root);
// A banner with a crown and "WINNER" lettering, seen from -z (mesh parts under `root`).
void make_winner_banner(platform::scene& s, platform::object& root);
// A sunburst behind the winner, in the x-y plane, to be spun about z.
void make_sunburst(platform::scene& s, platform::object& root);

// Sound clip names (WAVs made at build time from assets/sounds/*.sox).
inline constexpr const char* sound_running = "run3d";
inline constexpr const char* sound_attack = "attack3d";
inline constexpr const char* sound_last_step = "arrive3d";
inline constexpr const char* sound_firework = "firework3d";
inline constexpr const char* sound_dice = "dice3d";
inline constexpr const char* sound_click = "click3d";

}  // namespace ludo::art3d
