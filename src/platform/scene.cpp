#include "platform/scene.hpp"

#include <algorithm>

#include "platform/engine.hpp"

namespace platform {

scene::scene(engine& e, std::string name) : m_engine(&e), m_name(std::move(name)) {}

scene::~scene() {
  // Children before parents, latest first, so that nothing sees a half-destroyed parent.
  while (!m_objects.empty()) m_objects.pop_back();
}

object& scene::create(std::string name, object* parent) {
  m_objects.push_back(std::make_unique<object>(*this, std::move(name)));
  object& o = *m_objects.back();
  o.m_parent = parent;
  if (parent)
    parent->m_children.push_back(&o);
  else
    m_roots.push_back(&o);
  return o;
}

std::size_t scene::next_type_slot() {
  static std::size_t next = 0;
  return next++;
}

void scene::register_component(component* c) {
  m_components.push_back(c);
  // The newest component comes last in creation order, so it joins the end of each list.
  for (type_list& l : m_types)
    if (l.cast)
      if (void* t = l.cast(c)) l.members.emplace_back(c, t);
}

object* scene::find_object(std::string_view name) const {
  for (const auto& o : m_objects)
    if (o->m_name == name && !o->m_destroy_pending) return o.get();
  return nullptr;
}

void scene::detach(object& o) {
  auto& list = o.m_parent ? o.m_parent->m_children : m_roots;
  list.erase(std::remove(list.begin(), list.end(), &o), list.end());
}

bool scene::collect_destroyed() {
  // A destroyed parent takes its whole subtree with it.
  bool any = false;
  for (const auto& o : m_objects) {
    bool gone = false;
    for (const object* p = o.get(); p; p = p->m_parent) gone = gone || p->m_destroy_pending;
    o->m_destroy_pending = gone;
    any = any || gone;
  }
  if (!any) return false;
  const auto going = [](const component* c) { return c->game_object().m_destroy_pending; };
  std::erase_if(m_components, going);
  for (type_list& l : m_types)
    std::erase_if(l.members, [&](const member& m) { return going(m.first); });
  for (const auto& o : m_objects)
    if (o->m_destroy_pending && (!o->m_parent || !o->m_parent->m_destroy_pending)) detach(*o);
  // Erase from the back so that children (created after their parents) go first.
  for (std::size_t i = m_objects.size(); i-- > 0;)
    if (m_objects[i]->m_destroy_pending) m_objects.erase(m_objects.begin() + i);
  return true;
}

void scene::move_to(object& root, scene& other) {
  detach(root);
  other.m_roots.push_back(&root);
  std::vector<object*> subtree{&root};
  for (std::size_t i = 0; i < subtree.size(); ++i)
    for (object* c : subtree[i]->m_children) subtree.push_back(c);
  for (object* o : subtree) {
    o->m_scene = &other;
    auto it = std::find_if(m_objects.begin(), m_objects.end(),
                           [&](const auto& p) { return p.get() == o; });
    other.m_objects.push_back(std::move(*it));
    m_objects.erase(it);
    for (const auto& c : o->m_components) {
      m_components.erase(std::remove(m_components.begin(), m_components.end(), c.get()),
                         m_components.end());
      other.m_components.push_back(c.get());
    }
  }
  // The moved components left this scene's lists and belong in the other's, in their place.
  forget_type_lists();
  other.forget_type_lists();
  // Keep creation order among the moved components.
  std::stable_sort(other.m_components.begin(), other.m_components.end(),
                   [](const component* a, const component* b) {
                     return a->creation_index() < b->creation_index();
                   });
}

}  // namespace platform
