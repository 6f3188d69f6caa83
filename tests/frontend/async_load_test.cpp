#include "frontend/async_load.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_engine.hpp"

namespace {

using platform::component;
using platform::scene;

// Owns a loading screen and a bar, and starts a load when told to.
class loader : public component {
 public:
  void begin(const std::string& name) {
    start_sequence(ludo::AsyncLoad(*this, name, screen, bar));
  }
  platform::object* screen = nullptr;
  platform::progress_bar* bar = nullptr;
};

struct async_load_fixture : ::testing::Test {
  void SetUp() override {
    t.eng.register_scene("next", [](scene& s) { s.create("arrived"); });
    t.start_scene("first", [this](scene& s) {
      platform::object& screen = s.create("loading_screen");
      screen.set_active(false);
      platform::object& slider = s.create("loading_slider", &screen);
      l = &s.create("loader").add<loader>();
      l->screen = &screen;
      l->bar = &slider.add<platform::progress_bar>();
    });
  }
  ludo_test::test_engine t;
  loader* l = nullptr;
};

TEST_F(async_load_fixture, shows_the_screen_and_drives_the_bar_until_the_switch) {
  l->bar->set_value(0.25f);
  l->begin("next");
  // Shown at once, and the bar set in the same frame from progress 0.
  EXPECT_TRUE(l->screen->active_self());
  EXPECT_FLOAT_EQ(l->bar->value(), 0.0f);
  platform::progress_bar* bar = l->bar;
  t.step();
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);  // progress 0.45 / 0.9
  t.step();
  // Progress 0.9 fills the bar, and the new scene replaced the old one after that frame.
  EXPECT_EQ(t.eng.current_scene().name(), "next");
  EXPECT_NE(t.eng.find_object("arrived"), nullptr);
  EXPECT_EQ(t.eng.sched().running_count(), 0u);
}

TEST_F(async_load_fixture, an_unknown_scene_leaves_the_screen_hidden_and_the_scene_running) {
  l->begin("main");
  t.step(3);
  EXPECT_FALSE(l->screen->active_self());
  EXPECT_EQ(t.eng.current_scene().name(), "first");
  EXPECT_TRUE(t.logged("'main'"));
}

TEST_F(async_load_fixture, a_second_load_while_one_runs_drives_the_same_bar) {
  l->begin("next");
  t.step();
  l->begin("next");
  EXPECT_EQ(t.eng.sched().running_count(), 2u);
  EXPECT_FLOAT_EQ(l->bar->value(), 0.0f);  // the newer sequence set its own progress
  t.step();
  EXPECT_EQ(t.eng.current_scene().name(), "next");
}

}  // namespace
