#pragma once

namespace ludo {

// The four scenes of the game, by the names the scene registry knows them under.
inline constexpr const char* scene_start = "start";
inline constexpr const char* scene_main_menu = "Main Menu";
inline constexpr const char* scene_ludo = "Ludo";
inline constexpr const char* scene_main = "main";

}  // namespace ludo
