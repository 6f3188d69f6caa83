#include "platform/engine.hpp"

#include <algorithm>
#include <functional>

#include "platform/ad_sdk.hpp"
#include "platform/ui.hpp"

namespace platform {

namespace {
constexpr float max_frame_time = 0.1f;
constexpr double fixed_step = 0.02;
// A load takes two frames: progress 0.45, then 0.9 and the switch at the end of that frame.
constexpr float load_progress_per_frame = 0.45f;
constexpr float load_ready_progress = 0.9f;
// Fixed steps a single frame may run; beyond that the game slows down instead of spiralling.
constexpr int max_fixed_steps_per_frame = 8;

bool runs(const component* c) {
  const object& o = c->game_object();
  return c->enabled && !o.destroy_pending() && o.active_in_hierarchy();
}
}  // namespace

engine::engine(backend& b, settings_store& settings, random_source& random)
    : m_backend(b),
      m_settings(settings),
      m_random(random),
      m_no_ads(std::make_unique<null_ad_sdk>()),
      m_ads(m_no_ads.get()) {
  m_current = std::make_unique<scene>(*this, "");
  m_persistent = std::make_unique<scene>(*this, "DontDestroyOnLoad");
}

engine::~engine() {
  // Components reach back into the engine while they are destroyed.
  m_current.reset();
  m_persistent.reset();
}

void engine::register_scene(std::string name, scene_builder builder) {
  m_builders[std::move(name)] = std::move(builder);
}

std::shared_ptr<const load_handle> engine::load_scene_async(std::string_view name) {
  auto h = std::make_shared<load_handle>();
  h->scene_name = std::string(name);
  if (!has_scene(name)) {
    log("Scene '" + h->scene_name +
        "' couldn't be loaded: no scene of that name is registered. The current scene goes on.");
    h->failed = true;
    return h;
  }
  m_loads.push_back(h);
  return h;
}

void engine::load_first_scene(std::string_view name) {
  if (!has_scene(name)) {
    log("Scene '" + std::string(name) +
        "' couldn't be loaded: no scene of that name is registered.");
    return;
  }
  build_scene(std::string(name));
}

object* engine::find_object(std::string_view name) const {
  if (object* o = m_current->find_object(name)) return o;
  return m_persistent->find_object(name);
}

void engine::build_scene(const std::string& name) {
  // The old scene goes first: its sequences end before the new scene's components exist.
  m_pressed = nullptr;
  m_current.reset();
  m_order_dirty = true;
  auto fresh = std::make_unique<scene>(*this, name);
  m_building = fresh.get();
  m_in_scene_setup = true;
  m_builders.at(name)(*fresh);
  m_current = std::move(fresh);
  m_building = nullptr;

  // Creation for every component in the order it was added, then start-up in execution
  // order. A component added during either step is handled the same way afterwards.
  // New components land at the end of the scene's list, so only its tail needs a look.
  std::vector<component*> all = m_current->components();
  std::size_t known = all.size();
  for (std::size_t i = 0; i < all.size(); ++i) {
    component* c = all[i];
    c->m_awoken = true;
    c->awake();
    const auto& now = m_current->components();
    for (; known < now.size(); ++known) all.push_back(now[known]);
  }
  m_in_scene_setup = false;
  std::stable_sort(all.begin(), all.end(), [](const component* a, const component* b) {
    return a->execution_order() < b->execution_order();
  });
  for (component* c : all) {
    if (c->game_object().destroy_pending() || c->m_started) continue;
    c->m_started = true;
    c->start();
  }
  m_pending_start.erase(std::remove_if(m_pending_start.begin(), m_pending_start.end(),
                                       [](const component* c) { return c->m_started; }),
                        m_pending_start.end());
  for (engine_observer* o : m_observers) o->on_scene(name);
}

void engine::component_added(component& c) {
  static std::uint64_t next_creation = 1;
  c.m_creation_index = next_creation++;
  c.game_object().owner().register_component(&c);
  m_order_dirty = true;
  // Added while a scene is built or its components are created: build_scene takes it up.
  if (m_building || m_in_scene_setup) return;
  c.m_awoken = true;
  c.awake();
  m_pending_start.push_back(&c);
}

void engine::component_removed(component& c) {
  m_pending_start.erase(std::remove(m_pending_start.begin(), m_pending_start.end(), &c),
                        m_pending_start.end());
  m_order.erase(std::remove(m_order.begin(), m_order.end(), &c), m_order.end());
  if (m_pressed && &c.game_object() == m_pressed) m_pressed = nullptr;
}

const std::vector<component*>& engine::update_order() {
  if (m_order_dirty) {
    m_order.clear();
    for (const auto* list : {&m_current->components(), &m_persistent->components()})
      for (component* c : *list)
        if (!c->passive()) m_order.push_back(c);
    std::stable_sort(m_order.begin(), m_order.end(), [](const component* a, const component* b) {
      if (a->execution_order() != b->execution_order())
        return a->execution_order() < b->execution_order();
      return a->creation_index() < b->creation_index();
    });
    m_order_dirty = false;
  }
  return m_order;
}

void engine::set_ads(ad_sdk& sdk) {
  m_ads = &sdk;
  sdk.attach(*this);
}

void engine::frame(float real_delta) {
  // Ad notices raised since the last frame, on any thread, reach their handlers here:
  // between frames, on the game thread.
  m_ads->deliver_pending();
  read_input();
  m_unscaled_delta = std::clamp(real_delta, 0.0f, max_frame_time);
  m_unscaled_time += m_unscaled_delta;
  m_delta = m_unscaled_delta * m_time_scale;
  m_sched.advance(m_delta);
  advance_loads();
  dispatch_taps();
  run_fixed_steps();
  start_pending();
  run_updates();
  m_current->update_services(m_delta);
  m_sched.run_due();
  collect_destroyed();
  m_backend.render(*this);
  switch_scene_if_ready();
}

std::int64_t engine::pass_idle_frames(float frame_time) {
  if (!m_injected.empty() || !m_loads.empty() || !m_pending_start.empty() || m_destroy_pending ||
      m_pressed || m_app_paused || m_ads->pending_count() > 0 || m_current->has_services())
    return 0;
  double due = 0.0;
  if (!m_sched.next_due(due)) return 0;
  const float unscaled = std::clamp(frame_time, 0.0f, max_frame_time);
  const float scaled = unscaled * m_time_scale;
  // The components are asked last: it is the dearest look, and useless when the step is due
  // in the very next frame anyway.
  if (scaled <= 0.0f || m_sched.game_time() + scaled + 1e-9 >= due) return 0;
  for (component* c : update_order())
    if (c->m_started && c->keeps_time() && runs(c)) return 0;
  std::int64_t passed = 0;
  // Each frame passed over adds the same amounts as a frame that runs, so the clocks read
  // the same to the last bit; the frame that brings the step due then runs as usual.
  while (m_sched.game_time() + scaled + 1e-9 < due) {
    m_unscaled_delta = unscaled;
    m_unscaled_time += unscaled;
    m_delta = scaled;
    m_sched.advance(scaled);
    m_fixed_accumulator += m_delta;
    int steps = 0;
    while (m_fixed_accumulator >= fixed_step - 1e-9) {
      m_fixed_accumulator -= fixed_step;
      if (++steps > max_fixed_steps_per_frame) {
        m_fixed_accumulator = 0.0;
        break;
      }
    }
    ++passed;
  }
  return passed;
}

void engine::read_input() {
  m_input.begin_frame();
  if (!m_backend.poll(*this, m_input)) quit();
  if (!m_injected.empty()) {
    const injected_event ev = m_injected.front();
    m_injected.erase(m_injected.begin());
    switch (ev.what) {
      case injected_event::pointer_down:
        m_input.pointer_pressed = true;
        m_input.pointer_held = true;
        m_input.pointer_position = ev.point;
        m_input.pointer_screen = m_backend.canvas_to_window(ev.point);
        break;
      case injected_event::pointer_up:
        m_input.pointer_released = true;
        m_input.pointer_held = false;
        m_input.pointer_position = ev.point;
        m_input.pointer_screen = m_backend.canvas_to_window(ev.point);
        break;
      case injected_event::back:
        m_input.back_pressed = true;
        break;
    }
  }
}

namespace {
// The object's rectangle on the canvas: x, y of the bottom left, width, height.
glm::vec4 rect_of(const object& o) {
  const glm::vec3 c = o.world_position();
  const glm::vec3 s = glm::abs(o.world_scale());
  const glm::vec2 size = o.size * glm::vec2(s.x, s.y);
  return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
}

bool contains(const object& o, glm::vec2 p) {
  const glm::vec4 r = rect_of(o);
  return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}

bool takes_pointer(const object& o) {
  if (const image* im = o.get<image>(); im && im->enabled && im->raycast_target) return true;
  return o.get<button>() != nullptr;
}

// Depth first from the last-drawn object back to the first.
object* topmost(const std::vector<object*>& list, glm::vec2 p) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    object* o = *it;
    if (!o->active_self() || o->destroy_pending()) continue;
    if (object* hit = topmost(o->children(), p)) return hit;
    if (takes_pointer(*o) && contains(*o, p)) return o;
  }
  return nullptr;
}
}  // namespace

button* engine::button_of(object* o) {
  for (; o; o = o->parent())
    if (button* b = o->get<button>(); b && b->enabled) return b;
  return nullptr;
}

object* engine::hit_test(glm::vec2 canvas_point) const {
  if (object* o = topmost(m_persistent->roots(), canvas_point)) return o;
  return topmost(m_current->roots(), canvas_point);
}

std::vector<glm::vec4> engine::pointer_target_rects() const {
  std::vector<glm::vec4> rects;
  // What topmost would look through: the visible objects and their visible children.
  const std::function<void(const std::vector<object*>&)> visit = [&](const auto& list) {
    for (const object* o : list) {
      if (!o->active_self() || o->destroy_pending()) continue;
      if (takes_pointer(*o)) rects.push_back(rect_of(*o));
      visit(o->children());
    }
  };
  visit(m_persistent->roots());
  visit(m_current->roots());
  return rects;
}

void engine::dispatch_taps() {
  if (m_input.pointer_pressed) m_pressed = hit_test(m_input.pointer_position);
  if (!m_input.pointer_released) return;
  object* pressed = std::exchange(m_pressed, nullptr);
  if (!pressed) return;
  object* released = hit_test(m_input.pointer_position);
  button* b = button_of(released);
  // A tap counts when it is released over the control it went down on.
  if (b && b == button_of(pressed) && b->is_enabled() && runs(b)) b->click();
}

void engine::run_fixed_steps() {
  m_fixed_accumulator += m_delta;
  int steps = 0;
  while (m_fixed_accumulator >= fixed_step - 1e-9) {
    m_fixed_accumulator -= fixed_step;
    if (++steps > max_fixed_steps_per_frame) {
      m_fixed_accumulator = 0.0;
      break;
    }
    for (component* c : std::vector<component*>(update_order()))
      if (c->m_started && runs(c)) c->fixed_update();
  }
}

void engine::start_pending() {
  if (m_pending_start.empty()) return;
  std::vector<component*> batch;
  batch.swap(m_pending_start);
  std::stable_sort(batch.begin(), batch.end(), [](const component* a, const component* b) {
    return a->execution_order() < b->execution_order();
  });
  for (component* c : batch) {
    if (c->m_started || c->game_object().destroy_pending()) continue;
    c->m_started = true;
    c->start();
  }
}

void engine::run_updates() {
  // A copy, so that a component added during the walk waits for the next frame.
  const std::vector<component*> order = update_order();
  for (component* c : order)
    if (c->m_started && runs(c)) c->update();
}

void engine::destroy(object& o) {
  o.m_destroy_pending = true;
  m_destroy_pending = true;
}

void engine::collect_destroyed() {
  // Most frames destroy nothing; walking every object to find that out is not free.
  if (!m_destroy_pending) return;
  m_destroy_pending = false;
  const bool a = m_current->collect_destroyed();
  const bool b = m_persistent->collect_destroyed();
  if (a || b) m_order_dirty = true;
}

void engine::dont_destroy_on_load(object& o) {
  object* root = &o;
  while (root->parent()) root = root->parent();
  if (root->m_persistent) return;
  scene& from = root->owner();
  root->m_persistent = true;
  if (&from != m_persistent.get()) from.move_to(*root, *m_persistent);
  m_order_dirty = true;
}

void engine::advance_loads() {
  for (auto& h : m_loads)
    h->progress = std::min(load_ready_progress, h->progress + load_progress_per_frame);
}

void engine::switch_scene_if_ready() {
  auto it = std::find_if(m_loads.begin(), m_loads.end(),
                         [](const auto& h) { return h->progress >= load_ready_progress; });
  if (it == m_loads.end()) return;
  std::shared_ptr<load_handle> h = *it;
  m_loads.erase(it);
  build_scene(h->scene_name);
  h->progress = 1.0f;
  h->done = true;
}

void engine::log(std::string_view line) {
  for (engine_observer* o : m_observers) o->on_log(line);
}

void engine::remove_observer(engine_observer* o) {
  m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), o), m_observers.end());
}

void engine::open_url(std::string_view url) {
  for (engine_observer* o : m_observers) o->on_url(url);
  m_backend.open_url(url);
}

void engine::quit() {
  if (m_quit) return;
  m_quit = true;
  for (engine_observer* o : m_observers) o->on_quit();
}

void engine::set_application_paused(bool paused) {
  m_app_paused = paused;
  for (component* c : std::vector<component*>(update_order()))
    if (c->m_started && runs(c)) c->on_application_pause(paused);
}

int engine::play_sound(std::string_view clip) {
  if (!m_sound_on) return -1;
  for (engine_observer* o : m_observers) o->on_sound(clip);
  return m_backend.play_sound(clip);
}

void engine::stop_sound(int channel) { m_backend.stop_sound(channel); }

void engine::set_sound_on(bool on) {
  if (on == m_sound_on) return;
  m_sound_on = on;
  m_backend.set_sound_muted(!on);
}

void engine::inject_pointer(glm::vec2 canvas_point, bool down) {
  m_injected.push_back(
      {down ? injected_event::pointer_down : injected_event::pointer_up, canvas_point});
}

void engine::inject_back() { m_injected.push_back({injected_event::back, {}}); }

}  // namespace platform
