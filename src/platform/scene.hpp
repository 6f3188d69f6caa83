#pragma once

#include <memory>
#include <string>
#include <string_view>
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

  template <class T>
  T* find() const {
    for (component* c : m_components)
      if (auto* t = dynamic_cast<T*>(c); t && !c->game_object().destroy_pending()) return t;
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
    for (component* c : m_components)
      if (auto* t = dynamic_cast<T*>(c); t && !c->game_object().destroy_pending())
        out.push_back(t);
    return out;
  }

 private:
  friend class object;
  friend class engine;

  void register_component(component* c) { m_components.push_back(c); }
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
};

}  // namespace platform
