// The browser build's navigation, until Recast/Detour's web build is wired in behind this
// class: no navigation mesh is made, which the game already handles as on a desktop whose
// mesh cannot be made: the reason is logged once and every agent is placed at its
// destination instead of walking.
#include <cstdio>
#include <string>

#include "platform/engine.hpp"
#include "platform/navigation.hpp"

namespace platform {

struct navigation_world::impl {
  bool attempted = false;
};

navigation_world::navigation_world(scene& s) : m_scene(s), m_impl(std::make_unique<impl>()) {}

navigation_world::~navigation_world() = default;

void navigation_world::add_walkable(const std::vector<glm::vec3>&, const std::vector<int>&) {
  if (m_impl->attempted)
    m_scene.eng().log(
        "nav: walkable geometry added after the navigation mesh was built is ignored");
}

void navigation_world::add_walkable_rect(glm::vec2 min_xz, glm::vec2 max_xz, float y) {
  add_walkable({{min_xz.x, y, min_xz.y},
                {max_xz.x, y, min_xz.y},
                {max_xz.x, y, max_xz.y},
                {min_xz.x, y, max_xz.y}},
               {0, 2, 1, 0, 3, 2});
}

bool navigation_world::build() {
  if (!m_impl->attempted) {
    m_impl->attempted = true;
    m_scene.eng().log("nav: no navigation mesh for scene " + m_scene.name() +
                      ": the browser build has no navigation library; agents will be placed "
                      "at their destinations");
  }
  return false;
}

bool navigation_world::built() const { return false; }

std::optional<glm::vec3> navigation_world::nearest_point(const glm::vec3&) const {
  return std::nullopt;
}

std::optional<float> navigation_world::path_length(const glm::vec3&, const glm::vec3&) const {
  return std::nullopt;
}

void navigation_world::update(float) {}

void navigation_world::join(nav_agent&) { build(); }

void navigation_world::leave(nav_agent& a) {
  a.m_walking = false;
  a.m_velocity = glm::vec3(0.0f);
}

void navigation_world::set_destination(nav_agent& a, const glm::vec3& destination) {
  a.m_destination = destination;
  a.m_has_destination = true;
  a.m_walking = true;
  if (!a.enabled || !a.started()) return;
  place_at_destination(a);
}

void navigation_world::start_walk(nav_agent& a) { place_at_destination(a); }

void navigation_world::arrive(nav_agent& a) {
  a.m_walking = false;
  a.m_remaining = 0.0f;
}

void navigation_world::place_at_destination(nav_agent& a) {
  build();
  char line[160];
  std::snprintf(line, sizeof line, "nav agent %s could not reach (%.2f, %.2f): placed there",
                a.game_object().name().c_str(), a.m_destination.x, a.m_destination.z);
  m_scene.eng().log(line);
  a.m_walking = false;
  a.m_remaining = 0.0f;
  a.m_velocity = glm::vec3(0.0f);
  a.game_object().set_world_position(a.m_destination);
}

float navigation_world::remaining_distance(const nav_agent& a) const {
  return a.remaining_distance();
}

nav_agent::~nav_agent() {
  if (m_world) m_world->leave(*this);
}

navigation_world* nav_agent::world() {
  if (!m_world) m_world = &game_object().owner().service<navigation_world>();
  return m_world;
}

void nav_agent::start() {
  if (enabled) world()->join(*this);
}

void nav_agent::set_enabled(bool on) {
  enabled = on;
  if (!started()) return;
  if (on)
    world()->join(*this);
  else
    world()->leave(*this);
}

void nav_agent::set_destination(const glm::vec3& p) { world()->set_destination(*this, p); }

float nav_agent::remaining_distance() const {
  if (!m_walking) return 0.0f;
  return glm::length(glm::vec2(game_object().world_position().x - m_destination.x,
                               game_object().world_position().z - m_destination.z));
}

}  // namespace platform
