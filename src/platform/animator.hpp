#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"

namespace platform {

// One key of a part's local transform. Rotation is Euler degrees as on objects.
struct transform_key {
  float time = 0.0f;
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};
  glm::vec3 scale{1.0f};
};

// Keys of one named part of a model (found among the animated object's descendants, or the
// object itself when the name is empty). Keys are sorted by time; between keys the
// transform is interpolated linearly (rotation per angle).
struct part_track {
  std::string part;
  std::vector<transform_key> keys;
};

struct animation_clip {
  std::string name;
  float duration = 1.0f;
  bool loop = true;
  std::vector<part_track> tracks;
};

// A condition of a transition: the boolean parameter must have this value.
struct transition_condition {
  std::string parameter;
  bool value = true;
};

struct animator_transition {
  // The state it leaves; empty = from any state other than `to`.
  std::string from;
  std::string to;
  // All must hold. With none, the transition is taken once `from`'s clip has played to its
  // end (for clips that do not loop).
  std::vector<transition_condition> conditions;
  float fade_seconds = 0.15f;
};

struct animator_state {
  std::string name;
  std::shared_ptr<const animation_clip> clip;
  float speed = 1.0f;
  // A number parameter that multiplies `speed`, 1 until the game sets it: for a clip whose
  // pace the game keeps in step with something of its own each frame (a run cycle with the
  // speed its walker really moves at). Empty: the state plays at `speed` alone.
  std::string speed_parameter{};
  // At most this many new poses a second while the state plays on its own (no cross-fade
  // under way); 0 = a new pose every frame. The poses are taken at ticks of game time, the
  // same for every animator at that rate, so that the frames between show the same picture
  // and the renderer need not draw them again: for slow, small motion (a character seen
  // across the board, breathing while it waits), where steps of 1/20 s do not show.
  float poses_per_second = 0.0f;
};

// States, parameters and transitions; shared by every character of a kind.
struct animator_controller {
  std::vector<animator_state> states;
  std::vector<animator_transition> transitions;
  std::vector<std::string> parameters;
  // The state entered when the animator starts.
  std::string entry;
};

// Plays a controller on its object's parts. Switched off (enabled = false) it gets no
// per-frame step, so the pose stays as it was.
class animator : public component {
 public:
  animator() = default;
  explicit animator(std::shared_ptr<const animator_controller> c) : controller(std::move(c)) {}

  std::shared_ptr<const animator_controller> controller;
  // How many times faster than game time this animator plays its clips and cross-fades.
  float time_factor = 1.0f;

  void set_bool(std::string_view parameter, bool value);
  bool get_bool(std::string_view parameter) const;
  // Number parameters, read by the states whose `speed_parameter` names them; 1 until set.
  void set_float(std::string_view parameter, float value);
  float get_float(std::string_view parameter) const;
  const std::map<std::string, bool, std::less<>>& parameters() const { return m_params; }
  // The state now playing (the target of a cross-fade under way), or empty.
  const std::string& state() const { return m_state; }
  // Seconds into the current state's clip.
  float state_time() const { return m_time; }

  void start() override;
  void update() override;
  // Poses the parts at `seconds` of the current state, without advancing time.
  void evaluate();

 private:
  // A transition with its states and its conditions' parameters looked up once, so that a
  // frame compares numbers and reads flags instead of names.
  struct bound_transition {
    const animator_transition* source;
    int from;  // -1: from any state but `to`
    int to;
    std::vector<std::pair<const bool*, bool>> conditions;
  };

  const animator_state* find_state(std::string_view name) const;
  int state_index(std::string_view name) const;
  const animator_state* state_at(int index) const;
  const bound_transition* due_transition() const;
  const float* speed_factor(int state) const;
  void enter(int state, float fade);
  void bind();

  std::map<std::string, bool, std::less<>> m_params;
  std::map<std::string, float, std::less<>> m_numbers;
  // Per state (by index), the number parameter that multiplies its speed, or nullptr.
  std::vector<const float*> m_speed_factors;
  std::string m_state;
  int m_current = -1;
  float m_time = 0.0f;
  int m_previous = -1;
  float m_previous_time = 0.0f;
  float m_fade = 0.0f;
  float m_fade_total = 0.0f;
  // The parts that any clip moves, and per state (by index) each part's track or nullptr.
  std::vector<object*> m_parts;
  std::vector<std::vector<const part_track*>> m_tracks;
  std::vector<bound_transition> m_transitions;
  // Each part's local transform when the current state began: what a part without a track
  // in the state keeps, and what a cross-fade blends from where the old state had no track.
  std::vector<transform_key> m_entry_pose;
  bool m_bound = false;
  // The frame of the last per-frame step, so that a parameter set after it still shows in
  // the same frame's state.
  std::int64_t m_stepped_frame = -1;
  // The tick of game time whose pose the parts show, for a state with a pose rate; -1 when
  // they show another pose (a cross-fade, another state).
  std::int64_t m_posed_tick = -1;
};

}  // namespace platform
