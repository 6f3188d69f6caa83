// The objects of scene "main" that the rules, the automation and the player rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board3d/board_layout.hpp"
#include "board3d/main_fixture.hpp"
#include "board3d/rotation.hpp"
#include "platform/animator.hpp"
#include "platform/camera.hpp"
#include "platform/mesh.hpp"
#include "platform/navigation.hpp"
#include "platform/particles.hpp"
#include "platform/physics.hpp"

namespace {

using board3d_test::main_match;

void count_names(const platform::object& o, std::map<std::string, int>& counts) {
  ++counts[o.name()];
  for (const platform::object* c : o.children()) count_names(*c, counts);
}

// Each mesh with a coarse copy under `root`, and how many of them the renderer would draw with
// it through `cam`, and the fewest and most pixels a unit of them spans.
struct coarse_choice {
  int meshes = 0, far = 0;
  float least = 1e9f, most = 0.0f;
};
coarse_choice coarse_copies_under(const platform::object& root, const platform::camera& cam) {
  coarse_choice c;
  const int viewport_height = static_cast<int>(1280.0f * cam.viewport.w);
  const glm::vec3 eye = cam.game_object().world_position();
  const std::function<void(const platform::object&)> visit = [&](const platform::object& o) {
    for (const auto& component : o.components()) {
      const auto* d = dynamic_cast<const platform::mesh_display*>(component.get());
      if (!d || !d->mesh || !d->mesh->coarse_copy) continue;
      const glm::mat4 world = o.world_matrix();
      ++c.meshes;
      c.far += platform::draws_coarse_copy(*d->mesh, world, eye, cam.projection_matrix(),
                                           viewport_height);
      const float p =
          platform::pixels_per_unit(world, (d->mesh->bounds_min + d->mesh->bounds_max) * 0.5f, eye,
                                    cam.projection_matrix(), viewport_height);
      c.least = std::min(c.least, p);
      c.most = std::max(c.most, p);
    }
    for (const platform::object* child : o.children()) visit(*child);
  };
  visit(root);
  return c;
}

TEST(main_scene, has_every_named_object_once) {
  main_match m(4);
  std::map<std::string, int> counts;
  for (const platform::object* r : m.t.eng.current_scene().roots()) count_names(*r, counts);
  std::vector<std::string> names = {
      "main_camera",      "board3d",           "winner_object",    "firework_object",
      "menu_open_button", "menu_close_button", "home_back_button", "restart_back_button",
      "cancel_button",    "menu_image",        "menu_text_image",  "home_button",
      "restart_button",   "please_wait",       "loading_screen",   "loading_slider"};
  for (int i = 0; i < 16; ++i) {
    names.push_back(ludo::board3d_layout::character_name(i));
    names.push_back("marker" + std::to_string(i));
  }
  for (int i = 1; i <= 4; ++i) {
    names.push_back("dice" + std::to_string(i));
    names.push_back("dice_face" + std::to_string(i));
    names.push_back("winner_character" + std::to_string(i - 1));
  }
  for (const auto& n : names) EXPECT_EQ(counts[n], 1) << n;
}

TEST(main_scene, the_camera_shows_the_whole_board_and_every_die_under_the_banner) {
  main_match m(4);
  m.t.step();
  const platform::camera* cam = platform::camera::main_camera(m.t.eng);
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(&cam->game_object(), &m.obj("main_camera"));
  EXPECT_FLOAT_EQ(cam->viewport.w, 1180.0f / 1280.0f);
  const auto inside = [&](glm::vec3 p) {
    const auto at = cam->project_to_canvas(p);
    return at && at->x > 0 && at->x < 720 && at->y > 0 && at->y < 1180;
  };
  for (float x : {-22.5f, 22.5f})
    for (float z : {-22.5f, 22.5f}) EXPECT_TRUE(inside({x, 0, z})) << x << " " << z;
  // Edge to edge: the board's near edge spans nearly the whole width of the screen.
  EXPECT_LT(cam->project_to_canvas({-22.5f, 0, -22.5f})->x, 30.0f);
  EXPECT_GT(cam->project_to_canvas({22.5f, 0, -22.5f})->x, 690.0f);
  for (int seat = 0; seat < 4; ++seat) {
    const glm::vec3 die = m.obj("dice" + std::to_string(seat + 1)).world_position();
    // The die's box, every corner on screen, at least 90 px each way, and clear of the
    // caption and the menu button at the top (below canvas y 1050).
    const float half = m.obj("dice" + std::to_string(seat + 1)).local_scale.x;
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (float x : {-half, half})
      for (float y : {0.0f, 2.0f * half})
        for (float z : {-half, half}) {
          const glm::vec3 corner = die + glm::vec3(x, y, z);
          ASSERT_TRUE(inside(corner)) << seat;
          lo = glm::min(lo, *cam->project_to_canvas(corner));
          hi = glm::max(hi, *cam->project_to_canvas(corner));
        }
    EXPECT_GE(hi.x - lo.x, 90.0f) << seat;
    EXPECT_GE(hi.y - lo.y, 90.0f) << seat;
    EXPECT_LT(hi.y, 1050.0f) << seat;
    // On the table, off the board.
    EXPECT_GT(std::abs(die.z), 22.5f) << seat;
  }
  // Seat 0's yard shows at the bottom left, seat 2's at the top right.
  const auto yard0 = cam->project_to_canvas({-10.7f, 0, -10.7f});
  const auto yard2 = cam->project_to_canvas({10.7f, 0, 10.7f});
  ASSERT_TRUE(yard0 && yard2);
  EXPECT_LT(yard0->x, 360.0f);
  EXPECT_LT(yard0->y, yard2->y);
  EXPECT_GT(yard2->x, 360.0f);
}

// From the match camera a waiting character stands tall enough to tell at a glance, and the
// front row of a yard leaves the upper body of the row behind it in view, so that a tap
// there picks the character under the finger.
TEST(main_scene, yard_characters_stand_tall_and_clear_of_one_another) {
  main_match m(4);
  m.t.step();
  const platform::camera* cam = platform::camera::main_camera(m.t.eng);
  ASSERT_NE(cam, nullptr);
  // As when every character may move; the match would switch them off again in its next frame.
  for (int p = 0; p < 16; ++p)
    m.obj(ludo::board3d_layout::character_name(p)).get<platform::box_collider>()->enabled = true;
  for (int p = 0; p < 16; ++p) {
    platform::object& c = m.obj(ludo::board3d_layout::character_name(p));
    const platform::box_collider& box = *c.get<platform::box_collider>();
    const float height = box.size.y * c.local_scale.y;
    const auto feet = cam->project_to_canvas(c.world_position());
    const auto head = cam->project_to_canvas(c.world_position() + glm::vec3(0, height, 0));
    ASSERT_TRUE(feet && head) << p;
    EXPECT_GE(head->y - feet->y, 45.0f) << p;
    const auto chest = cam->project_to_canvas(c.world_position() + glm::vec3(0, 0.75f * height, 0));
    const auto hit = platform::raycast_from_main_camera(m.t.eng, *chest);
    ASSERT_TRUE(hit) << p;
    EXPECT_EQ(hit->hit, &c) << p << " is covered by " << hit->hit->name();
  }
}

TEST(main_scene, characters_stand_on_their_yard_spots_ready_to_walk) {
  main_match m(4);
  for (int p = 0; p < 16; ++p) {
    platform::object& c = m.obj(ludo::board3d_layout::character_name(p));
    const auto& spot = ludo::board3d_layout::yard_spots[p];
    EXPECT_EQ(c.world_position(), glm::vec3(spot.x, 0, spot.z)) << p;
    EXPECT_FLOAT_EQ(c.local_rotation.y, spot.facing) << p;
    ASSERT_NE(c.get<ludo::move>(), nullptr) << p;
    EXPECT_EQ(c.get<ludo::move>()->player_number, p);
    ASSERT_NE(c.get<platform::nav_agent>(), nullptr) << p;
    EXPECT_FALSE(c.get<platform::nav_agent>()->is_enabled()) << p;
    ASSERT_NE(c.get<platform::box_collider>(), nullptr) << p;
    EXPECT_FALSE(c.get<platform::box_collider>()->enabled) << p;
    // Seat 3's animator is on the model, where Berserk_movement drives it.
    EXPECT_EQ(c.get<platform::animator>() != nullptr, p < 12) << p;
    platform::object& marker = m.obj("marker" + std::to_string(p));
    EXPECT_EQ(marker.parent(), &c) << p;
    ASSERT_NE(marker.get<ludo::rotation>(), nullptr);
    EXPECT_EQ(marker.get<ludo::rotation>()->a, p);
  }
}

TEST(main_scene, the_turn_is_shown_by_a_glow_and_a_caption) {
  main_match m(1);
  m.t.step();
  const auto caption = [&] { return m.obj("turn_caption").get<platform::text_label>()->text; };
  EXPECT_EQ(caption(), "Your turn");
  EXPECT_TRUE(m.shown("yard_glow0"));
  EXPECT_TRUE(m.shown("dice_glow0"));
  EXPECT_FALSE(m.shown("yard_glow2"));
  m.roll(2);
  ASSERT_TRUE(m.run_until([&] { return m.pv->turn == 2; }));
  m.t.step();
  EXPECT_EQ(caption(), "Bot's turn");
  EXPECT_FALSE(m.shown("yard_glow0"));
  EXPECT_TRUE(m.shown("yard_glow2"));

  main_match four(4);
  four.pv->turn = 3;
  four.t.step();
  EXPECT_EQ(four.obj("turn_caption").get<platform::text_label>()->text, "Blue's turn");
}

TEST(main_scene, a_marker_spins_over_a_character_that_may_move) {
  main_match m(2);
  m.t.step(10);
  m.roll(6);
  ASSERT_TRUE(m.run_until([&] { return m.pv->dice_clicked == 1; }));
  m.t.step(2);
  platform::object& marker = m.obj("marker1");
  const glm::vec3 before = marker.local_rotation;
  m.t.step();
  EXPECT_TRUE(marker.get<platform::mesh_display>()->enabled);
  EXPECT_EQ(marker.local_rotation - before, glm::vec3(5.0f));
  EXPECT_FALSE(m.obj("marker8").get<platform::mesh_display>()->enabled);
  m.tap_world("arthur2");
  m.t.step(2);
  EXPECT_FALSE(marker.get<platform::mesh_display>()->enabled);
}

TEST(main_scene, a_capture_eases_the_camera_in_and_back_before_the_victim_goes_home) {
  main_match m(2);
  m.t.step(10);
  m.put(0, 10);
  m.put(8, 39);  // cube 13, three squares ahead of pawn 0
  platform::object& cam = m.obj("main_camera");
  const glm::vec3 home = cam.local_position;
  m.roll(3);
  ASSERT_TRUE(m.run_until([&] { return m.pv->killed; }));
  EXPECT_TRUE(m.shown("capture_caption"));
  // Halfway through the strike and fall the camera stands closer to the two characters.
  m.t.run_for(0.7f);
  // Close enough there that both are drawn whole.
  for (const char* name : {"Ekard1", "arthur1"}) {
    const coarse_choice c =
        coarse_copies_under(m.obj(name), *platform::camera::main_camera(m.t.eng));
    EXPECT_EQ(c.far, 0) << name << ": " << c.least << " to " << c.most << " pixels a unit";
  }
  const glm::vec3 victim = m.obj("Ekard1").world_position();
  EXPECT_LT(glm::distance(cam.local_position, victim), glm::distance(home, victim) - 5.0f);
  // Back where it was, and the caption gone, while the victim still waits to be put back.
  m.t.run_for(1.0f);
  EXPECT_EQ(cam.local_position, home);
  EXPECT_FALSE(m.shown("capture_caption"));
  EXPECT_EQ(m.pv->reset_position, 8);
  ASSERT_TRUE(m.run_until([&] { return m.pv->reset_position == 20; }));
  // A puff where the victim lay and one on its yard spot.
  m.t.step();
  const auto* left = m.obj("capture_puff_left").get<platform::particle_emitter>();
  const auto* back = m.obj("capture_puff_back").get<platform::particle_emitter>();
  const auto& spot = ludo::board3d_layout::yard_spots[8];
  EXPECT_LT(glm::distance(back->game_object().world_position(), glm::vec3(spot.x, 0.6f, spot.z)),
            0.1f);
  EXPECT_LT(glm::distance(left->game_object().world_position(),
                          ludo::board3d_layout::cube_position(13) + glm::vec3(0, 0.6f, 0)),
            0.6f);
  EXPECT_FALSE(left->particles().empty());
  EXPECT_FALSE(back->particles().empty());
}

TEST(main_scene, characters_across_the_board_are_drawn_coarse_and_close_by_whole) {
  main_match m(4);
  m.t.step();
  const platform::camera& cam = *platform::camera::main_camera(m.t.eng);
  // From the match camera: every part of every character with its coarse copy, on its yard
  // spot and on the squares nearest the camera (cubes 50 to 52) or across the board (46).
  m.put(0, 51);
  m.put(1, 50);
  m.put(12, 13);
  m.put(9, 20);
  for (int pawn = 0; pawn < 16; ++pawn) {
    const coarse_choice c =
        coarse_copies_under(m.obj(ludo::board3d_layout::character_name(pawn)), cam);
    EXPECT_GT(c.meshes, 5) << pawn;
    EXPECT_EQ(c.far, c.meshes) << pawn << ": " << c.least << " to " << c.most << " pixels a unit";
  }
  // The dice have no coarse copy: they are made large enough to show their pips anywhere.
  for (int die = 1; die <= 4; ++die)
    EXPECT_EQ(coarse_copies_under(m.obj("dice" + std::to_string(die)), cam).meshes, 0) << die;
  // The winner stage, as the winner presentation shows it: the camera at (100, 8, -10)
  // looking along +z over the whole screen, the winner's display character at (100, 0, 0).
  platform::object& cam_obj = m.obj("main_camera");
  cam_obj.local_position = {100, 8, -10};
  cam_obj.local_rotation = glm::vec3(0.0f);
  cam_obj.get<platform::camera>()->viewport = {0, 0, 1, 1};
  for (int seat = 0; seat < 4; ++seat) {
    platform::object& shown = m.obj("winner_character" + std::to_string(seat));
    shown.local_position = {100, 0, 0};
    const coarse_choice c = coarse_copies_under(shown, cam);
    EXPECT_GT(c.meshes, 5) << seat;
    EXPECT_EQ(c.far, 0) << seat << ": " << c.least << " to " << c.most << " pixels a unit";
  }
}

}  // namespace
