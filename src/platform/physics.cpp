#include "platform/physics.hpp"

#include <btBulletCollisionCommon.h>

#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "platform/engine.hpp"

namespace platform {

namespace {

btVector3 to_bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

}  // namespace

struct collision_world::impl {
  // One registered collider with its Bullet object. The shape is remade only when the box's
  // world size changes, which for board pieces is almost never.
  struct slot {
    box_collider* owner = nullptr;
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btCollisionObject> body;
    glm::vec3 half_extents{-1.0f};
    bool in_world = false;
  };

  // Only rays are cast here: contacts between colliders are never worked out, so the pools
  // that Bullet fills up front for contact manifolds and pair algorithms (4096 of each,
  // about 4 MiB a scene) are kept to one element; should anything ever ask for more, the
  // dispatcher allocates it on the heap.
  static btDefaultCollisionConstructionInfo ray_only_pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1;
    return info;
  }

  btDefaultCollisionConfiguration configuration{ray_only_pools()};
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  slot_map<slot, collider_tag> slots;

  // The slot a handle names, or nullptr (and one line) for a handle whose collider is gone.
  slot* find(scene& owner, collider_id id, const char* what) {
    slot* s = slots.get(id);
    if (!s) owner.eng().log(stale_handle_line("physics", what, "collider", id));
    return s;
  }

  static bool wanted(const box_collider& c) {
    const object& o = c.game_object();
    return c.enabled && !o.destroy_pending() && o.active_in_hierarchy();
  }

  void place(slot& s) {
    const box_collider& c = *s.owner;
    const object& o = c.game_object();
    const glm::mat4 m = o.world_matrix();
    const glm::vec3 half = glm::abs(c.size * o.world_scale()) * 0.5f;
    if (half != s.half_extents) {
      const bool was_in = s.in_world;
      if (was_in) world.removeCollisionObject(s.body.get());
      s.shape = std::make_unique<btBoxShape>(to_bt(half));
      // Bullet keeps the margin inside the box; a thin board square may be thinner than the
      // default margin, so the margin shrinks with the box.
      s.shape->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
      s.body->setCollisionShape(s.shape.get());
      s.half_extents = half;
      if (was_in) world.addCollisionObject(s.body.get());
    }
    btMatrix3x3 basis;
    glm::mat3 rotation(m);
    for (int i = 0; i < 3; ++i) rotation[i] = glm::normalize(rotation[i]);
    // btMatrix3x3 is stored by rows, glm by columns.
    basis.setValue(rotation[0].x, rotation[1].x, rotation[2].x, rotation[0].y, rotation[1].y,
                   rotation[2].y, rotation[0].z, rotation[1].z, rotation[2].z);
    const glm::vec3 centre = glm::vec3(m * glm::vec4(c.center, 1.0f));
    s.body->setWorldTransform(btTransform(basis, to_bt(centre)));
  }
};

collision_world::collision_world(scene& s) : m_scene(s), m_impl(std::make_unique<impl>()) {}

collision_world::~collision_world() {
  m_impl->slots.for_each([&](collider_id, impl::slot& s) {
    if (s.in_world) m_impl->world.removeCollisionObject(s.body.get());
    // A collider that outlives the scene (moved to the persistent objects) must not reach
    // back into this world.
    s.owner->detach();
  });
}

collider_id collision_world::add(box_collider& c) {
  impl::slot s;
  s.owner = &c;
  s.body = std::make_unique<btCollisionObject>();
  s.body->setUserPointer(&c);
  return m_impl->slots.insert(std::move(s));
}

void collision_world::remove(collider_id id) {
  impl::slot* s = m_impl->find(m_scene, id, "remove");
  if (!s) return;
  if (s->in_world) m_impl->world.removeCollisionObject(s->body.get());
  m_impl->slots.erase(id);
}

bool collision_world::valid(collider_id id) const { return m_impl->slots.valid(id); }

box_collider* collision_world::get(collider_id id) const {
  const impl::slot* s = m_impl->find(m_scene, id, "get");
  return s ? s->owner : nullptr;
}

void collision_world::sync() {
  m_impl->slots.for_each([&](collider_id, impl::slot& s) {
    const bool want = impl::wanted(*s.owner);
    if (want) {
      m_impl->place(s);
      if (!s.in_world) m_impl->world.addCollisionObject(s.body.get());
    } else if (s.in_world) {
      m_impl->world.removeCollisionObject(s.body.get());
    }
    s.in_world = want;
  });
  m_impl->world.updateAabbs();
}

std::optional<ray_hit> collision_world::raycast(const ray& r, float max_distance) {
  sync();
  const btVector3 from = to_bt(r.origin);
  const btVector3 to = to_bt(r.origin + r.direction * max_distance);
  btCollisionWorld::ClosestRayResultCallback result(from, to);
  m_impl->world.rayTest(from, to, result);
  if (!result.hasHit() || !result.m_collisionObject) return std::nullopt;
  const auto* c = static_cast<const box_collider*>(result.m_collisionObject->getUserPointer());
  ray_hit hit;
  hit.hit = &c->game_object();
  hit.point = to_glm(result.m_hitPointWorld);
  hit.distance = result.m_closestHitFraction * max_distance;
  return hit;
}

box_collider::~box_collider() {
  if (m_world) m_world->remove(m_id);
}

void box_collider::awake() {
  if (m_world) return;
  m_world = &game_object().owner().service<collision_world>();
  m_id = m_world->add(*this);
}

std::optional<ray_hit> raycast_from_main_camera(engine& e, glm::vec2 canvas_point) {
  const camera* cam = camera::main_camera(e);
  if (!cam) return std::nullopt;
  const std::optional<ray> r = cam->ray_through_canvas(canvas_point);
  if (!r) return std::nullopt;
  return e.current_scene().service<collision_world>().raycast(*r, cam->far_plane);
}

namespace {

// Where a point of the world shows on the canvas, inside the main camera's viewport.
std::optional<glm::vec2> on_screen(const camera& cam, const glm::vec3& at) {
  const glm::vec4 v = cam.viewport_canvas();
  const std::optional<glm::vec2> p = cam.project_to_canvas(at);
  if (!p || p->x < v.x || p->x > v.x + v.z || p->y < v.y || p->y > v.y + v.w) return std::nullopt;
  return p;
}

// The point of its collider's box `up` box heights above the centre, in the world.
glm::vec3 box_point(const object& o, const box_collider& c, float up) {
  return glm::vec3(o.world_matrix() * glm::vec4(c.center + glm::vec3(0, c.size.y * up, 0), 1));
}

}  // namespace

std::optional<glm::vec2> tap_point(engine& e, const object& o) {
  if (const std::optional<glm::vec2> p = reachable_tap_point(e, o)) return p;
  const camera* cam = camera::main_camera(e);
  if (!cam) return std::nullopt;
  const box_collider* c = o.get<box_collider>();
  // Nothing of it can be reached: where its centre shows, which is what a finger there hits.
  return on_screen(*cam, c ? box_point(o, *c, 0.0f) : o.world_position());
}

std::optional<glm::vec2> reachable_tap_point(engine& e, const object& o) {
  const camera* cam = camera::main_camera(e);
  if (!cam) return std::nullopt;
  // A control of the canvas takes a tap before the world sees it.
  const auto clear = [&e](const std::optional<glm::vec2>& p) { return p && !e.hit_test(*p); };
  const box_collider* c = o.get<box_collider>();
  if (!c || !c->enabled) {
    const std::optional<glm::vec2> p =
        on_screen(*cam, c ? box_point(o, *c, 0.0f) : o.world_position());
    return clear(p) ? p : std::nullopt;
  }
  // Where another box or a control stands before this one's centre (a character behind
  // another on a shared square, a die under a button), a finger aims at the part that
  // shows, higher up the body.
  for (const float up : {0.0f, 0.2f, 0.35f, 0.45f}) {
    const std::optional<glm::vec2> p = on_screen(*cam, box_point(o, *c, up));
    if (!clear(p)) continue;
    const std::optional<ray_hit> hit = raycast_from_main_camera(e, *p);
    if (hit && hit->hit == &o) return p;
  }
  return std::nullopt;
}

}  // namespace platform
