#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads_sdk/scripted_ad_sdk.hpp"
#include "board3d/Player_click_controller.hpp"
#include "board3d/dice_click.hpp"
#include "board3d/move.hpp"
#include "board3d/player_variables.hpp"
#include "board3d/ui_controller.hpp"
#include "board3d/winner_d.hpp"
#include "support/test_engine.hpp"

namespace board3d_test {

// Records the clips played, in order.
class sound_log : public platform::engine_observer {
 public:
  void on_sound(std::string_view clip) override { clips.emplace_back(clip); }
  int count(const std::string& clip) const;
  std::vector<std::string> clips;
};

// Scene "main" as the launcher leaves it: "players" stored (or absent), the ad services
// made before the match on the scripted SDK, and a stand-in "start" to go home to. Frames
// are 1/60 s. The SDK is declared first: it outlives the engine, whose services registered
// handlers with it.
class main_match {
 public:
  explicit main_match(std::optional<int> players = 2);
  ~main_match();

  platform::object& obj(const std::string& name) const;
  bool shown(const std::string& name) const { return obj(name).active_in_hierarchy(); }
  ludo::move& character(int pawn) const;
  // Puts pawn p at route step `step`, its character standing on that square (or on its yard
  // spot for step 0), as if it had walked there.
  void put(int pawn, int step);

  // Presses the pointer where the object's point `lift` units above its origin shows
  // through the main camera, and releases it in the next frame.
  // The default is about the middle of a character's body and of a die, where a finger aims.
  void tap_world(const std::string& name, float lift = 2.6f);
  // The same on a canvas control, at its centre.
  void tap_ui(const std::string& name) { t.tap(name); }

  // The die of the seat on turn takes a tap now.
  bool can_roll() const;
  // Waits until the seat on turn can roll, then rolls `value` with its tap: the six counter
  // is drawn afresh (and never forces this roll) so that the value is exactly the one asked.
  void roll(int value);
  // Steps until `done` holds; false if it never did within `max_frames`.
  bool run_until(const std::function<bool()>& done, int max_frames = 1200);

  ludo::scripted_ad_sdk sdk;
  ludo_test::test_engine t{1.0f / 60.0f};
  sound_log sounds;

  ludo::player_variables* pv = nullptr;
  ludo::dice_click* dc = nullptr;
  ludo::Player_click_controller* pcc = nullptr;
  ludo::winner_d* wd = nullptr;
  ludo::ui_controller* ui = nullptr;
};

}  // namespace board3d_test
