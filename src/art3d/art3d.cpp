#include "art3d/art3d.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <map>
#include <mutex>
#include <set>

#include "art3d/embedded_files.hpp"
#include "art3d/mesh_shapes.hpp"
#include "art3d/model_library.hpp"
#include "art3d/palette.hpp"
#include "art3d/tuning.hpp"
#include "platform/engine.hpp"

namespace ludo::art3d {

namespace {

struct library {
  std::map<std::string, model_desc, std::less<>> models;
  std::map<std::string, std::vector<clip_desc>, std::less<>> clips;
  std::vector<std::string> errors;
};

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

const library& the_library() {
  static const library lib = [] {
    library l;
    parse_errors errors;
    for (const embedded_file& f : embedded_files()) {
      const std::string stem(f.name.substr(0, f.name.find('.')));
      if (ends_with(f.name, ".model"))
        l.models[stem] = parse_model(f.name, f.text, errors);
      else if (ends_with(f.name, ".clips"))
        l.clips[stem] = parse_clips(f.name, f.text, errors);
    }
    l.errors = std::move(errors.messages);
    return l;
  }();
  return lib;
}

struct character_art {
  const char* model;
  std::vector<std::string> clip_files;
};

const character_art& art_of(character_kind kind) {
  static const std::array<character_art, 4> arts{{
      {"arthur", {"humanoid"}},
      {"chaos_knight", {"humanoid", "chaos_knight"}},
      {"ekard", {"humanoid", "ekard"}},
      {"berserk", {"humanoid", "berserk"}},
  }};
  return arts[static_cast<std::size_t>(kind)];
}

}  // namespace

const std::vector<std::string>& library_errors() { return the_library().errors; }

const model_desc& find_model(std::string_view name) {
  static const model_desc none;
  const auto& models = the_library().models;
  const auto it = models.find(name);
  return it == models.end() ? none : it->second;
}

std::vector<clip_desc> find_clips(const std::vector<std::string>& files) {
  std::vector<clip_desc> out;
  const auto& all = the_library().clips;
  for (const std::string& f : files) {
    const auto it = all.find(f);
    if (it == all.end()) continue;
    for (const clip_desc& c : it->second) {
      const auto same = std::find_if(out.begin(), out.end(),
                                     [&](const clip_desc& o) { return o.name == c.name; });
      if (same != out.end())
        *same = c;
      else
        out.push_back(c);
    }
  }
  return out;
}

std::vector<std::string> model_names() {
  std::vector<std::string> out;
  for (const auto& [name, model] : the_library().models) out.push_back(name);
  return out;
}

std::vector<std::string> clip_file_names() {
  std::vector<std::string> out;
  for (const auto& [name, clips] : the_library().clips) out.push_back(name);
  return out;
}

glm::vec4 resolve_colour(const colour_ref& c, int seat) {
  glm::vec4 base(1.0f);
  if (c.name == "seat")
    base = seat_colour(seat);
  else if (c.name == "seat_dark")
    base = seat_colour_dark(seat);
  else if (c.name == "seat_light")
    base = seat_colour_light(seat);
  else
    base = palette_colour(c.name).value_or(glm::vec4(1.0f, 0.0f, 1.0f, 1.0f));
  return {glm::min(glm::vec3(base) * c.factor, glm::vec3(1.0f)), base.a};
}

namespace {

// How finely a shape is made.
enum class detail {
  // As the model says.
  full,
  // For the part seen small on screen: the round shapes with fewer sides (6 where they have
  // 8 or more, so a sphere keeps a ring round its middle), a rounded box as a plain box
  // between its flat faces and its rounded corners. The colours and the outline stay.
  far,
  // The stand-in that casts the shadow: cylinders and cones with fewer sides, spheres and
  // capsules with fewer where they have many (their corners stay on the true surface, and
  // the rings keep one round the middle), and a rounded box as a plain box as for `far`.
  // At the shadow map's texel of about 0.06 units, and with its soft edge, the shadow looks
  // the same.
  shadow,
};

// Appends one shape at the given detail.
void add_shape(platform::mesh_data& m, const shape_desc& s, const glm::mat4& at,
               const glm::vec4& c, detail d) {
  int segments = s.segments;
  const bool coarse = d != detail::full;
  if (d == detail::shadow && segments >= 8) {
    const bool ringed = s.kind == shape_kind::sphere || s.kind == shape_kind::capsule;
    segments = ringed ? std::max(8, segments * 3 / 4 / 4 * 4) : (segments * 3 + 2) / 4;
  } else if (d == detail::far && segments >= 8) {
    segments = 6;
  }
  switch (s.kind) {
    case shape_kind::box:
      add_box(m, at, s.size, c);
      break;
    case shape_kind::rounded_box:
      if (coarse) {
        // Faces 0.3 of the bevel's radius short of the true ones, so that the corners stand
        // out of the rounded ones by no more than 0.2 of it, well within the shadow's
        // lookup offset.
        const glm::vec3& z = s.size;
        const float r = std::clamp(s.bevel, 0.0f, std::min({z.x, z.y, z.z}) * 0.5f);
        add_box(m, at, s.size - glm::vec3(0.6f * r), c);
      } else {
        add_rounded_box(m, at, s.size, s.bevel, s.segments, c);
      }
      break;
    case shape_kind::cylinder:
    case shape_kind::cone:
      add_cylinder(m, at, s.size, s.taper, segments, c);
      break;
    case shape_kind::sphere:
      add_sphere(m, at, s.size, segments, c);
      break;
    case shape_kind::capsule:
      add_capsule(m, at, s.size, segments, c);
      break;
    case shape_kind::wedge:
      add_wedge(m, at, s.size, c);
      break;
    case shape_kind::gem:
      add_gem(m, at, s.size, c);
      break;
  }
}

}  // namespace

std::shared_ptr<const platform::mesh_data> part_mesh(const model_desc& model, const part_desc& part,
                                                     int seat, bool glow) {
  // The four characters of a seat, and every die, share their meshes; the renderer then
  // uploads each once.
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<const platform::mesh_data>> cache;
  const std::string key =
      model.name + "/" + part.name + "/" + std::to_string(seat) + (glow ? "/glow" : "");
  std::lock_guard lock(guard);
  if (const auto it = cache.find(key); it != cache.end()) return it->second;
  auto m = std::make_shared<platform::mesh_data>();
  // The glowing shapes cast no shadow; the lit ones get a coarser copy for the shadow map.
  auto proxy = glow ? nullptr : std::make_shared<platform::mesh_data>();
  auto far = std::make_shared<platform::mesh_data>();
  for (const shape_desc& s : part.shapes) {
    if (s.glow != glow) continue;
    const glm::mat4 at = placement(s.offset, s.rotation);
    const glm::vec4 c = resolve_colour(s.colour, seat);
    add_shape(*m, s, at, c, detail::full);
    add_shape(*far, s, at, c, detail::far);
    if (proxy) add_shape(*proxy, s, at, c, detail::shadow);
  }
  std::shared_ptr<const platform::mesh_data> out;
  if (!m->vertices.empty()) {
    finish_mesh(*m);
    if (proxy && proxy->indices.size() < m->indices.size()) {
      finish_mesh(*proxy);
      m->shadow_proxy = std::move(proxy);
    }
    // Worth a second copy only where it saves a good share of the triangles.
    if (far->indices.size() * 4 < m->indices.size() * 3) {
      finish_mesh(*far);
      m->far_copy = std::move(far);
    }
    out = std::move(m);
  }
  cache[key] = out;
  return out;
}

void build_model(platform::scene& s, platform::object& parent, const model_desc& model, int seat) {
  std::map<std::string, platform::object*> made;
  for (const part_desc& p : model.parts) {
    platform::object* holder = &parent;
    if (!p.parent.empty()) holder = made.at(p.parent);
    platform::object& o = s.create(p.name, holder);
    o.local_position = p.pivot;
    o.local_rotation = p.rotation;
    made[p.name] = &o;
    if (auto mesh = part_mesh(model, p, seat, false)) {
      platform::material mat;
      mat.sort_key = p.sort_key;
      o.add<platform::mesh_display>(std::move(mesh), mat);
    }
    if (auto mesh = part_mesh(model, p, seat, true)) {
      platform::material glow;
      glow.sort_key = p.sort_key;
      glow.lit = false;
      glow.casts_shadow = false;
      glow.emission = 1.0f;
      s.create(p.name + "_glow", &o).add<platform::mesh_display>(std::move(mesh), glow);
    }
  }
}

std::vector<std::shared_ptr<const platform::animation_clip>> make_clips(
    const std::vector<clip_desc>& clips, const model_desc& model) {
  std::set<std::string> moved;
  for (const clip_desc& c : clips)
    for (const track_desc& t : c.tracks)
      if (model.find(t.part)) moved.insert(t.part);
  std::vector<std::shared_ptr<const platform::animation_clip>> out;
  for (const clip_desc& c : clips) {
    auto clip = std::make_shared<platform::animation_clip>();
    clip->name = c.name;
    clip->duration = c.duration;
    clip->loop = c.loop;
    for (const std::string& name : moved) {
      const part_desc& part = *model.find(name);
      platform::part_track track;
      track.part = name;
      const auto given = std::find_if(c.tracks.begin(), c.tracks.end(),
                                      [&](const track_desc& t) { return t.part == name; });
      if (given != c.tracks.end()) {
        for (const key_desc& k : given->keys)
          track.keys.push_back(
              {k.time, part.pivot + k.offset, part.rotation + k.rotation, k.scale});
      } else {
        track.keys.push_back({0.0f, part.pivot, part.rotation, glm::vec3(1.0f)});
        track.keys.push_back({c.duration, part.pivot, part.rotation, glm::vec3(1.0f)});
      }
      clip->tracks.push_back(std::move(track));
    }
    out.push_back(std::move(clip));
  }
  return out;
}

character_kind kind_of_seat(int seat) {
  assert(seat >= 0 && seat < 4);
  return static_cast<character_kind>(seat & 3);
}

const char* model_of(character_kind kind) { return art_of(kind).model; }

platform::object& make_character(platform::scene& s, platform::object& root, character_kind kind) {
  platform::object& model = s.create(root.name() + "_model", &root);
  build_model(s, model, find_model(art_of(kind).model), static_cast<int>(kind));
  return model;
}

std::shared_ptr<const platform::animator_controller> character_controller(character_kind kind) {
  static std::mutex guard;
  static std::array<std::shared_ptr<const platform::animator_controller>, 4> made;
  std::lock_guard lock(guard);
  auto& slot = made[static_cast<std::size_t>(kind)];
  if (slot) return slot;
  const character_art& art = art_of(kind);
  auto c = std::make_shared<platform::animator_controller>();
  const std::vector<clip_desc> clips = find_clips(art.clip_files);
  const auto made_clips = make_clips(clips, find_model(art.model));
  for (std::size_t i = 0; i < made_clips.size(); ++i) {
    c->states.push_back({made_clips[i]->name, made_clips[i], 1.0f});
    // A clip that travels is played at the pace its walker really moves at.
    if (clips[i].stride > 0.0f) c->states.back().speed_parameter = run_pace_parameter;
  }
  c->parameters = {"walk", "attack", "killed"};
  c->entry = "idle";
  using cond = platform::transition_condition;
  // Being killed wins over everything, so it is looked at first; an attack never starts on
  // a fallen character.
  c->transitions = {
      {"", "killed", {cond{"killed", true}}, 0.1f},
      {"", "attack", {cond{"attack", true}, cond{"killed", false}}, 0.1f},
      {"attack", "walk", {cond{"attack", false}, cond{"walk", true}}, 0.15f},
      {"attack", "idle", {cond{"attack", false}, cond{"walk", false}}, 0.2f},
      {"idle", "walk", {cond{"walk", true}}, 0.12f},
      {"walk", "idle", {cond{"walk", false}}, 0.15f},
      {"killed", "get_up", {cond{"killed", false}}, 0.1f},
      {"get_up", "idle", {}, 0.2f},
  };
  slot = std::move(c);
  return slot;
}

std::shared_ptr<const platform::animator_controller> board_character_controller(
    character_kind kind) {
  static std::mutex guard;
  static std::array<std::shared_ptr<const platform::animator_controller>, 4> made;
  const auto shared = character_controller(kind);
  std::lock_guard lock(guard);
  auto& slot = made[static_cast<std::size_t>(kind)];
  if (slot) return slot;
  auto c = std::make_shared<platform::animator_controller>(*shared);
  for (platform::animator_state& st : c->states)
    if (st.name == "idle") st.poses_per_second = tuning::board_idle_poses_per_second;
  slot = std::move(c);
  return slot;
}

float run_speed(character_kind kind) {
  for (const clip_desc& c : find_clips(art_of(kind).clip_files))
    if (c.name == "walk") return c.stride / c.duration;
  return 0.0f;
}

}  // namespace ludo::art3d
