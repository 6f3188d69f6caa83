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

// Looping clips wrap; the others stop on their last frame. `factor` is the state's speed
// parameter, when it has one.
float advanced(const animator_state* s, const float* factor, float time, float delta) {
  const float speed = (s ? s->speed : 1.0f) * (factor ? *factor : 1.0f);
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
    if (const bound_transition* t = due_transition()) {
      enter(t->to, t->source->fade_seconds);
      evaluate();
    }
  }
}

bool animator::get_bool(std::string_view parameter) const {
  auto it = m_params.find(parameter);
  return it != m_params.end() && it->second;
}

void animator::set_float(std::string_view parameter, float value) {
  auto it = m_numbers.find(parameter);
  if (it == m_numbers.end())
    m_numbers.emplace(std::string(parameter), value);
  else
    it->second = value;
}

float animator::get_float(std::string_view parameter) const {
  auto it = m_numbers.find(parameter);
  return it != m_numbers.end() ? it->second : 1.0f;
}

const float* animator::speed_factor(int state) const {
  return state >= 0 && static_cast<std::size_t>(state) < m_speed_factors.size()
             ? m_speed_factors[static_cast<std::size_t>(state)]
             : nullptr;
}

int animator::state_index(std::string_view name) const {
  if (!controller) return -1;
  for (std::size_t i = 0; i < controller->states.size(); ++i)
    if (controller->states[i].name == name) return static_cast<int>(i);
  return -1;
}

const animator_state* animator::find_state(std::string_view name) const {
  return state_at(state_index(name));
}

const animator_state* animator::state_at(int index) const {
  if (!controller || index < 0 || index >= static_cast<int>(controller->states.size()))
    return nullptr;
  return &controller->states[static_cast<std::size_t>(index)];
}

const animator::bound_transition* animator::due_transition() const {
  if (!controller) return nullptr;
  const animator_state* current = state_at(m_current);
  const bool clip_done =
      !current || !current->clip || (!current->clip->loop && m_time >= current->clip->duration);
  for (const bound_transition& t : m_transitions) {
    if (t.from < 0 ? t.to == m_current : t.from != m_current) continue;
    if (t.conditions.empty()) {
      if (clip_done) return &t;
      continue;
    }
    const bool holds = std::all_of(t.conditions.begin(), t.conditions.end(),
                                   [](const auto& c) { return *c.first == c.second; });
    if (holds) return &t;
  }
  return nullptr;
}

void animator::bind() {
  if (m_bound || !controller) return;
  m_bound = true;
  object& self = game_object();
  std::map<std::string, std::size_t, std::less<>> part_index;
  for (const animator_state& s : controller->states) {
    if (!s.clip) continue;
    for (const part_track& t : s.clip->tracks) {
      if (part_index.count(t.part)) continue;
      part_index[t.part] = m_parts.size();
      // A model without one of the clip's parts still plays the others.
      m_parts.push_back(t.part.empty() ? &self : self.find_child(t.part));
    }
  }
  m_tracks.assign(controller->states.size(), std::vector<const part_track*>(m_parts.size()));
  for (std::size_t i = 0; i < controller->states.size(); ++i) {
    const animator_state& s = controller->states[i];
    if (!s.clip) continue;
    // The first non-empty track of a part is the one that plays.
    for (const part_track& t : s.clip->tracks) {
      const part_track*& slot = m_tracks[i][part_index[t.part]];
      if (!slot && !t.keys.empty()) slot = &t;
    }
  }
  m_entry_pose.assign(m_parts.size(), transform_key{});
  // std::map keeps its nodes where they are, so the flags and numbers can be read through
  // pointers.
  m_speed_factors.assign(controller->states.size(), nullptr);
  for (std::size_t i = 0; i < controller->states.size(); ++i) {
    const std::string& name = controller->states[i].speed_parameter;
    if (!name.empty()) m_speed_factors[i] = &m_numbers.try_emplace(name, 1.0f).first->second;
  }
  for (const animator_transition& t : controller->transitions) {
    bound_transition b{&t, t.from.empty() ? -1 : state_index(t.from), state_index(t.to), {}};
    assert(b.to >= 0 && "a transition leads to a state the controller does not have");
    // A transition from a state the controller does not have never fires.
    if (b.to < 0 || (!t.from.empty() && b.from < 0)) continue;
    for (const transition_condition& c : t.conditions)
      b.conditions.emplace_back(&m_params.try_emplace(c.parameter, false).first->second, c.value);
    m_transitions.push_back(std::move(b));
  }
}

void animator::enter(int state, float fade) {
  const animator_state* s = state_at(state);
  if (!s) return;
  bind();
  for (std::size_t i = 0; i < m_parts.size(); ++i)
    if (m_parts[i]) m_entry_pose[i] = pose_of(*m_parts[i]);
  const bool fades = fade > 0.0f && m_current >= 0;
  m_previous = fades ? m_current : -1;
  m_previous_time = m_time;
  m_fade = 0.0f;
  m_fade_total = fades ? fade : 0.0f;
  m_current = state;
  m_state = s->name;
  m_time = 0.0f;
}

void animator::start() {
  if (!controller) return;
  for (const std::string& p : controller->parameters) m_params.try_emplace(p, false);
  bind();
  const std::string& entry = controller->entry.empty() && !controller->states.empty()
                                 ? controller->states.front().name
                                 : controller->entry;
  enter(state_index(entry), 0.0f);
  evaluate();
}

void animator::update() {
  if (!controller) return;
  const float delta = delta_time() * time_factor;
  m_time = advanced(state_at(m_current), speed_factor(m_current), m_time, delta);
  if (m_previous >= 0) {
    m_previous_time =
        advanced(state_at(m_previous), speed_factor(m_previous), m_previous_time, delta);
    m_fade += delta;
  }
  const animator_state* playing = state_at(m_current);
  const bound_transition* due = due_transition();
  if (!due && m_previous < 0 && playing && playing->poses_per_second > 0.0f) {
    // A new pose only at the next tick of game time.
    const auto tick =
        static_cast<std::int64_t>(std::floor(eng().time() * playing->poses_per_second));
    if (tick != m_posed_tick) {
      evaluate();
      m_posed_tick = tick;
    }
    m_stepped_frame = eng().frame_count();
    return;
  }
  m_posed_tick = -1;
  // The state that is left shows its pose at this moment first, so that a clip played to
  // its end leaves its last key on the parts and a cross-fade starts from where it was.
  evaluate();
  if (due) {
    enter(due->to, due->source->fade_seconds);
    evaluate();
  }
  m_stepped_frame = eng().frame_count();
}

void animator::evaluate() {
  if (!controller) return;
  bind();
  const animator_state* current = state_at(m_current);
  const bool fading = m_previous >= 0;
  const float weight =
      fading && m_fade_total > 0.0f ? std::clamp(m_fade / m_fade_total, 0.0f, 1.0f) : 1.0f;
  const float time = current && current->clip ? m_time : 0.0f;
  static const std::vector<const part_track*> none;
  const auto& now_tracks = m_current >= 0 ? m_tracks[static_cast<std::size_t>(m_current)] : none;
  const auto& before_tracks =
      fading ? m_tracks[static_cast<std::size_t>(m_previous)] : none;
  for (std::size_t i = 0; i < m_parts.size(); ++i) {
    object* part = m_parts[i];
    if (!part) continue;
    const part_track* now = i < now_tracks.size() ? now_tracks[i] : nullptr;
    const part_track* before = i < before_tracks.size() ? before_tracks[i] : nullptr;
    if (!now && !before) continue;
    const transform_key& kept = m_entry_pose[i];
    const transform_key target = now ? sample(*now, time) : kept;
    if (!fading) {
      apply(*part, target);
      continue;
    }
    const transform_key source = before ? sample(*before, m_previous_time) : kept;
    apply(*part, mix(source, target, weight));
  }
  // The last step of a fade has written the new pose in full; the old state is done.
  if (fading && weight >= 1.0f) m_previous = -1;
}

}  // namespace platform
