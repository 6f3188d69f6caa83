#include "platform/object.hpp"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "platform/component.hpp"
#include "platform/scene.hpp"

namespace platform {

object::object(scene& owner, std::string name) : m_name(std::move(name)), m_scene(&owner) {}

// Components go first, so that their destructors still see a whole object.
object::~object() {
  while (!m_components.empty()) m_components.pop_back();
}

engine& object::eng() const { return m_scene->eng(); }

bool object::active_in_hierarchy() const {
  for (const object* o = this; o; o = o->m_parent)
    if (!o->m_active) return false;
  return true;
}

void object::set_parent(object* parent) {
  if (parent == m_parent) return;
  m_scene->detach(*this);
  m_parent = parent;
  if (parent)
    parent->m_children.push_back(this);
  else
    m_scene->m_roots.push_back(this);
  // What this subtree holds now lies under the new parents too.
  for (object* p = parent; p; p = p->m_parent) p->m_subtree_kinds |= m_subtree_kinds;
}

void object::bring_to_front() {
  auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) std::rotate(it, it + 1, list.end());
}

int object::sibling_index() const {
  const auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

object* object::find_child(std::string_view name) const {
  for (object* c : m_children) {
    if (c->m_name == name && !c->m_destroy_pending) return c;
    if (object* d = c->find_child(name)) return d;
  }
  return nullptr;
}

glm::mat4 object::local_matrix() const {
  // The angles start at zero, where the kept rotation (the identity) is already right.
  // Comparing as bits keeps a NaN angle from being worked out again every time.
  if (std::memcmp(&m_rotation_angles, &local_rotation, sizeof local_rotation) != 0) {
    const glm::vec3 r = glm::radians(local_rotation);
    // z first, then x, then y, as the rotation fields document.
    m_rotation = glm::mat3(glm::eulerAngleY(r.y) * glm::eulerAngleX(r.x) * glm::eulerAngleZ(r.z));
    m_rotation_angles = local_rotation;
  }
  // translate(position) * rotation * scale, column by column: the same products.
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(m_rotation[0] * local_scale.x, 0.0f);
  m[1] = glm::vec4(m_rotation[1] * local_scale.y, 0.0f);
  m[2] = glm::vec4(m_rotation[2] * local_scale.z, 0.0f);
  m[3] = glm::vec4(local_position, 1.0f);
  return m;
}

glm::mat4 object::world_matrix() const {
  glm::mat4 m = local_matrix();
  for (const object* p = m_parent; p; p = p->m_parent) m = p->local_matrix() * m;
  return m;
}

glm::vec3 object::world_position() const { return glm::vec3(world_matrix()[3]); }

void object::set_world_position(const glm::vec3& p) {
  if (!m_parent) {
    local_position = p;
    return;
  }
  local_position = glm::vec3(glm::inverse(m_parent->world_matrix()) * glm::vec4(p, 1.0f));
}

glm::vec3 object::world_scale() const {
  glm::vec3 s = local_scale;
  for (const object* p = m_parent; p; p = p->m_parent) s *= p->local_scale;
  return s;
}

glm::vec3 object::world_rotation() const {
  glm::vec3 r = local_rotation;
  bool flat = local_rotation.x == 0.0f && local_rotation.y == 0.0f;
  for (const object* p = m_parent; p; p = p->m_parent) {
    r += p->local_rotation;
    flat = flat && p->local_rotation.x == 0.0f && p->local_rotation.y == 0.0f;
  }
  if (flat) return r;
  // A real 3D chain: read the angles back from the world matrix, without its scale.
  glm::mat4 m = world_matrix();
  for (int i = 0; i < 3; ++i) m[i] = glm::normalize(m[i]);
  float y = 0, x = 0, z = 0;
  glm::extractEulerAngleYXZ(m, y, x, z);
  return glm::degrees(glm::vec3(x, y, z));
}

}  // namespace platform
