#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/settings_store.hpp"

namespace ludo_test {

// Boots the engine headless with in-memory settings, a seeded random source that tests can
// queue values into, and a fixed frame time; collects the log and the events.
class test_engine : public platform::engine_observer {
 public:
  explicit test_engine(float frame_time = 1.0f / 60.0f)
      : random(12345), eng(back, settings, random), m_frame_time(frame_time) {
    eng.add_observer(this);
  }
  ~test_engine() override { eng.remove_observer(this); }

  // Registers a scene built by `builder` under `name` and loads it as the first scene.
  void start_scene(const std::string& name, platform::scene_builder builder) {
    eng.register_scene(name, std::move(builder));
    eng.load_first_scene(name);
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) eng.frame(m_frame_time);
  }
  // Steps until `seconds` of unscaled frame time have passed.
  void run_for(float seconds) {
    const int n = static_cast<int>(seconds / m_frame_time + 0.5f);
    step(n);
  }
  // Presses and releases the pointer at the object's centre (two frames).
  void tap(const std::string& name) {
    platform::object* o = eng.find_object(name);
    ASSERT_NE(o, nullptr) << "no object " << name;
    const glm::vec3 p = o->world_position();
    eng.inject_pointer({p.x, p.y}, true);
    eng.inject_pointer({p.x, p.y}, false);
    step(2);
  }
  void back_key() {
    eng.inject_back();
    step(1);
  }
  bool logged(const std::string& part) const {
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  void on_log(std::string_view line) override { logs.emplace_back(line); }
  void on_scene(std::string_view name) override { scenes.emplace_back(name); }
  void on_url(std::string_view url) override { urls.emplace_back(url); }
  void on_quit() override { quit = true; }

  platform::headless_backend back;
  platform::memory_settings_store settings;
  platform::random_source random;
  platform::engine eng;
  std::vector<std::string> logs;
  std::vector<std::string> scenes;
  std::vector<std::string> urls;
  bool quit = false;

 private:
  float m_frame_time;
};

}  // namespace ludo_test
