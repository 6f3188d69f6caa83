/*
 * Builds a running match scene on a test engine and gives tests the means to arrange pawns, tap
 * objects and advance frames. The constructor starts the scene first and then looks up the
 * components that the helpers read and write. A roll joins most of the helpers: it steps frames
 * until the seat on turn may roll, queues the random draws, then taps the die through the camera.
 */
#include "board3d/main_fixture.hpp"

#include <algorithm>

#include "ads/ad_services.hpp"
#include "ads/interstitial_ad.hpp"
#include "board3d/Player_movement.hpp"
#include "board3d/board_layout.hpp"
#include "platform/camera.hpp"
#include "scenes/main_scene.hpp"

namespace board3d_test {

int sound_log::count(const std::string& clip) const {
  return static_cast<int>(std::count(clips.begin(), clips.end(), clip));
}

main_match::main_match(std::optional<int> players) {
  // The SDK goes in before the scene starts, because the ad services are made while the scene is
  // being built.
  t.eng.set_ads(sdk);
  t.eng.add_observer(&sounds);
  if (players) t.settings.set_int("players", *players);
  t.eng.register_scene("start", [](platform::scene& s) { s.create("launcher"); });
  t.start_scene("main", [](platform::scene& s) {
    ludo::add_ad_services(s);
    ludo::build_main_scene(s);
  });
  // Every leave may show an ad here; the pacing of ads has tests of its own.
  ludo::interstitial_ad::singleton->pacing = ludo::interstitial_ad::no_pacing;
  pv = t.eng.find<ludo::player_variables>();
  dc = t.eng.find<ludo::dice_click>();
  pcc = t.eng.find<ludo::Player_click_controller>();
  wd = t.eng.find<ludo::winner_d>();
  ui = t.eng.find<ludo::ui_controller>();
  EXPECT_TRUE(pv && dc && pcc && wd && ui);
}

// The log is declared after the engine and so is destroyed before it; without this the engine
// would keep a dangling observer.
main_match::~main_match() { t.eng.remove_observer(&sounds); }

platform::object& main_match::obj(const std::string& name) const {
  platform::object* o = t.eng.find_object(name);
  EXPECT_NE(o, nullptr) << name;
  return *o;
}

ludo::move& main_match::character(int pawn) const {
  return *obj(ludo::board3d_layout::character_name(pawn)).get<ludo::move>();
}

void main_match::put(int pawn, int step) {
  pv->player_position[static_cast<std::size_t>(pawn)] = step;
  platform::object& o = obj(ludo::board3d_layout::character_name(pawn));
  // Four pawns to a seat: pawn 8 belongs to seat 2, whose step 39 is cube 13.
  const int cube = ludo::Player_movement::get_cube_number(pawn / 4, step);
  if (cube == 0) {
    const auto& spot = ludo::board3d_layout::yard_spots[static_cast<std::size_t>(pawn)];
    o.set_world_position({spot.x, 0.0f, spot.z});
  } else {
    o.set_world_position(ludo::board3d_layout::cube_position(cube));
  }
}

void main_match::tap_world(const std::string& name, float lift) {
  const platform::camera* cam = platform::camera::main_camera(t.eng);
  ASSERT_NE(cam, nullptr);
  const auto at = cam->project_to_canvas(obj(name).world_position() + glm::vec3(0, lift, 0));
  ASSERT_TRUE(at.has_value()) << name << " is behind the camera";
  t.eng.inject_pointer(*at, true);
  t.eng.inject_pointer(*at, false);
  t.step(2);
}

bool main_match::can_roll() const {
  return pv->dice_clicked == 0 && pv->movestracer == 0 && !dc->clicked_on_dice &&
         pv->change_turn == 0 &&
         obj(ludo::board3d_layout::dice_name(pv->turn)).active_in_hierarchy();
}

void main_match::roll(int value) {
  ASSERT_TRUE(run_until([this] { return can_roll(); })) << "seat " << pv->turn << " never rolls";
  dc->checking_dice_number[static_cast<std::size_t>(pv->turn)] = 0;
  // Draws are taken in queue order: the 6 refills the counter zeroed above, leaving the asked
  // value for the die.
  t.random.queue(6);
  t.random.queue(value);
  tap_world(ludo::board3d_layout::dice_name(pv->turn));
  ASSERT_TRUE(dc->clicked_on_dice) << "the tap on the die of seat " << pv->turn << " missed";
}

bool main_match::run_until(const std::function<bool()>& done, int max_frames) {
  for (int i = 0; i < max_frames; ++i) {
    if (done()) return true;
    t.step();
  }
  // Checks once more, since the last step may have fulfilled the condition.
  return done();
}

}  // namespace board3d_test
