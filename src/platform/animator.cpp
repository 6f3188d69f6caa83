#include "platform/animator.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine.hpp"

namespace platform {

namespace {

transform_key mix(const transform_key& a, const transform_key& b, float t) {
  transform_key k;
  k.position = glm::mix(a.position, b.position, t);
  // Angles blend one by one, as they are keyed: a clip that turns a part by 350 degrees
  // means the long way round.
  k.rotation = glm::mix(a.rotation, b.rotation, t);
  k.scale = glm::mix(a.scale, b.scale, t);
  return k;
}

transform_key sample(const part_track& track, float t) {
  const auto& keys = track.keys;
  if (t <= keys.front().time) return keys.front();
  if (t >= keys.back().time) return keys.back();
  const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float v, const transform_key& k) { return v < k.time; });
  const transform_key& b = *next;
  const transform_key& a = *(next - 1);
  const float span = b.time - a.time;
  return mix(a, b, span > 0.0f ? (t - a.time) / span : 1.0f);
}

const part_track* track_of(const animator_state* s, std::string_view part) {
  if (!s || !s->clip) return nullptr;
  for (const part_track& t : s->clip->tracks)
    if (t.part == part && !t.keys.empty()) return &t;
  return nullptr;
}

// Looping clips wrap; the others stop on their last frame.
float advanced(const animator_state* s, float time, float delta) {
  const float speed = s ? s->speed : 1.0f;
  time += delta * speed;
  const float duration = s && s->clip ? s->clip->duration : 0.0f;
  if (s && s->clip && s->clip->loop && duration > 0.0f) {
    time = std::fmod(time, duration);
    if (time < 0.0f) time += duration;
    return time;
  }
  return std::clamp(time, 0.0f, duration);
}

transform_key pose_of(const object& o) {
  transform_key k;
  k.position = o.local_position;
  k.rotation = o.local_rotation;
  k.scale = o.local_scale;
  return k;
}

void apply(object& o, const transform_key& k) {
  o.local_position = k.position;
  o.local_rotation = k.rotation;
  o.local_scale = k.scale;
}

}  // namespace

void animator::set_bool(std::string_view parameter, bool value) {
  auto it = m_params.find(parameter);
  if (it == m_params.end())
    m_params.emplace(std::string(parameter), value);
  else
    it->second = value;
  // Set after this frame's step (by a component that runs later), the parameter still
  // takes effect in this frame, so state() never lags behind the parameters.
  const bool running = started() && enabled && game_object().active_in_hierarchy();
  if (running && m_stepped_frame == eng().frame_count()) {
    if (const animator_transition* t = due_transition()) {
      enter(t->to, t->fade_seconds);
      evaluate();
    }
  }
}

bool animator::get_bool(std::string_view parameter) const {
  auto it = m_params.find(parameter);
  return it != m_params.end() && it->second;
}

const animator_state* animator::find_state(std::string_view name) const {
  if (!controller) return nullptr;
  for (const animator_state& s : controller->states)
    if (s.name == name) return &s;
  return nullptr;
}

const animator_transition* animator::due_transition() const {
  if (!controller) return nullptr;
  const animator_state* current = find_state(m_state);
  const bool clip_done =
      !current || !current->clip || (!current->clip->loop && m_time >= current->clip->duration);
  for (const animator_transition& t : controller->transitions) {
    if (t.from.empty() ? t.to == m_state : t.from != m_state) continue;
    if (t.conditions.empty()) {
      if (clip_done) return &t;
      continue;
    }
    const bool holds = std::all_of(
        t.conditions.begin(), t.conditions.end(),
        [this](const transition_condition& c) { return get_bool(c.parameter) == c.value; });
    if (holds) return &t;
  }
  return nullptr;
}

void animator::bind() {
  if (m_bound || !controller) return;
  m_bound = true;
  object& self = game_object();
  for (const animator_state& s : controller->states) {
    if (!s.clip) continue;
    for (const part_track& t : s.clip->tracks) {
      if (m_parts.count(t.part)) continue;
      // A model without one of the clip's parts still plays the others.
      m_parts[t.part] = t.part.empty() ? &self : self.find_child(t.part);
    }
  }
}

void animator::enter(const std::string& name, float fade) {
  assert(find_state(name) && "a transition leads to a state the controller does not have");
  if (!find_state(name)) return;
  bind();
  m_entry_pose.clear();
  for (const auto& [part_name, part] : m_parts)
    if (part) m_entry_pose[part] = pose_of(*part);
  const bool fades = fade > 0.0f && !m_state.empty();
  m_previous = fades ? m_state : std::string();
  m_previous_time = m_time;
  m_fade = 0.0f;
  m_fade_total = fades ? fade : 0.0f;
  m_state = name;
  m_time = 0.0f;
}

void animator::start() {
  if (!controller) return;
  for (const std::string& p : controller->parameters) m_params.try_emplace(p, false);
  const std::string& entry = controller->entry.empty() && !controller->states.empty()
                                 ? controller->states.front().name
                                 : controller->entry;
  if (find_state(entry)) enter(entry, 0.0f);
  evaluate();
}

void animator::update() {
  if (!controller) return;
  const float delta = delta_time();
  m_time = advanced(find_state(m_state), m_time, delta);
  if (!m_previous.empty()) {
    m_previous_time = advanced(find_state(m_previous), m_previous_time, delta);
    m_fade += delta;
  }
  // The state that is left shows its pose at this moment first, so that a clip played to
  // its end leaves its last key on the parts and a cross-fade starts from where it was.
  evaluate();
  if (const animator_transition* t = due_transition()) {
    enter(t->to, t->fade_seconds);
    evaluate();
  }
  m_stepped_frame = eng().frame_count();
}

void animator::evaluate() {
  if (!controller) return;
  bind();
  const animator_state* current = find_state(m_state);
  const animator_state* previous = m_previous.empty() ? nullptr : find_state(m_previous);
  const float weight =
      previous && m_fade_total > 0.0f ? std::clamp(m_fade / m_fade_total, 0.0f, 1.0f) : 1.0f;
  const float time = current && current->clip ? m_time : 0.0f;
  for (const auto& [name, part] : m_parts) {
    if (!part) continue;
    const part_track* now = track_of(current, name);
    const part_track* before = track_of(previous, name);
    if (!now && !before) continue;
    const auto entry = m_entry_pose.find(part);
    const transform_key kept = entry != m_entry_pose.end() ? entry->second : pose_of(*part);
    const transform_key target = now ? sample(*now, time) : kept;
    if (!previous) {
      apply(*part, target);
      continue;
    }
    const transform_key source = before ? sample(*before, m_previous_time) : kept;
    apply(*part, mix(source, target, weight));
  }
  // The last step of a fade has written the new pose in full; the old state is done.
  if (previous && weight >= 1.0f) m_previous.clear();
}

}  // namespace platform
