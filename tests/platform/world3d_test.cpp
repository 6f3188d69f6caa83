#include <gtest/gtest.h>

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/animator.hpp"
#include "platform/camera.hpp"
#include "platform/mesh.hpp"
#include "platform/particles.hpp"
#include "platform/physics.hpp"
#include "platform/sdl/letterbox.hpp"
#include "support/test_engine.hpp"

namespace {

using platform::camera;
using platform::object;
using platform::scene;

constexpr float match_viewport_height = 1180.0f / 1280.0f;

// The match camera's pose: above seat 0's side, tilted down towards the board's centre.
void place_match_camera(object& o) {
  o.local_position = {0.0f, 40.0f, -30.0f};
  o.local_rotation = {53.13f, 0.0f, 0.0f};
}

float distance_to_ray(const platform::ray& r, const glm::vec3& p) {
  const glm::vec3 d = p - r.origin;
  return glm::length(d - r.direction * glm::dot(d, r.direction));
}

// Builds one scene from a lambda and keeps the objects it names at hand.
struct world_fixture : ::testing::Test {
  void build(std::function<void(scene&)> builder) { t.start_scene("world", std::move(builder)); }
  object& find(const std::string& name) {
    object* o = t.eng.find_object(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  ludo_test::test_engine t{0.05f};
};

// --- camera ---------------------------------------------------------------------------

TEST_F(world_fixture, projected_points_and_rays_through_them_agree) {
  camera* cam = nullptr;
  build([&](scene& s) {
    object& o = s.create("camera");
    place_match_camera(o);
    cam = &o.add<camera>();
  });
  const glm::vec4 viewports[] = {
      {0, 0, 1, 1}, {0, 0, 1, match_viewport_height}, {0.25f, 0.1f, 0.5f, 0.4f}};
  const glm::vec3 points[] = {{0, 0, 0}, {-10, 0, -10}, {10, 0, 10}, {5, 2, -5}, {-8, 0.5f, 9}};
  for (const glm::vec4& v : viewports) {
    cam->viewport = v;
    const glm::vec4 area = cam->viewport_canvas();
    for (const glm::vec3& p : points) {
      SCOPED_TRACE(testing::Message() << "viewport " << v.y << "+" << v.w << " point " << p.x << ","
                                      << p.y << "," << p.z);
      const auto c = cam->project_to_canvas(p);
      ASSERT_TRUE(c.has_value());
      EXPECT_GE(c->x, area.x);
      EXPECT_LE(c->x, area.x + area.z);
      EXPECT_GE(c->y, area.y);
      EXPECT_LE(c->y, area.y + area.w);
      const auto r = cam->ray_through_canvas(*c);
      ASSERT_TRUE(r.has_value());
      EXPECT_NEAR(glm::length(r->direction), 1.0f, 1e-5f);
      EXPECT_LT(distance_to_ray(*r, p), 1e-3f);
      EXPECT_GT(glm::dot(p - r->origin, r->direction), 0.0f);
    }
  }
}

TEST_F(world_fixture, a_letterboxed_window_point_goes_through_the_canvas) {
  camera* cam = nullptr;
  build([&](scene& s) {
    object& o = s.create("camera");
    place_match_camera(o);
    cam = &o.add<camera>();
    cam->viewport = {0, 0, 1, match_viewport_height};
  });
  // A wide window: the canvas sits in its middle with 180 pixels of bar on either side.
  const auto box = platform::letterbox::fit({1080, 1280});
  ASSERT_FLOAT_EQ(box.offset.x, 180.0f);
  for (const glm::vec3& p : {glm::vec3(0, 0, 0), glm::vec3(-9, 0, 6), glm::vec3(7, 1, -4)}) {
    const auto c = cam->project_to_canvas(p);
    ASSERT_TRUE(c.has_value());
    const glm::vec2 window = box.canvas_to_window(*c);
    EXPECT_GT(window.x, 180.0f);
    EXPECT_LT(window.x, 900.0f);
    const auto r = cam->ray_through_canvas(box.window_to_canvas(window));
    ASSERT_TRUE(r.has_value());
    EXPECT_LT(distance_to_ray(*r, p), 1e-3f);
  }
  // The viewport's centre, half the banner's height below the window's middle, looks straight
  // ahead; the bars beside the canvas are outside every viewport.
  const auto middle = cam->ray_through_canvas(box.window_to_canvas({540, 640 + 50}));
  ASSERT_TRUE(middle.has_value());
  const glm::vec3 forward = glm::normalize(glm::vec3(0, -40, 30));
  EXPECT_NEAR(glm::dot(middle->direction, forward), 1.0f, 1e-4f);
  EXPECT_FALSE(cam->ray_through_canvas(box.window_to_canvas({100, 640})).has_value());
}

TEST_F(world_fixture, projection_matches_the_field_of_view_and_the_viewport_shape) {
  camera* cam = nullptr;
  build([&](scene& s) { cam = &s.create("camera").add<camera>(); });
  cam->field_of_view = 90.0f;
  struct projection_case {
    glm::vec4 viewport;
    glm::vec3 world;
    glm::vec2 canvas;
  } cases[] = {
      // Straight ahead is the viewport's centre.
      {{0, 0, 1, 1}, {0, 0, 7}, {360, 640}},
      {{0, 0, 1, match_viewport_height}, {0, 0, 7}, {360, 590}},
      // 45 degrees up meets the top edge at a field of view of 90 degrees.
      {{0, 0, 1, 1}, {0, 2, 2}, {360, 1280}},
      {{0, 0, 1, match_viewport_height}, {0, -3, 3}, {360, 0}},
      // Sideways the edge lies at the aspect ratio of the viewport in canvas units.
      {{0, 0, 1, 1}, {720.0f / 1280.0f, 0, 1}, {720, 640}},
      {{0, 0, 1, match_viewport_height}, {-720.0f / 1180.0f, 0, 1}, {0, 590}},
      {{0.5f, 0.5f, 0.5f, 0.25f}, {2 * 360.0f / 320.0f, 0, 2}, {720, 800}},
  };
  for (const auto& c : cases) {
    cam->viewport = c.viewport;
    const auto p = cam->project_to_canvas(c.world);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, c.canvas.x, 1e-2f) << c.world.x << "," << c.world.y << "," << c.world.z;
    EXPECT_NEAR(p->y, c.canvas.y, 1e-2f) << c.world.x << "," << c.world.y << "," << c.world.z;
  }
}

TEST_F(world_fixture, positive_x_shows_on_the_right_and_the_far_side_higher_up) {
  camera* cam = nullptr;
  build([&](scene& s) {
    object& o = s.create("camera");
    place_match_camera(o);
    // The camera's scale must not change what it sees.
    o.local_scale = {3, 3, 3};
    cam = &o.add<camera>();
  });
  const auto left = cam->project_to_canvas({-10, 0, 0});
  const auto right = cam->project_to_canvas({10, 0, 0});
  const auto near_edge = cam->project_to_canvas({0, 0, -10});
  const auto far_edge = cam->project_to_canvas({0, 0, 10});
  const auto centre = cam->project_to_canvas({0, 0, 0});
  ASSERT_TRUE(left && right && near_edge && far_edge && centre);
  EXPECT_LT(left->x, 360.0f);
  EXPECT_GT(right->x, 360.0f);
  EXPECT_NEAR(left->x + right->x, 720.0f, 1e-2f);
  EXPECT_GT(far_edge->y, near_edge->y);
  // The camera looks at the board's centre.
  EXPECT_NEAR(centre->x, 360.0f, 1e-2f);
  EXPECT_NEAR(centre->y, 640.0f, 0.5f);
}

TEST_F(world_fixture, nothing_outside_the_viewport_or_behind_the_camera) {
  camera* cam = nullptr;
  build([&](scene& s) {
    cam = &s.create("camera").add<camera>();
    cam->viewport = {0, 0, 1, match_viewport_height};
  });
  for (const glm::vec2 p : {glm::vec2(360, 1181), glm::vec2(360, 1279), glm::vec2(-1, 500),
                            glm::vec2(721, 500), glm::vec2(360, -0.5f)})
    EXPECT_FALSE(cam->ray_through_canvas(p).has_value()) << p.x << "," << p.y;
  EXPECT_TRUE(cam->ray_through_canvas({360, 1179}).has_value());
  EXPECT_FALSE(cam->project_to_canvas({0, 0, -5}).has_value());
  EXPECT_FALSE(cam->project_to_canvas({3, 1, 0}).has_value());
}

TEST_F(world_fixture, the_main_camera_is_the_first_usable_one) {
  build([](scene& s) {
    s.create("off").add<camera>().enabled = false;
    s.create("minimap").add<camera>().main = false;
    object& hidden_parent = s.create("rig");
    hidden_parent.set_active(false);
    s.create("hidden", &hidden_parent).add<camera>();
    s.create("match").add<camera>();
    s.create("spare").add<camera>();
  });
  const auto main_name = [&] {
    camera* c = camera::main_camera(t.eng);
    return c ? c->game_object().name() : std::string("none");
  };
  EXPECT_EQ(main_name(), "match");
  find("rig").set_active(true);
  EXPECT_EQ(main_name(), "hidden");
  find("hidden").get<camera>()->enabled = false;
  find("match").set_active(false);
  EXPECT_EQ(main_name(), "spare");
  find("spare").get<camera>()->main = false;
  EXPECT_EQ(main_name(), "none");
}

// --- ray casts ------------------------------------------------------------------------

struct raycast_fixture : world_fixture {
  void SetUp() override {
    build([](scene& s) {
      // Unit boxes along the camera's line of sight; each one nearer than the next.
      const auto box = [&](const char* name, float z) -> object& {
        object& o = s.create(name);
        o.local_position = {0, 0, z};
        o.add<platform::box_collider>();
        return o;
      };
      box("switched_off", 5).get<platform::box_collider>()->enabled = false;
      box("hidden", 8).set_active(false);
      box("near", 12);
      box("far", 20);
      object& cam = s.create("camera");
      cam.local_position = {0, 0, -10};
      cam.add<camera>();
    });
  }
  std::optional<platform::ray_hit> cast_forward(glm::vec3 from = {0, 0, 0}) {
    return t.eng.current_scene().service<platform::collision_world>().raycast({from, {0, 0, 1}});
  }
  std::string hit_name(glm::vec3 from = {0, 0, 0}) {
    const auto h = cast_forward(from);
    return h ? h->hit->name() : std::string("nothing");
  }
};

TEST_F(raycast_fixture, hits_the_nearest_box_that_is_switched_on_and_shown) {
  const auto h = cast_forward();
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->hit->name(), "near");
  EXPECT_NEAR(h->distance, 11.5f, 1e-2f);
  EXPECT_NEAR(h->point.z, 11.5f, 1e-2f);

  find("hidden").set_active(true);
  EXPECT_EQ(hit_name(), "hidden");
  find("switched_off").get<platform::box_collider>()->enabled = true;
  EXPECT_EQ(hit_name(), "switched_off");
  find("switched_off").get<platform::box_collider>()->enabled = false;
  find("hidden").set_active(false);
  EXPECT_EQ(hit_name(), "near");

  // The collider follows its object.
  find("near").local_position = {3, 0, 12};
  EXPECT_EQ(hit_name(), "far");
  EXPECT_EQ(hit_name({3, 0, 0}), "near");
  // A destroyed object is gone from the world.
  t.eng.destroy(find("far"));
  t.step();
  EXPECT_EQ(hit_name(), "nothing");
}

// A handle kept past its collider names a slot that a later collider has taken: the world
// sees that the generation has moved on and refuses it, leaving the new collider alone.
TEST_F(raycast_fixture, a_stale_collider_handle_is_refused_and_the_slot_new_collider_kept) {
  auto& world = t.eng.current_scene().service<platform::collision_world>();
  const platform::collider_id old = find("far").get<platform::box_collider>()->id();
  ASSERT_TRUE(world.valid(old));
  t.eng.destroy(find("far"));
  t.step();
  EXPECT_FALSE(world.valid(old));

  object& again = t.eng.current_scene().create("again");
  again.local_position = {0, 0, 20};
  auto& box = again.add<platform::box_collider>();
  ASSERT_EQ(box.id().slot, old.slot) << "the freed slot is used again";
  EXPECT_NE(box.id().generation, old.generation);

  t.logs.clear();
  EXPECT_EQ(world.get(old), nullptr);
  world.remove(old);
  ASSERT_EQ(t.logs.size(), 2u);
  EXPECT_EQ(t.logs[1], "physics: remove refused for a stale collider handle (slot " +
                           std::to_string(old.slot) + ", generation " +
                           std::to_string(old.generation) + "): its collider was removed");
  // The new collider is still there to be hit.
  EXPECT_EQ(world.get(box.id()), &box);
  find("near").local_position = {3, 0, 12};
  EXPECT_EQ(hit_name(), "again");
}

TEST_F(raycast_fixture, the_box_takes_the_world_rotation_scale_and_centre_of_its_object) {
  object& near = find("near");
  struct box_case {
    const char* what;
    glm::vec3 rotation;
    glm::vec3 parent_scale;
    glm::vec3 center;
    float distance;
  } cases[] = {
      {"plain", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 11.5f},
      // A corner turned towards the ray.
      {"turned 45 degrees", {0, 45, 0}, {1, 1, 1}, {0, 0, 0}, 12.0f - 0.70711f},
      {"scaled by the parent", {0, 0, 0}, {4, 4, 4}, {0, 0, 0}, 10.0f},
      // The centre offset turns with the object: behind it after half a turn.
      {"offset and turned", {0, 180, 0}, {1, 1, 1}, {0, 0, -1}, 12.5f},
  };
  object& parent = t.eng.current_scene().create("parent");
  near.set_parent(&parent);
  for (const auto& c : cases) {
    parent.local_scale = c.parent_scale;
    near.local_position = {0, 0, 12.0f / c.parent_scale.z};
    near.local_rotation = c.rotation;
    near.get<platform::box_collider>()->center = c.center;
    const auto h = cast_forward();
    ASSERT_TRUE(h.has_value()) << c.what;
    EXPECT_EQ(h->hit, &near) << c.what;
    EXPECT_NEAR(h->distance, c.distance, 2e-2f) << c.what;
  }
}

TEST_F(raycast_fixture, a_tap_goes_through_the_main_camera) {
  const auto centre = platform::raycast_from_main_camera(t.eng, {360, 640});
  ASSERT_TRUE(centre.has_value());
  EXPECT_EQ(centre->hit->name(), "near");
  EXPECT_NEAR(centre->point.z, 11.5f, 1e-2f);
  // Up and to the left of the boxes there is nothing to hit.
  EXPECT_FALSE(platform::raycast_from_main_camera(t.eng, {30, 1200}).has_value());
  find("camera").get<camera>()->enabled = false;
  EXPECT_FALSE(platform::raycast_from_main_camera(t.eng, {360, 640}).has_value());
}

// --- animators ------------------------------------------------------------------------

platform::transform_key turn_x(float time, float degrees) {
  platform::transform_key k;
  k.time = time;
  k.rotation = {degrees, 0, 0};
  return k;
}

// A character with a leg and an arm: idle stands still, walk swings the leg back and forth
// over one second, wave raises the arm once. The tail the walk clip names is not there.
std::shared_ptr<platform::animator_controller> character_controller() {
  auto idle = std::make_shared<platform::animation_clip>();
  idle->name = "idle";
  idle->tracks = {{"leg", {turn_x(0, 0)}}};
  auto walk = std::make_shared<platform::animation_clip>();
  walk->name = "walk";
  walk->tracks = {{"leg", {turn_x(0, 0), turn_x(0.5f, 40), turn_x(1, 0)}},
                  {"tail", {turn_x(0, 10)}}};
  auto wave = std::make_shared<platform::animation_clip>();
  wave->name = "wave";
  wave->duration = 0.5f;
  wave->loop = false;
  wave->tracks = {{"arm", {turn_x(0, 0), turn_x(0.5f, 90)}}};

  auto c = std::make_shared<platform::animator_controller>();
  c->states = {{"idle", idle, 1.0f}, {"walk", walk, 1.0f}, {"wave", wave, 1.0f}};
  c->parameters = {"walking", "waving"};
  c->entry = "idle";
  c->transitions = {
      {"idle", "walk", {{"walking", true}}, 0.2f},
      {"walk", "idle", {{"walking", false}}, 0.2f},
      {"", "wave", {{"waving", true}}, 0.0f},
      {"wave", "idle", {}, 0.0f},
  };
  return c;
}

struct animator_fixture : world_fixture {
  void SetUp() override {
    build([](scene& s) {
      object& body = s.create("character");
      object& hip = s.create("hip", &body);
      s.create("leg", &hip);
      s.create("arm", &body);
      body.add<platform::animator>(character_controller());
    });
    anim = find("character").get<platform::animator>();
  }
  float leg() { return find("leg").local_rotation.x; }
  float arm() { return find("arm").local_rotation.x; }
  platform::animator* anim = nullptr;
};

TEST_F(animator_fixture, walks_and_stops_with_a_cross_fade) {
  EXPECT_EQ(anim->state(), "idle");
  EXPECT_EQ(anim->parameters().size(), 2u);
  EXPECT_FALSE(anim->get_bool("walking"));
  EXPECT_FALSE(anim->get_bool("waving"));
  find("character").local_position = {4, 0, 2};

  anim->set_bool("walking", true);
  t.step();
  EXPECT_EQ(anim->state(), "walk");
  // Halfway through the fade: the walk is at 8 degrees, blended half from idle's 0.
  t.step(2);
  EXPECT_NEAR(anim->state_time(), 0.1f, 1e-4f);
  EXPECT_NEAR(leg(), 4.0f, 1e-3f);
  t.step(3);
  EXPECT_NEAR(leg(), 20.0f, 1e-3f);
  // The clip loops: 1.25 s into the walk is 0.25 s into the clip.
  t.step(20);
  EXPECT_NEAR(anim->state_time(), 0.25f, 1e-3f);
  EXPECT_NEAR(leg(), 20.0f, 1e-2f);
  // No clip moves the character itself, so whoever walks it keeps its place.
  EXPECT_EQ(find("character").local_position, glm::vec3(4, 0, 2));

  // Set between frames, after the animator's step of the frame, it takes effect at once.
  anim->set_bool("walking", false);
  EXPECT_EQ(anim->state(), "idle");
  t.step(3);
  // Walk went on to 0.4 s (32 degrees) while fading out to idle's 0, three quarters of the way.
  EXPECT_NEAR(leg(), 8.0f, 1e-2f);
  t.step(2);
  EXPECT_NEAR(leg(), 0.0f, 1e-4f);
}

TEST_F(animator_fixture, a_clip_that_does_not_loop_holds_its_end_then_returns) {
  anim->set_bool("waving", true);
  t.step();
  EXPECT_EQ(anim->state(), "wave");
  anim->set_bool("waving", false);
  t.step(5);
  EXPECT_EQ(anim->state(), "wave");
  EXPECT_NEAR(arm(), 45.0f, 1e-3f);
  t.step(6);
  // Played to its end: back to idle, and the arm, which idle does not move, stays raised.
  EXPECT_EQ(anim->state(), "idle");
  EXPECT_NEAR(arm(), 90.0f, 1e-3f);
  t.step(10);
  EXPECT_NEAR(arm(), 90.0f, 1e-3f);
}

TEST_F(animator_fixture, a_parameter_set_after_the_step_shows_in_the_same_frame) {
  // A component that runs after the animator sets the parameter in its own step.
  struct late_setter : platform::component {
    int execution_order() const override { return 100; }
    void update() override {
      if (!state_seen.empty()) return;
      anim->set_bool("walking", true);
      state_seen = anim->state();
    }
    platform::animator* anim = nullptr;
    std::string state_seen;
  };
  auto& setter = find("character").add<late_setter>();
  setter.anim = anim;
  t.step(2);
  EXPECT_EQ(setter.state_seen, "walk");
  EXPECT_EQ(anim->state(), "walk");
}

TEST_F(animator_fixture, switched_off_it_keeps_the_pose_and_goes_on_when_switched_on) {
  anim->set_bool("walking", true);
  t.step(8);
  const float pose = leg();
  const float time = anim->state_time();
  ASSERT_GT(pose, 10.0f);
  anim->enabled = false;
  anim->set_bool("walking", false);
  t.step(10);
  EXPECT_EQ(leg(), pose);
  EXPECT_EQ(anim->state_time(), time);
  EXPECT_EQ(anim->state(), "walk");
  anim->enabled = true;
  t.step();
  EXPECT_EQ(anim->state(), "idle");
}

TEST(animator_time, follows_the_game_time_scale) {
  ludo_test::test_engine t{0.05f};
  t.start_scene("world", [](scene& s) {
    object& body = s.create("character");
    s.create("leg", &body);
    body.add<platform::animator>(character_controller()).set_bool("walking", true);
  });
  auto* anim = t.eng.find_object("character")->get<platform::animator>();
  t.step(2);
  t.eng.set_time_scale(0.0f);
  const float time = anim->state_time();
  t.step(10);
  EXPECT_EQ(anim->state_time(), time);
  t.eng.set_time_scale(2.0f);
  t.step(1);
  EXPECT_NEAR(anim->state_time(), time + 0.1f, 1e-4f);
}

TEST(animator_speed_parameter, sets_its_states_pace_and_never_a_fades) {
  auto c = std::make_shared<platform::animator_controller>(*character_controller());
  c->states[1].speed_parameter = "pace";
  ludo_test::test_engine t{0.05f};
  t.start_scene("world", [c](scene& s) {
    object& body = s.create("character");
    s.create("leg", &body);
    body.add<platform::animator>(c);
  });
  auto* anim = t.eng.find_object("character")->get<platform::animator>();
  const auto leg = [&] { return t.eng.find_object("leg")->local_rotation.x; };
  EXPECT_EQ(anim->get_float("pace"), 1.0f) << "1 until set";
  anim->set_bool("walking", true);
  t.step(5);
  ASSERT_EQ(anim->state(), "walk");
  EXPECT_NEAR(anim->state_time(), 0.2f, 1e-4f);
  anim->set_float("pace", 0.5f);
  t.step(4);
  EXPECT_NEAR(anim->state_time(), 0.3f, 1e-4f);
  // At pace 0 the walk holds its pose; the fade to idle, which has no pace of its own, still
  // ends in its 0.2 s.
  anim->set_float("pace", 0.0f);
  t.step(2);
  EXPECT_NEAR(anim->state_time(), 0.3f, 1e-4f);
  EXPECT_NEAR(leg(), 24.0f, 1e-3f);
  anim->set_bool("walking", false);
  t.step(2);
  EXPECT_NEAR(leg(), 12.0f, 1e-3f);
  t.step(2);
  EXPECT_EQ(anim->state(), "idle");
  EXPECT_NEAR(leg(), 0.0f, 1e-4f);
}

TEST(animator_pose_rate, new_poses_only_at_ticks_of_game_time_shared_by_every_animator) {
  // Two characters walk with poses capped at 20 a second on a 60 frames a second clock;
  // the second started its walk later, so their clips are out of step.
  ludo_test::test_engine t{1.0f / 60.0f};
  auto c = character_controller();
  c->states[1].poses_per_second = 20.0f;
  t.start_scene("world", [&](scene& s) {
    for (const char* name : {"a", "b"}) {
      object& body = s.create(name);
      s.create("leg", &body);
      body.add<platform::animator>(c);
    }
  });
  auto* a = t.eng.find_object("a")->get<platform::animator>();
  auto* b = t.eng.find_object("b")->get<platform::animator>();
  const auto leg = [&](const char* n) {
    return t.eng.find_object(std::string(n, 1))->children().front()->local_rotation.x;
  };
  a->set_bool("walking", true);
  t.step(7);
  b->set_bool("walking", true);
  // The cross-fades take a new pose every frame.
  const float fading = leg("b_leg");
  t.step();
  EXPECT_NE(leg("b_leg"), fading);
  t.step(20);

  std::vector<int> changed;
  for (int frame = 0; frame < 60; ++frame) {
    const float before_a = leg("a_leg"), before_b = leg("b_leg");
    t.step();
    const bool moved_a = leg("a_leg") != before_a, moved_b = leg("b_leg") != before_b;
    EXPECT_EQ(moved_a, moved_b) << frame;
    if (moved_a) changed.push_back(frame);
  }
  EXPECT_GE(changed.size(), 19u);
  EXPECT_LE(changed.size(), 21u);
  for (std::size_t i = 1; i < changed.size(); ++i) EXPECT_GE(changed[i] - changed[i - 1], 2);
  // The clips are out of step; their own time still runs every frame, only the poses wait.
  EXPECT_GT(a->state_time() - b->state_time(), 0.09f);

  // Leaving the state is never held back for a tick.
  a->set_bool("walking", false);
  const float walking = leg("a_leg");
  t.step();
  EXPECT_EQ(a->state(), "idle");
  EXPECT_NE(leg("a_leg"), walking);
}

// --- particles ------------------------------------------------------------------------

struct particle_fixture : world_fixture {
  void SetUp() override {
    build([](scene& s) {
      object& o = s.create("fireworks");
      o.local_position = {0, 10, 0};
      auto& e = o.add<platform::particle_emitter>();
      e.burst_interval = 100.0f;
      e.particles_per_burst = 50;
      e.lifetime_min = 1.0f;
      e.lifetime_max = 1.5f;
    });
    emitter = find("fireworks").get<platform::particle_emitter>();
  }
  platform::particle_emitter* emitter = nullptr;
};

TEST_F(particle_fixture, a_burst_falls_fades_and_ends_without_taking_the_games_random_values) {
  t.random.queue(4);
  t.random.queue(2);
  t.step();
  ASSERT_EQ(emitter->particles().size(), 50u);
  const std::vector<platform::particle_emitter::particle> first = emitter->particles();
  // Every particle of a burst starts from one point inside the box around the emitter.
  const glm::vec3 offset = first[0].position - glm::vec3(0, 10, 0);
  EXPECT_TRUE(glm::all(glm::lessThanEqual(glm::abs(offset), emitter->spawn_extent)));
  for (const auto& p : first) {
    EXPECT_EQ(p.position, first[0].position);
    EXPECT_EQ(platform::particle_emitter::color_of(p), p.color_start);
    EXPECT_EQ(p.color_start.a, 1.0f);
    EXPECT_GE(p.life, emitter->lifetime_min);
    EXPECT_LE(p.life, emitter->lifetime_max);
  }
  t.step(10);
  ASSERT_EQ(emitter->particles().size(), 50u);
  for (std::size_t i = 0; i < first.size(); ++i) {
    const auto& p = emitter->particles()[i];
    EXPECT_NEAR(p.velocity.y - first[i].velocity.y, emitter->gravity.y * 0.5f, 1e-4f);
    EXPECT_LT(platform::particle_emitter::color_of(p).a,
              platform::particle_emitter::color_of(first[i]).a);
    EXPECT_EQ(p.color_start, first[i].color_start);
  }
  t.step(22);
  EXPECT_TRUE(emitter->particles().empty());
  EXPECT_EQ(t.random.queued(), 2u);
  EXPECT_EQ(t.random.range(1, 7), 4);
}

TEST_F(particle_fixture, bursts_only_while_shown_and_never_beyond_the_limit) {
  emitter->burst_interval = 0.1f;
  emitter->max_particles = 120;
  t.step();
  EXPECT_EQ(emitter->particles().size(), 50u);
  find("fireworks").set_active(false);
  t.step(10);
  EXPECT_EQ(emitter->particles().size(), 50u);
  find("fireworks").set_active(true);
  t.step(6);
  EXPECT_EQ(emitter->particles().size(), 120u);
}

// --- meshes ---------------------------------------------------------------------------

TEST(mesh_bounds, span_the_vertices) {
  platform::mesh_data m;
  m.compute_bounds();
  EXPECT_EQ(m.bounds_min, glm::vec3(0));
  EXPECT_EQ(m.bounds_max, glm::vec3(0));
  for (const glm::vec3 p : {glm::vec3(1, 2, 3), glm::vec3(-1, 5, 0), glm::vec3(4, -2, 1)}) {
    platform::mesh_vertex v;
    v.position = p;
    m.vertices.push_back(v);
  }
  m.compute_bounds();
  EXPECT_EQ(m.bounds_min, glm::vec3(-1, -2, 0));
  EXPECT_EQ(m.bounds_max, glm::vec3(4, 5, 3));
}

}  // namespace
