#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class component;
class engine;
class scene;

// The kinds of component the renderers look for on every object of a scene each frame. A
// class with one names it as its `kind`; an object notes the kinds it holds as they are
// added, so that looking for one it lacks is a test of a bit, not a dynamic_cast on each of
// its components: in a 3D match the UI pass alone asked some thousand objects for three of
// them each frame, for a few dozen that have any.
namespace component_kind {
constexpr std::uint32_t image = 1u << 0;
constexpr std::uint32_t text_label = 1u << 1;
constexpr std::uint32_t progress_bar = 1u << 2;
constexpr std::uint32_t button = 1u << 3;
constexpr std::uint32_t mesh_display = 1u << 4;
constexpr std::uint32_t particle_emitter = 1u << 5;
constexpr std::uint32_t directional_light = 1u << 6;
constexpr std::uint32_t blob_shadow = 1u << 7;
}  // namespace component_kind

// A node of the scene tree. The scene owns every object; pointers to objects stay valid for
// the life of their scene (destruction is deferred to a safe point of the frame).
class object {
 public:
  object(scene& owner, std::string name);
  object(const object&) = delete;
  object& operator=(const object&) = delete;
  ~object();

  const std::string& name() const { return m_name; }
  scene& owner() const { return *m_scene; }
  engine& eng() const;

  // Active flag of this object alone, and whether it and all its parents are active.
  bool active_self() const { return m_active; }
  bool active_in_hierarchy() const;
  void set_active(bool active) { m_active = active; }

  object* parent() const { return m_parent; }
  const std::vector<object*>& children() const { return m_children; }
  // Re-parents (nullptr = a root of the scene); keeps the local transform.
  void set_parent(object* parent);
  // Sibling order is drawing order: the last sibling is drawn over the others.
  void bring_to_front();
  int sibling_index() const;
  // The first descendant (depth first, in sibling order) with this name.
  object* find_child(std::string_view name) const;

  // Transform. Rotation is Euler angles in degrees, applied z, then x, then y; the 2D
  // scenes only use z, counter-clockwise positive.
  glm::vec3 local_position{0.0f};
  glm::vec3 local_rotation{0.0f};
  glm::vec3 local_scale{1.0f};
  // Size of a UI element's rectangle in canvas units, centred on its position.
  glm::vec2 size{0.0f};

  glm::mat4 local_matrix() const;
  glm::mat4 world_matrix() const;
  glm::vec3 world_position() const;
  void set_world_position(const glm::vec3& p);
  glm::vec3 world_scale() const;
  // World rotation as Euler angles in degrees (for 2D, the sum of the z turns).
  glm::vec3 world_rotation() const;
  float rotation_z() const { return local_rotation.z; }
  void set_rotation_z(float degrees) { local_rotation.z = degrees; }
  void rotate_z(float degrees) { local_rotation.z += degrees; }

  template <class T, class... args>
  T& add(args&&... a);
  template <class T>
  T* get() const {
    if constexpr (requires { T::kind; }) {
      if (!(m_kinds & T::kind)) return nullptr;
      // A class of another kind cannot be a T; one of T's kind may be a T or a sibling class
      // derived from T's kind, which the cast tells apart.
      for (const auto& c : m_components)
        if (kind_of(*c) & T::kind)
          if (auto* t = dynamic_cast<T*>(c.get())) return t;
      return nullptr;
    }
    for (const auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<component>>& components() const { return m_components; }
  // Whether any component added holds one of these kinds (component_kind).
  bool holds_any(std::uint32_t kinds) const { return (m_kinds & kinds) != 0; }
  // Whether this object or any below it may: false means none does, so that a renderer
  // passes over a whole subtree with nothing for it (the canvas under a 3D match, the board
  // under the canvas) without a look at each object. A kind once noted stays noted, so a
  // subtree that lost its last one is still walked, which only costs the walk.
  bool subtree_holds_any(std::uint32_t kinds) const { return (m_subtree_kinds & kinds) != 0; }
  // The kind a component was added as (component::kind_added; a template, as component is
  // only declared here).
  template <class C>
  static std::uint32_t kind_of(const C& c) {
    return c.kind_added();
  }

  bool destroy_pending() const { return m_destroy_pending; }
  bool persistent() const { return m_persistent; }

 private:
  friend class scene;
  friend class engine;

  std::string m_name;
  scene* m_scene;
  bool m_active = true;
  bool m_destroy_pending = false;
  bool m_persistent = false;
  object* m_parent = nullptr;
  std::vector<object*> m_children;
  std::vector<std::unique_ptr<component>> m_components;
  std::uint32_t m_kinds = 0;
  // The kinds of this object and of everything below it: always within each parent's.
  std::uint32_t m_subtree_kinds = 0;
  // The rotation part of the local matrix, for the angles it was last worked out for: most
  // objects keep their turn while they move, and the sines cost more than the rest.
  mutable glm::vec3 m_rotation_angles{0.0f};
  mutable glm::mat3 m_rotation{1.0f};
};

}  // namespace platform
