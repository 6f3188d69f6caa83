// The camera's close-up on a capture leaves the player what they need: the die they roll next
// in view and under nothing else that would take the tap, and the dice's 2D faces on screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board3d/Player_movement.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/main_fixture.hpp"
#include "platform/camera.hpp"
#include "platform/physics.hpp"
#include "scenes/main_scene.hpp"

namespace {

using board3d_test::main_match;
namespace layout = ludo::board3d_layout;
namespace main_layout = ludo::main_layout;

bool in_view(const platform::camera& cam, glm::vec3 p) {
  const glm::vec4 view = cam.viewport_canvas();
  const auto at = cam.project_to_canvas(p);
  return at && at->x >= view.x && at->x <= view.x + view.z && at->y >= view.y &&
         at->y <= view.y + view.w;
}

// Why seat `seat`'s die cannot be tapped whole through the camera as it stands, or "".
std::string die_trouble(main_match& m, int seat) {
  const platform::object& die = m.obj(layout::dice_name(seat));
  const platform::camera& cam = *platform::camera::main_camera(m.t.eng);
  const auto* box = die.get<platform::box_collider>();
  // The centre of the die's tap box and its eight corners: all of it in view, and no control
  // of the canvas over any of it.
  std::vector<glm::vec3> points{box->center};
  for (float x : {-0.5f, 0.5f})
    for (float y : {-0.5f, 0.5f})
      for (float z : {-0.5f, 0.5f}) points.push_back(box->center + box->size * glm::vec3(x, y, z));
  for (const glm::vec3& local : points) {
    const auto at = cam.project_to_canvas(glm::vec3(die.world_matrix() * glm::vec4(local, 1.0f)));
    std::ostringstream where;
    if (at) where << " at " << at->x << ", " << at->y;
    if (!at || !in_view(cam, glm::vec3(die.world_matrix() * glm::vec4(local, 1.0f))))
      return "out of view" + where.str();
    if (const platform::object* over = m.t.eng.hit_test(*at))
      return "under " + std::string(over->name()) + where.str();
  }
  if (!platform::reachable_tap_point(m.t.eng, die)) return "no tap reaches it";
  return "";
}

// Why seat `seat`'s face, as placed through the camera as it stands, is not wholly on
// screen (under the banner strip) and clear of the controls, or "".
std::string face_trouble(main_match& m, int seat, const std::vector<glm::vec4>& controls) {
  const platform::camera& cam = *platform::camera::main_camera(m.t.eng);
  const glm::vec4 view = cam.viewport_canvas();
  const glm::vec2 at = main_layout::face_spot(cam, seat, controls);
  const float half = main_layout::face_size * 0.5f;
  std::ostringstream s;
  s << "seat " << seat << "'s face at " << at.x << ", " << at.y;
  if (at.x - half < view.x || at.x + half > view.x + view.z || at.y - half < view.y ||
      at.y + half > view.y + view.w)
    return s.str();
  for (const glm::vec4& c : controls)
    if (at.x + half >= c.x && at.x - half <= c.x + c.z && at.y + half >= c.y &&
        at.y - half <= c.y + c.w)
      return s.str() + " under a control";
  return "";
}

// Every seat capturing on every square of the main track where a capture can happen (the
// attacker a square short of its victim as it strikes), at points all along the way in to the
// close-up's deepest: the seat's die, which it rolls again after the capture, stays whole in
// view and clear of the menu button, and every die's face stays on screen, clear of it too. And it
// is still a close-up: at its deepest the camera is nearer the victim, with both characters in
// view.
TEST(capture_close_up, keeps_the_die_to_roll_and_every_face_in_view) {
  main_match m(4);
  m.t.step(10);
  platform::object& cam = m.obj("main_camera");
  const glm::vec3 home = cam.local_position;
  const std::vector<glm::vec4> controls = m.t.eng.pointer_target_rects();
  int cases = 0;
  std::vector<std::string> die_faults, face_faults, lost_pairs;
  for (int seat = 0; seat < 4; ++seat) {
    // Only the die of the seat on turn shows; the match is not stepped while it does.
    for (int s = 0; s < 4; ++s) m.obj(layout::dice_name(s)).set_active(s == seat);
    const platform::object& die = m.obj(layout::dice_name(seat));
    for (int step = 2; step <= 51; ++step) {
      const int cube = ludo::Player_movement::get_cube_number(seat, step);
      if (layout::is_safe_cube(cube)) continue;
      const glm::vec3 victim = layout::cube_position(cube);
      const glm::vec3 attacker =
          layout::cube_position(ludo::Player_movement::get_cube_number(seat, step - 1));
      const glm::vec3 close_in = main_layout::capture_close_in(m.t.eng, cam, attacker, victim, die);
      ++cases;
      std::string die_fault, face_fault;
      for (int point = 1; point <= 24; ++point) {
        cam.local_position = home + close_in * (static_cast<float>(point) / 24.0f);
        std::ostringstream where;
        where << "seat " << seat << " onto cube " << cube << ", " << point << "/24 in: ";
        if (const std::string t = die_trouble(m, seat); die_fault.empty() && !t.empty())
          die_fault = where.str() + t;
        for (int s = 0; s < 4; ++s)
          if (const std::string t = face_trouble(m, s, controls); face_fault.empty() && !t.empty())
            face_fault = where.str() + t;
      }
      const platform::camera& deepest = *platform::camera::main_camera(m.t.eng);
      if (!in_view(deepest, attacker) || !in_view(deepest, victim) ||
          glm::distance(cam.local_position, victim) > glm::distance(home, victim) - 5.0f)
        lost_pairs.push_back("seat " + std::to_string(seat) + " onto cube " + std::to_string(cube));
      if (!die_fault.empty()) die_faults.push_back(die_fault);
      if (!face_fault.empty()) face_faults.push_back(face_fault);
      cam.local_position = home;
    }
  }
  EXPECT_GT(cases, 4 * 40);
  const auto listed = [](const std::vector<std::string>& lines) {
    std::ostringstream all;
    for (const std::string& l : lines) all << "\n  " << l;
    return all.str();
  };
  EXPECT_TRUE(die_faults.empty()) << die_faults.size() << " of " << cases
                                  << " captures:" << listed(die_faults);
  EXPECT_TRUE(face_faults.empty())
      << face_faults.size() << " of " << cases << " captures:" << listed(face_faults);
  EXPECT_TRUE(lost_pairs.empty()) << lost_pairs.size() << " of " << cases
                                  << " captures:" << listed(lost_pairs);
}

}  // namespace
