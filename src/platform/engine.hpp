#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.hpp"
#include "platform/component.hpp"
#include "platform/input.hpp"
#include "platform/match_store.hpp"
#include "platform/object.hpp"
#include "platform/random_source.hpp"
#include "platform/scene.hpp"
#include "platform/scheduler.hpp"
#include "platform/settings_store.hpp"

namespace platform {

class ad_sdk;
class button;

using scene_builder = std::function<void(scene&)>;

// What a load reports while it runs. Progress stays in [0, 0.9] until the switch; done is
// set when the new scene has replaced the old one.
struct load_handle {
  std::string scene_name;
  float progress = 0.0f;
  bool done = false;
  // The scene name was unknown; nothing will be loaded.
  bool failed = false;
};

// Things that happen, for the automation output and tests.
class engine_observer {
 public:
  virtual ~engine_observer() = default;
  virtual void on_log(std::string_view /*line*/) {}
  virtual void on_sound(std::string_view /*clip*/) {}
  virtual void on_scene(std::string_view /*name*/) {}
  virtual void on_url(std::string_view /*url*/) {}
  virtual void on_quit() {}
};

// The engine: one loaded scene, the persistent objects, the clock and the services.
//
// A frame: read input; frame time = real time since the last frame, capped at 0.1 s, times
// the time scale; UI taps go to their buttons; fixed steps (0.02 s of scaled time each);
// start-up of components added since the last frame; per-frame steps by execution order;
// due timed sequences and delayed calls; deferred destruction; drawing; then the switch to
// a scene whose load became ready.
class engine {
 public:
  engine(backend& b, settings_store& settings, random_source& random);
  engine(const engine&) = delete;
  engine& operator=(const engine&) = delete;
  ~engine();

  // Scenes.
  void register_scene(std::string name, scene_builder builder);
  bool has_scene(std::string_view name) const { return m_builders.count(std::string(name)); }
  // Starts an asynchronous load. An unknown name is logged and the current scene goes on.
  std::shared_ptr<const load_handle> load_scene_async(std::string_view name);
  // Builds the first scene at once (before the first frame).
  void load_first_scene(std::string_view name);
  scene& current_scene() { return *m_current; }
  const scene& current_scene() const { return *m_current; }
  scene& persistent_scene() { return *m_persistent; }
  const scene& persistent_scene() const { return *m_persistent; }
  // The object with this name in the current scene, else among the persistent objects.
  object* find_object(std::string_view name) const;

  // One frame, `real_delta` seconds after the previous one.
  void frame(float real_delta);
  // Headless runs at a fixed frame time: passes over the frames before the next timed step
  // when nothing would happen in them (no input or ad notice waiting, no load under way, no
  // component to start, no sequence waiting a single frame, no running component keeping
  // time). The clocks and the frame count move on exactly as if those frames had run. Returns
  // how many frames were passed over.
  std::int64_t pass_idle_frames(float frame_time);

  // Time.
  float delta_time() const { return m_delta; }
  float unscaled_delta_time() const { return m_unscaled_delta; }
  float time_scale() const { return m_time_scale; }
  void set_time_scale(float s) { m_time_scale = s < 0.0f ? 0.0f : s; }
  double time() const { return m_sched.game_time(); }
  double unscaled_time() const { return m_unscaled_time; }
  std::int64_t frame_count() const { return m_sched.frame(); }

  // Services.
  const input_state& input() const { return m_input; }
  settings_store& settings() { return m_settings; }
  random_source& random() { return m_random; }
  scheduler& sched() { return m_sched; }
  backend& back() { return m_backend; }
  void log(std::string_view line);
  void add_observer(engine_observer* o) { m_observers.push_back(o); }
  void remove_observer(engine_observer* o);
  void open_url(std::string_view url);
  void quit();
  bool quit_requested() const { return m_quit; }
  void set_application_paused(bool paused);
  bool application_paused() const { return m_app_paused; }
  int play_sound(std::string_view clip);
  void stop_sound(int channel);
  // With sound off nothing new is played (nor reported) and the sounds already playing
  // go silent; back on, they are heard again.
  void set_sound_on(bool on);
  bool sound_on() const { return m_sound_on; }
  // The advertising SDK of the run; one that shows nothing until set_ads. Its queued notices
  // are delivered at the start of every frame.
  ad_sdk& ads() { return *m_ads; }
  void set_ads(ad_sdk& sdk);
  // Where the match that Continue resumes is kept; one in memory until set_saved_matches.
  match_store& saved_matches() { return *m_saved_matches; }
  void set_saved_matches(match_store& store) { m_saved_matches = &store; }

  // Objects.
  void destroy(object& o);
  // The object (a root) survives every later scene load.
  void dont_destroy_on_load(object& o);
  // The topmost visible pointer target under a canvas point, or nullptr.
  object* hit_test(glm::vec2 canvas_point) const;
  // The canvas rectangles (x, y of the bottom left, width, height) of every visible pointer
  // target: a canvas point inside one of them is hit_test's, not the world's.
  std::vector<glm::vec4> pointer_target_rects() const;
  // The button that takes a tap on this object: its own, or the nearest parent's.
  static button* button_of(object* o);

  // Automation: pointer and back-key events applied one per frame, in order.
  void inject_pointer(glm::vec2 canvas_point, bool down);
  void inject_back();
  bool injected_input_pending() const { return !m_injected.empty(); }
  // The back key of this frame has been acted on; later steps of the frame do not see it.
  void consume_back() { m_input.back_pressed = false; }

  // The scene that components are being added to (the one being built, else the current).
  scene& building_scene() { return m_building ? *m_building : *m_current; }

  template <class T>
  T* find() const {
    if (T* t = m_current->find<T>()) return t;
    return m_persistent->find<T>();
  }

  // Called by object::add.
  void component_added(component& c);
  void component_removed(component& c);

 private:
  struct injected_event {
    enum kind { pointer_down, pointer_up, back } what;
    glm::vec2 point;
  };

  void read_input();
  void dispatch_taps();
  void run_fixed_steps();
  void start_pending();
  void run_updates();
  void collect_destroyed();
  void advance_loads();
  void switch_scene_if_ready();
  void build_scene(const std::string& name);
  const std::vector<component*>& update_order();

  backend& m_backend;
  settings_store& m_settings;
  random_source& m_random;
  std::unique_ptr<ad_sdk> m_no_ads;
  ad_sdk* m_ads;
  memory_match_store m_memory_matches;
  match_store* m_saved_matches = &m_memory_matches;
  scheduler m_sched;
  input_state m_input;
  std::map<std::string, scene_builder, std::less<>> m_builders;
  std::unique_ptr<scene> m_current;
  std::unique_ptr<scene> m_persistent;
  scene* m_building = nullptr;
  std::vector<std::shared_ptr<load_handle>> m_loads;
  std::vector<component*> m_pending_start;
  std::vector<component*> m_order;
  bool m_order_dirty = true;
  std::vector<engine_observer*> m_observers;
  std::vector<injected_event> m_injected;
  object* m_pressed = nullptr;
  float m_delta = 0.0f;
  float m_unscaled_delta = 0.0f;
  double m_unscaled_time = 0.0;
  float m_time_scale = 1.0f;
  double m_fixed_accumulator = 0.0;
  bool m_quit = false;
  bool m_app_paused = false;
  bool m_sound_on = true;
  bool m_destroy_pending = false;
  bool m_in_scene_setup = false;
};

template <class T, class... args>
T& object::add(args&&... a) {
  auto c = std::make_unique<T>(std::forward<args>(a)...);
  T& ref = *c;
  c->m_object = this;
  if constexpr (requires { T::kind; }) {
    c->m_kind = T::kind;
    m_kinds |= T::kind;
    // A parent that notes the kind already has it noted all the way up.
    for (object* o = this; o && (o->m_subtree_kinds & T::kind) != T::kind; o = o->m_parent)
      o->m_subtree_kinds |= T::kind;
  }
  m_components.push_back(std::move(c));
  eng().component_added(ref);
  return ref;
}

template <class T>
T* component::find() const {
  return eng().template find<T>();
}

}  // namespace platform
