#include "platform/ui.hpp"

#include <algorithm>
#include <array>

#include "platform/audio_source.hpp"
#include "platform/engine.hpp"

namespace platform {

void button::click() {
  // A handler may rebind the button; run the list as it was when the tap landed.
  const auto listeners = m_listeners;
  for (const auto& fn : listeners) fn();
}

void progress_bar::set_value(float v) { m_value = std::clamp(v, min_value, max_value); }

float progress_bar::fraction() const {
  return max_value > min_value ? (m_value - min_value) / (max_value - min_value) : 0.0f;
}

void audio_source::play() {
  cancel_invoke("play_delayed");
  stop();
  m_channel = eng().play_sound(clip);
}

void audio_source::play_delayed(float delay) {
  cancel_invoke("play_delayed");
  invoke("play_delayed", delay, [this] {
    stop();
    m_channel = eng().play_sound(clip);
  });
}

void audio_source::stop() {
  cancel_invoke("play_delayed");
  if (m_channel >= 0) eng().stop_sound(m_channel);
  m_channel = -1;
}

namespace {

// An object's rectangle on the canvas, as the hit test sees it.
struct rectangle {
  glm::vec2 centre;
  glm::vec2 half;
  bool spans(const rectangle& r) const {
    return glm::all(glm::lessThanEqual(glm::abs(r.centre - centre) + r.half, half));
  }
};

rectangle rectangle_of(const object& o) {
  const glm::vec3 c = o.world_position();
  const glm::vec3 scale = glm::abs(o.world_scale());
  return {{c.x, c.y}, o.size * glm::vec2(scale.x, scale.y) * 0.5f};
}

bool inside(const object& o, const object& root) {
  for (const object* p = &o; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

}  // namespace

std::optional<glm::vec2> reachable_control_point(const engine& e, const object& o) {
  static constexpr std::array<glm::vec2, 9> spots = {{{0, 0},
                                                      {0, 0.6f},
                                                      {-0.8f, 0},
                                                      {0.8f, 0},
                                                      {0, -0.8f},
                                                      {-0.8f, 0.8f},
                                                      {0.8f, 0.8f},
                                                      {-0.8f, -0.8f},
                                                      {0.8f, -0.8f}}};
  const button* control = o.get<button>();
  if (!control) return std::nullopt;
  const rectangle own = rectangle_of(o);
  for (const glm::vec2 f : spots) {
    const glm::vec2 p = own.centre + f * own.half;
    object* hit = e.hit_test(p);
    if (engine::button_of(hit) == control) return p;
    // Hit testing walks the whole scene. When what lies over the centre is drawn above the
    // target and spans all of it, as a panel over the dice does, it is on top at every other
    // spot too; trying them would only repeat the walk eight times.
    if (f == spots[0] && hit && !inside(*hit, o) && rectangle_of(*hit).spans(own))
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace platform
