#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace platform {

// The objects of one loaded scene (or of the persistent set that lives for the run).
// A per-scene service (the navigation world, the collision world): made on first use, kept
// for the life of the scene, stepped once a frame after the components' per-frame steps.
class scene_service {
 public:
  virtual ~scene_service() = default;
  virtual void update(float /*delta*/) {}
};

class scene {
 public:
  scene(engine& e, std::string name);
  scene(const scene&) = delete;
  scene& operator=(const scene&) = delete;
  ~scene();

  const std::string& name() const { return m_name; }
  engine& eng() const { return *m_engine; }

  // A new, active object at the end of the parent's children (or of the roots).
  object& create(std::string name, object* parent = nullptr);

  const std::vector<object*>& roots() const { return m_roots; }
  // The first object with this name, at any depth, in creation order; destroyed ones are
  // skipped.
  object* find_object(std::string_view name) const;
  // Every live component, in creation order.
  const std::vector<component*>& components() const { return m_components; }
  std::size_t object_count() const { return m_objects.size(); }

  // The first live T in creation order. Game code asks for its controllers every frame from
  // dozens of places, so each type's members are listed once, on the first ask, and the list
  // is kept up as components come and go: an ask is a walk of the few members, not a cast of
  // every component of the scene.
  template <class T>
  T* find() const {
    for (const auto& [c, t] : members_of<T>())
      if (!c->game_object().destroy_pending()) return static_cast<T*>(t);
    return nullptr;
  }
  // The scene's service of type T, made on first use with T(scene&).
  template <class T>
  T& service() {
    for (const auto& s : m_services)
      if (auto* t = dynamic_cast<T*>(s.get())) return *t;
    m_services.push_back(std::make_unique<T>(*this));
    return static_cast<T&>(*m_services.back());
  }
  template <class T>
  T* find_service() const {
    for (const auto& s : m_services)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  bool has_services() const { return !m_services.empty(); }
  void update_services(float delta) {
    for (std::size_t i = 0; i < m_services.size(); ++i) m_services[i]->update(delta);
  }

  template <class T>
  std::vector<T*> find_all() const {
    std::vector<T*> out;
    for (const auto& [c, t] : members_of<T>())
      if (!c->game_object().destroy_pending()) out.push_back(static_cast<T*>(t));
    return out;
  }

 private:
  friend class object;
  friend class engine;

  // A component and the same object seen as the type its list is for (a cast may move the
  // pointer, so it is kept as the cast gave it).
  using member = std::pair<component*, void*>;
  // The components of one type, in creation order, made on the first find of that type.
  struct type_list {
    void* (*cast)(component*) = nullptr;  // none: not made yet
    std::vector<member> members;
  };

  template <class T>
  const std::vector<member>& members_of() const {
    const std::size_t slot = type_slot<T>();
    if (slot >= m_types.size()) m_types.resize(slot + 1);
    type_list& l = m_types[slot];
    if (!l.cast) {
      l.cast = [](component* c) -> void* { return dynamic_cast<T*>(c); };
      for (component* c : m_components)
        if (void* t = l.cast(c)) l.members.emplace_back(c, t);
    }
    return l.members;
  }
  // A small number for each type asked for, the same in every scene.
  static std::size_t next_type_slot();
  template <class T>
  static std::size_t type_slot() {
    static const std::size_t slot = next_type_slot();
    return slot;
  }

  void register_component(component* c);
  // Every type's list is made again on its next find.
  void forget_type_lists() { m_types.clear(); }
  // Removes the objects marked for destruction, children first. Returns true if any.
  bool collect_destroyed();
  void detach(object& o);
  // Moves a root object and its subtree into another scene.
  void move_to(object& root, scene& other);

  engine* m_engine;
  std::string m_name;
  // Declared before the objects so that the services outlive every component.
  std::vector<std::unique_ptr<scene_service>> m_services;
  std::vector<std::unique_ptr<object>> m_objects;
  std::vector<object*> m_roots;
  std::vector<component*> m_components;
  // By type_slot; lists of components of m_components only.
  mutable std::vector<type_list> m_types;
};

}  // namespace platform
