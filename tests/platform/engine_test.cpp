#include "platform/engine.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui.hpp"
#include "support/test_engine.hpp"

namespace {

using ludo_test::test_engine;
using platform::component;
using platform::object;
using platform::scene;

// Writes what happens to it into a shared trace.
class probe : public component {
 public:
  probe(std::vector<std::string>& trace, std::string tag, int order = 0)
      : m_trace(trace), m_tag(std::move(tag)), m_order(order) {}
  int execution_order() const override { return m_order; }
  void awake() override { m_trace.push_back("awake " + m_tag); }
  void start() override { m_trace.push_back("start " + m_tag); }
  void update() override {
    ++updates;
    if (trace_updates) m_trace.push_back("update " + m_tag);
  }
  void fixed_update() override { ++fixed_updates; }
  void on_application_pause(bool paused) override {
    m_trace.push_back(std::string(paused ? "pause " : "resume ") + m_tag);
  }
  int updates = 0;
  int fixed_updates = 0;
  bool trace_updates = false;

 private:
  std::vector<std::string>& m_trace;
  std::string m_tag;
  int m_order;
};

TEST(engine, creation_runs_for_all_then_start_up_by_execution_order) {
  test_engine t;
  std::vector<std::string> trace;
  t.start_scene("s", [&](scene& s) {
    s.create("a").add<probe>(trace, "a", 10);
    s.create("b").add<probe>(trace, "b", -5);
    s.create("c").add<probe>(trace, "c", 10);
  });
  const std::vector<std::string> expected = {"awake a", "awake b", "awake c",
                                             "start b", "start a", "start c"};
  EXPECT_EQ(trace, expected);
}

TEST(engine, per_frame_steps_run_by_order_then_creation_and_skip_hidden_objects) {
  test_engine t;
  std::vector<std::string> trace;
  probe* hidden_child = nullptr;
  t.start_scene("s", [&](scene& s) {
    s.create("a").add<probe>(trace, "a", 1).trace_updates = true;
    s.create("b").add<probe>(trace, "b", 0).trace_updates = true;
    object& parent = s.create("parent");
    parent.set_active(false);
    hidden_child = &s.create("child", &parent).add<probe>(trace, "child");
  });
  trace.clear();
  t.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"update b", "update a"}));
  EXPECT_EQ(hidden_child->updates, 0);
  t.eng.find_object("parent")->set_active(true);
  t.step();
  EXPECT_EQ(hidden_child->updates, 1);
}

// A component that runs a sequence and a delayed call, tracing when they resume.
class waiter : public component {
 public:
  explicit waiter(std::vector<std::string>& trace) : m_trace(trace) {}
  void start() override {
    start_sequence(run());
    invoke("late", 0.5f, [this] { m_trace.push_back("invoke"); });
  }
  void update() override { m_trace.push_back("update"); }
  platform::sequence run() {
    m_trace.push_back("begin");
    co_await platform::seconds(0.5f);
    m_trace.push_back("after wait");
    co_await platform::next_frame();
    m_trace.push_back("next frame");
  }

 private:
  std::vector<std::string>& m_trace;
};

TEST(engine, sequences_and_delayed_calls_resume_after_the_per_frame_steps) {
  test_engine t(0.1f);
  std::vector<std::string> trace;
  t.start_scene("s", [&](scene& s) { s.create("w").add<waiter>(trace); });
  EXPECT_EQ(trace, (std::vector<std::string>{"begin"}));  // runs up to its first wait
  trace.clear();
  t.step(4);  // 0.4 s: still waiting
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "after wait"), 0);
  trace.clear();
  t.step();  // 0.5 s
  EXPECT_EQ(trace, (std::vector<std::string>{"update", "after wait", "invoke"}));
  trace.clear();
  t.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"update", "next frame"}));
}

// A per-frame step that counts time while `ticking` is set.
class clock_keeper : public component {
 public:
  bool keeps_time() const override { return ticking; }
  bool ticking = false;
};

TEST(engine, idle_frames_are_passed_over_up_to_the_next_timed_step_only) {
  test_engine t(0.1f);
  std::vector<std::string> trace;
  clock_keeper* keeper = nullptr;
  t.start_scene("s", [&](scene& s) {
    s.create("w").add<waiter>(trace);
    keeper = &s.create("k").add<clock_keeper>();
  });
  trace.clear();
  // The wait ends at 0.5 s: four frames go by unrun, the fifth brings it due and runs.
  EXPECT_EQ(t.eng.pass_idle_frames(0.1f), 4);
  EXPECT_EQ(t.eng.frame_count(), 4);
  EXPECT_NEAR(t.eng.time(), 0.4, 1e-6);
  EXPECT_TRUE(trace.empty());
  t.step();
  EXPECT_EQ(trace, (std::vector<std::string>{"update", "after wait", "invoke"}));
  // A sequence waiting for the next frame runs in every frame: nothing to pass over.
  EXPECT_EQ(t.eng.pass_idle_frames(0.1f), 0);
  t.step();

  test_engine u(0.1f);
  u.start_scene("s", [&](scene& s) {
    s.create("w").add<waiter>(trace);
    keeper = &s.create("k").add<clock_keeper>();
  });
  keeper->ticking = true;
  EXPECT_EQ(u.eng.pass_idle_frames(0.1f), 0) << "a component keeping time sees every frame";
  keeper->ticking = false;
  u.eng.inject_back();
  EXPECT_EQ(u.eng.pass_idle_frames(0.1f), 0) << "input waits for its frame";
}

TEST(engine, hidden_objects_keep_their_sequences_and_delayed_calls) {
  test_engine t(0.1f);
  std::vector<std::string> trace;
  t.start_scene("s", [&](scene& s) { s.create("w").add<waiter>(trace); });
  t.eng.find_object("w")->set_active(false);
  trace.clear();
  t.step(6);
  EXPECT_EQ(trace, (std::vector<std::string>{"after wait", "invoke", "next frame"}));
}

TEST(engine, time_scale_zero_freezes_waits_while_per_frame_steps_go_on) {
  test_engine t(0.1f);
  std::vector<std::string> trace;
  t.start_scene("s", [&](scene& s) { s.create("w").add<waiter>(trace); });
  t.eng.set_time_scale(0.0f);
  trace.clear();
  t.step(20);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "update"), 20);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "after wait"), 0);
  EXPECT_EQ(t.eng.delta_time(), 0.0f);
  t.eng.set_time_scale(1.0f);
  t.step(5);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "after wait"), 1);
}

TEST(engine, fixed_steps_follow_scaled_time) {
  test_engine t(0.1f);
  std::vector<std::string> trace;
  probe* p = nullptr;
  t.start_scene("s", [&](scene& s) { p = &s.create("p").add<probe>(trace, "p"); });
  t.step(2);
  EXPECT_EQ(p->fixed_updates, 10);
  t.eng.set_time_scale(0.0f);
  t.step(2);
  EXPECT_EQ(p->fixed_updates, 10);
}

TEST(engine, destroying_a_component_ends_its_sequences) {
  test_engine t(0.1f);
  std::vector<std::string> trace;
  t.start_scene("s", [&](scene& s) { s.create("w").add<waiter>(trace); });
  t.eng.destroy(*t.eng.find_object("w"));
  t.step();  // destroyed at the end of this frame
  trace.clear();
  t.step(10);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(t.eng.find_object("w"), nullptr);
  EXPECT_EQ(t.eng.sched().running_count(), 0u);
}

TEST(engine, async_load_reports_progress_and_switches_at_the_end_of_a_frame) {
  test_engine t;
  std::vector<std::string> trace;
  t.eng.register_scene("next", [&](scene& s) { s.create("n").add<probe>(trace, "n"); });
  t.start_scene("first", [&](scene& s) { s.create("f").add<probe>(trace, "f"); });
  auto h = t.eng.load_scene_async("next");
  EXPECT_FLOAT_EQ(h->progress, 0.0f);
  t.step();
  EXPECT_FLOAT_EQ(h->progress, 0.45f);
  EXPECT_EQ(t.eng.current_scene().name(), "first");
  trace.clear();
  t.step();
  // The switch happened after that frame: the old scene ran it, the new one is set up.
  EXPECT_TRUE(h->done);
  EXPECT_EQ(t.eng.current_scene().name(), "next");
  EXPECT_EQ(trace, (std::vector<std::string>{"awake n", "start n"}));
  EXPECT_EQ(t.eng.find_object("f"), nullptr);
  EXPECT_EQ(t.scenes.back(), "next");
}

TEST(engine, an_unknown_scene_is_logged_and_the_current_scene_goes_on) {
  test_engine t;
  std::vector<std::string> trace;
  t.start_scene("first", [&](scene& s) { s.create("f").add<probe>(trace, "f"); });
  auto h = t.eng.load_scene_async("nowhere");
  EXPECT_TRUE(h->failed);
  t.step(5);
  EXPECT_EQ(t.eng.current_scene().name(), "first");
  EXPECT_TRUE(t.logged("nowhere"));
}

// Kept for the run; a later copy removes itself at creation, as the ad services do.
class single : public component {
 public:
  static inline single* instance = nullptr;
  void awake() override {
    if (instance) {
      eng().destroy(game_object());
      return;
    }
    instance = this;
    eng().dont_destroy_on_load(game_object());
  }
  ~single() override {
    if (instance == this) instance = nullptr;
  }
  void update() override { ++updates; }
  int updates = 0;
};

TEST(engine, persistent_objects_survive_a_load_and_a_later_copy_destroys_itself) {
  test_engine t;
  std::vector<std::string> trace;
  const auto builder = [&](scene& s) {
    object& o = s.create("keeper");
    o.add<single>();
    s.create("child", &o);
    s.create("plain").add<probe>(trace, "plain");
  };
  t.eng.register_scene("again", builder);
  t.start_scene("first", builder);
  single* kept = single::instance;
  ASSERT_NE(kept, nullptr);
  t.eng.load_scene_async("again");
  t.step(3);
  EXPECT_EQ(t.eng.current_scene().name(), "again");
  EXPECT_EQ(single::instance, kept);
  EXPECT_EQ(t.eng.find<single>(), kept);
  EXPECT_EQ(t.eng.current_scene().find<single>(), nullptr);  // the copy is gone
  EXPECT_NE(t.eng.persistent_scene().find_object("child"), nullptr);
  const int before = kept->updates;
  t.step();
  EXPECT_EQ(kept->updates, before + 1);
}

TEST(engine, taps_go_to_the_topmost_target_and_a_cover_blocks_the_button) {
  test_engine t;
  int clicks = 0;
  platform::button* btn = nullptr;
  t.start_scene("s", [&](scene& s) {
    object& b = s.create("btn");
    b.local_position = {100, 100, 0};
    b.size = {80, 40};
    b.add<platform::image>("button");
    btn = &b.add<platform::button>();
    btn->on_click([&] { ++clicks; });
    object& label = s.create("label", &b);  // a picture on the button passes its tap on
    label.size = {60, 20};
    label.add<platform::image>("icon");
    object& cover = s.create("cover");
    cover.local_position = {360, 640, 0};
    cover.size = {720, 1280};
    cover.add<platform::image>("cover");
    cover.set_active(false);
  });
  t.tap("label");
  EXPECT_EQ(clicks, 1);
  btn->set_enabled(false);
  t.tap("btn");
  EXPECT_EQ(clicks, 1);
  btn->set_enabled(true);
  t.eng.find_object("cover")->set_active(true);
  t.tap("btn");
  EXPECT_EQ(clicks, 1);
  t.eng.find_object("cover")->set_active(false);
  // Pressed on the button but released elsewhere: no click.
  t.eng.inject_pointer({100, 100}, true);
  t.eng.inject_pointer({600, 600}, false);
  t.step(2);
  EXPECT_EQ(clicks, 1);
  t.tap("btn");
  EXPECT_EQ(clicks, 2);
}

// The rectangles of the pointer targets are where hit_test finds something: a scaled group's
// button, a picture that takes taps; not a picture that lets them through, nor anything
// hidden or under a hidden parent.
TEST(engine, pointer_target_rectangles_are_where_taps_land) {
  test_engine t;
  t.start_scene("s", [&](scene& s) {
    object& group = s.create("group");
    group.local_position = {200, 300, 0};
    group.local_scale = {2, 2, 1};
    object& b = s.create("btn", &group);
    b.local_position = {10, 0, 0};
    b.size = {40, 20};
    b.add<platform::button>();
    object& target = s.create("target");
    target.local_position = {600, 1000, 0};
    target.size = {96, 96};
    target.add<platform::image>("pic");
    object& see_through = s.create("see_through");
    see_through.local_position = {360, 640, 0};
    see_through.size = {300, 300};
    see_through.add<platform::image>("pic", false);
    object& hidden = s.create("hidden");
    hidden.local_position = {100, 100, 0};
    hidden.size = {50, 50};
    hidden.add<platform::image>("pic");
    hidden.set_active(false);
    object& under_hidden = s.create("under_hidden", &hidden);
    under_hidden.size = {50, 50};
    under_hidden.add<platform::button>();
  });
  const std::vector<glm::vec4> rects = t.eng.pointer_target_rects();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], glm::vec4(180, 280, 80, 40));
  EXPECT_EQ(rects[1], glm::vec4(552, 952, 96, 96));
  for (float x = 0; x <= 720; x += 8)
    for (float y = 0; y <= 1280; y += 8) {
      bool inside = false;
      for (const glm::vec4& r : rects)
        inside |= x >= r.x && x <= r.x + r.z && y >= r.y && y <= r.y + r.w;
      EXPECT_EQ(inside, t.eng.hit_test({x, y}) != nullptr) << x << ", " << y;
    }
}

TEST(engine, application_pause_reaches_running_components) {
  test_engine t;
  std::vector<std::string> trace;
  t.start_scene("s", [&](scene& s) { s.create("p").add<probe>(trace, "p"); });
  trace.clear();
  t.eng.set_application_paused(true);
  t.eng.set_application_paused(false);
  EXPECT_EQ(trace, (std::vector<std::string>{"pause p", "resume p"}));
}

TEST(engine, bring_to_front_and_world_transforms) {
  test_engine t;
  t.start_scene("s", [&](scene& s) {
    object& p = s.create("p");
    p.local_position = {100, 200, 0};
    p.local_scale = {2, 2, 1};
    p.set_rotation_z(90);
    s.create("a", &p).local_position = {10, 0, 0};
    s.create("b", &p);
  });
  object* p = t.eng.find_object("p");
  object* a = t.eng.find_object("a");
  const glm::vec3 w = a->world_position();
  EXPECT_NEAR(w.x, 100, 1e-4);
  EXPECT_NEAR(w.y, 220, 1e-4);  // 10 units along x, scaled by 2, turned a quarter
  EXPECT_NEAR(a->world_rotation().z, 90, 1e-4);
  a->set_world_position({100, 200, 0});
  EXPECT_NEAR(glm::length(a->local_position), 0, 1e-4);
  EXPECT_EQ(a->sibling_index(), 0);
  a->bring_to_front();
  EXPECT_EQ(a->sibling_index(), 1);
  EXPECT_EQ(p->children().back(), a);
}

// A picture of a kind of its own, still found as a picture.
class banner : public platform::image {};

TEST(engine, components_are_found_by_kind_whatever_else_the_object_holds) {
  test_engine t;
  std::vector<std::string> trace;
  t.start_scene("s", [&](scene& s) {
    object& a = s.create("a");
    a.add<probe>(trace, "a");
    a.add<platform::button>();
    a.add<platform::text_label>();
    s.create("b").add<banner>();
    s.create("c").add<probe>(trace, "c");
  });
  const object* a = t.eng.find_object("a");
  const object* b = t.eng.find_object("b");
  const object* c = t.eng.find_object("c");
  struct expected {
    const object* o;
    bool image, label, button, bar, probe;
  };
  for (const expected& e :
       {expected{a, false, true, true, false, true}, expected{b, true, false, false, false, false},
        expected{c, false, false, false, false, true}}) {
    SCOPED_TRACE(e.o->name());
    EXPECT_EQ(e.o->get<platform::image>() != nullptr, e.image);
    EXPECT_EQ(e.o->get<platform::text_label>() != nullptr, e.label);
    EXPECT_EQ(e.o->get<platform::button>() != nullptr, e.button);
    EXPECT_EQ(e.o->get<platform::progress_bar>() != nullptr, e.bar);
    EXPECT_EQ(e.o->get<probe>() != nullptr, e.probe);
    EXPECT_EQ(e.o->holds_any(platform::component_kind::image | platform::component_kind::button),
              e.image || e.button);
  }
  EXPECT_EQ(b->get<banner>(), b->get<platform::image>());
}

TEST(engine, a_subtree_notes_the_kinds_held_anywhere_below_it) {
  test_engine t;
  t.start_scene("s", [](scene& s) {
    object& top = s.create("top");
    object& middle = s.create("middle", &top);
    s.create("deep", &middle).add<platform::image>();
    // Noted on the middle and the top before the label comes, then the label as well.
    middle.add<platform::text_label>();
    object& other = s.create("other");
    s.create("moved", &other).add<platform::button>();
    s.create("plain");
  });
  // The button's subtree goes under the deep one: the kind goes up to its new parents.
  t.eng.find_object("moved")->set_parent(t.eng.find_object("deep"));
  namespace kind = platform::component_kind;
  struct expected {
    const char* name;
    std::uint32_t held, not_held;
  };
  for (const expected& e : {
           expected{"top", kind::image | kind::text_label | kind::button, kind::progress_bar},
           expected{"middle", kind::image | kind::text_label | kind::button, kind::mesh_display},
           expected{"deep", kind::image | kind::button, kind::text_label},
           expected{"other", 0, kind::image | kind::text_label},
           expected{"plain", 0, kind::image | kind::button},
       }) {
    SCOPED_TRACE(e.name);
    const object& o = *t.eng.find_object(e.name);
    for (std::uint32_t k = 1; k <= e.held; k <<= 1) {
      if (e.held & k) {
        EXPECT_TRUE(o.subtree_holds_any(k)) << "kind " << k;
      }
    }
    EXPECT_FALSE(o.subtree_holds_any(e.not_held));
  }
}

// What a finder asks for: a numbered marker, a class derived from it, and a type that has
// no members until late.
class marker : public component {
 public:
  explicit marker(int n) : number(n) {}
  int number;
};
class big_marker : public marker {
 public:
  using marker::marker;
};
class latecomer : public component {};
// Runs a step of the test inside a frame, among the other components' steps.
class frame_step : public component {
 public:
  std::function<void()> fn;
  void update() override {
    if (fn) std::exchange(fn, nullptr)();
  }
};

std::vector<int> numbers(const std::vector<marker*>& found) {
  std::vector<int> out;
  for (const marker* m : found) out.push_back(m->number);
  return out;
}

TEST(engine, finds_keep_up_with_components_that_come_and_go) {
  test_engine t;
  frame_step* during = nullptr;
  const auto builder = [&](scene& s) {
    s.create("one").add<marker>(1);
    s.create("two").add<big_marker>(2);
    s.create("keeper").add<marker>(3);
    during = &s.create("hook").add<frame_step>();
  };
  t.eng.register_scene("next", [](scene& s) { s.create("nine").add<marker>(9); });
  t.start_scene("first", builder);
  scene& first = t.eng.current_scene();
  // Each type is asked for before anything changes, so that its list already exists.
  EXPECT_EQ(numbers(first.find_all<marker>()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(first.find<big_marker>()->number, 2);
  EXPECT_EQ(first.find<latecomer>(), nullptr);

  // Inside a frame: the first marker's object goes, a latecomer and a new marker arrive, and
  // later steps of the same frame see all of it at once.
  std::vector<int> seen;
  latecomer* late = nullptr;
  during->fn = [&] {
    t.eng.destroy(*t.eng.find_object("one"));
    late = &t.eng.find_object("two")->add<latecomer>();
    t.eng.current_scene().create("four").add<big_marker>(4);
    seen = numbers(t.eng.current_scene().find_all<marker>());
  };
  t.step();
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(t.eng.find<latecomer>(), late);
  // After the destroyed object is gone for good.
  EXPECT_EQ(t.eng.find<marker>()->number, 2);
  EXPECT_EQ(numbers(first.find_all<marker>()), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(first.find_all<big_marker>().size(), 2u);
  // One made after that may take the memory of the one gone: it is listed once, at the end.
  first.create("five").add<marker>(5);
  EXPECT_EQ(numbers(first.find_all<marker>()), (std::vector<int>{2, 3, 4, 5}));

  // A marker kept for the run leaves the scene's lists for the persistent scene's.
  t.eng.dont_destroy_on_load(*t.eng.find_object("keeper"));
  EXPECT_EQ(numbers(first.find_all<marker>()), (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(numbers(t.eng.persistent_scene().find_all<marker>()), (std::vector<int>{3}));

  // A new scene answers with its own components, the kept one after them.
  t.eng.load_scene_async("next");
  t.step(3);
  ASSERT_EQ(t.eng.current_scene().name(), "next");
  EXPECT_EQ(t.eng.find<marker>()->number, 9);
  EXPECT_EQ(t.eng.find<big_marker>(), nullptr);
  EXPECT_EQ(t.eng.find<latecomer>(), nullptr);
  t.eng.destroy(*t.eng.find_object("nine"));
  t.step();
  EXPECT_EQ(t.eng.find<marker>()->number, 3);
}

TEST(engine, a_new_turn_or_scale_shows_in_the_next_matrix) {
  test_engine t;
  t.start_scene("s", [&](scene& s) { s.create("o").local_position = {1, 2, 3}; });
  object* o = t.eng.find_object("o");
  // Each step changes the object after a matrix was taken, so a stale kept rotation shows.
  const struct {
    glm::vec3 rotation, scale, unit_x_goes_to;
  } steps[] = {
      {{0, 0, 0}, {1, 1, 1}, {2, 2, 3}},  {{0, 0, 90}, {1, 1, 1}, {1, 3, 3}},
      {{0, 90, 0}, {1, 1, 1}, {1, 2, 2}}, {{0, 90, 0}, {2, 1, 1}, {1, 2, 1}},
      {{90, 0, 0}, {2, 1, 1}, {3, 2, 3}}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 3}},
  };
  for (const auto& step : steps) {
    o->local_rotation = step.rotation;
    o->local_scale = step.scale;
    const glm::vec3 got = glm::vec3(o->world_matrix() * glm::vec4(1, 0, 0, 1));
    EXPECT_NEAR(glm::length(got - step.unit_x_goes_to), 0, 1e-5)
        << "rotation " << step.rotation.x << " " << step.rotation.y << " " << step.rotation.z;
  }
}

TEST(random_source, queued_values_come_first_and_bad_ones_are_reported) {
  platform::random_source r(1);
  int bad = 0;
  r.on_bad_queued_value = [&](int, int, int) { ++bad; };
  r.queue(3);
  r.queue(9);
  EXPECT_EQ(r.range(1, 7), 3);
  const int v = r.range(1, 7);
  EXPECT_EQ(bad, 1);
  EXPECT_GE(v, 1);
  EXPECT_LT(v, 7);
  for (int i = 0; i < 200; ++i) {
    const int x = r.range(0, 4);
    ASSERT_TRUE(x >= 0 && x < 4);
  }
}

}  // namespace
