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

bool is_character_model(std::string_view name) {
  for (character_kind kind : {character_kind::arthur, character_kind::chaos_knight,
                              character_kind::ekard, character_kind::berserk})
    if (name == art_of(kind).model) return true;
  return false;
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
  // For a character seen across the board, where a unit of the model spans 34 to 48
  // pixels, seen from above: round shapes under half a unit with six sides, rounded boxes
  // as they are, a thin and wide box as its two wide faces, shapes of a pixel or two left out,
  // and the faces that lie inside another shape of the part taken away. The colours and the
  // outline stay.
  coarse,
  // The stand-in that casts the shadow: cylinders and cones with fewer sides, spheres and
  // capsules with fewer where they have many (their corners stay on the true surface, and
  // the rings keep one round the middle), and a rounded box as a plain box as for `coarse`.
  // At the shadow map's texel of about 0.06 units, and with its soft edge, the shadow looks
  // the same.
  shadow,
};

// Below this size in every direction (model units) a shape is left out of the coarse copy:
// there it would cover a pixel or two (an eye, a stud).
constexpr float far_smallest_shape = 0.1f;

// Thinner than this (model units), a box of the coarse copy keeps only its two wide faces: its
// edges would be under a pixel wide.
constexpr float far_thinnest_box = 0.07f;

// The two wide faces of a thin box, facing out along its thinnest axis.
void add_plate(platform::mesh_data& m, const glm::mat4& at, glm::vec3 size, glm::vec4 c) {
  const int thin = size.x <= size.y && size.x <= size.z ? 0 : (size.y <= size.z ? 1 : 2);
  const int u = (thin + 1) % 3, v = (thin + 2) % 3;
  const glm::vec3 h = size * 0.5f;
  for (float sign : {-1.0f, 1.0f}) {
    std::vector<glm::vec3> corners;
    for (glm::vec2 k : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
      glm::vec3 q(0.0f);
      q[thin] = sign * h[thin];
      q[u] = k.x * h[u];
      q[v] = k.y * h[v];
      corners.push_back(glm::vec3(at * glm::vec4(q, 1.0f)));
    }
    glm::vec3 out(0.0f);
    out[thin] = sign;
    add_polygon(m, corners, c, glm::vec3(at * glm::vec4(out, 0.0f)));
  }
}

// From this size (model units) a round shape of the coarse copy keeps the sides the model gives
// it (a robe, a helmet), below it six at most. Four sides turn a limb or a plume into a
// square rod whose two faces lean 45 degrees away from the light and the eye, which reads
// darker and thinner than the round one.
constexpr float far_large_round_shape = 0.5f;

// A thin box is a plate, kept as its two wide faces, only where it is wide as well: a thin
// rod (a glowing blade edge) shows its narrow face to the camera.
bool is_plate(const glm::vec3& size) {
  const float thin = std::min({size.x, size.y, size.z});
  const float middle = size.x + size.y + size.z - thin - std::max({size.x, size.y, size.z});
  return thin < far_thinnest_box && middle >= far_smallest_shape;
}

// Appends one shape at the given detail.
void add_shape(platform::mesh_data& m, const shape_desc& s, const glm::mat4& at, const glm::vec4& c,
               detail d) {
  int segments = s.segments;
  const bool coarse = d != detail::full;
  if (d == detail::shadow && segments >= 8) {
    const bool ringed = s.kind == shape_kind::sphere || s.kind == shape_kind::capsule;
    segments = ringed ? std::max(8, segments * 3 / 4 / 4 * 4) : (segments * 3 + 2) / 4;
  } else if (d == detail::coarse) {
    if (std::max({s.size.x, s.size.y, s.size.z}) < far_smallest_shape) return;
    // The sides a round shape needs for its outline and its shading to stay round at the
    // size it shows: all of them for a robe or a helmet, six for a limb or a plume.
    if (std::max(s.size.x, s.size.z) < far_large_round_shape) segments = std::min(segments, 6);
  }
  switch (s.kind) {
    case shape_kind::box:
      if (d == detail::coarse && is_plate(s.size))
        add_plate(m, at, s.size, c);
      else
        add_box(m, at, s.size, c);
      break;
    case shape_kind::rounded_box:
      if (d == detail::coarse) {
        // As the model makes it. The bevel's facets lean part way to the light and the eye
        // and carry most of a body's highlight: cut to one 45-degree facet, or to a plain
        // box's edge, a head or a body reads darker, and a foot or a trim loses its light
        // edge, even where each facet is a pixel or two.
        add_rounded_box(m, at, s.size, s.bevel, s.segments, c);
      } else if (coarse) {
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

// Whether p lies inside the convex shape made of `hull`'s triangles, by more than a hair:
// a face that only touches another shape's face stays.
bool strictly_inside(const platform::mesh_data& hull, glm::vec3 p) {
  if (hull.indices.empty()) return false;
  for (std::size_t i = 0; i + 2 < hull.indices.size(); i += 3) {
    const platform::mesh_vertex& a = hull.vertices[hull.indices[i]];
    if (glm::dot(p - a.position, a.normal) > -1e-3f) return false;
  }
  return true;
}

// The coarse copy of a part: each shape at the coarse detail, without the triangles that lie
// wholly inside another of the part's shapes (all of them convex), which no one sees.
platform::mesh_data coarse_part(const std::vector<const shape_desc*>& shapes, int seat) {
  std::vector<platform::mesh_data> pieces;
  // A thin box's two faces enclose nothing, so they hide nothing either.
  std::vector<bool> encloses;
  for (const shape_desc* s : shapes) {
    encloses.push_back(!(s->kind == shape_kind::box && is_plate(s->size)));
    pieces.emplace_back();
    add_shape(pieces.back(), *s, placement(s->offset, s->rotation), resolve_colour(s->colour, seat),
              detail::coarse);
  }
  platform::mesh_data out;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const platform::mesh_data& piece = pieces[k];
    for (std::size_t i = 0; i + 2 < piece.indices.size(); i += 3) {
      const glm::vec3 a = piece.vertices[piece.indices[i]].position;
      const glm::vec3 b = piece.vertices[piece.indices[i + 1]].position;
      const glm::vec3 c = piece.vertices[piece.indices[i + 2]].position;
      bool hidden = false;
      for (std::size_t j = 0; j < pieces.size() && !hidden; ++j)
        hidden = j != k && encloses[j] && strictly_inside(pieces[j], a) &&
                 strictly_inside(pieces[j], b) && strictly_inside(pieces[j], c);
      if (hidden) continue;
      const auto first = static_cast<std::uint32_t>(out.vertices.size());
      for (std::size_t corner = 0; corner < 3; ++corner)
        out.vertices.push_back(piece.vertices[piece.indices[i + corner]]);
      out.indices.insert(out.indices.end(), {first, first + 1, first + 2});
    }
  }
  return out;
}

// A part's shapes of one look (glowing or lit) made at one detail, finished; the coarse
// copy with the faces inside other shapes taken away.
platform::mesh_data part_at(const std::vector<shape_desc>& shapes, int seat, detail d) {
  platform::mesh_data m;
  if (d == detail::coarse) {
    std::vector<const shape_desc*> in;
    for (const shape_desc& s : shapes) in.push_back(&s);
    m = coarse_part(in, seat);
  } else {
    for (const shape_desc& s : shapes)
      add_shape(m, s, placement(s.offset, s.rotation), resolve_colour(s.colour, seat), d);
  }
  if (!m.vertices.empty()) finish_mesh(m);
  return m;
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
  // Kept for making the arrays again: the cache hands the same meshes out for as long as
  // the game runs, and the renderer lets each one's arrays go once it is on the card.
  auto shapes = std::make_shared<std::vector<shape_desc>>();
  for (const shape_desc& s : part.shapes)
    if (s.glow == glow) shapes->push_back(s);
  const auto make = [shapes, seat](detail d) {
    auto m = std::make_shared<platform::mesh_data>(part_at(*shapes, seat, d));
    m->remake = [shapes, seat, d] { return part_at(*shapes, seat, d); };
    return m;
  };
  std::shared_ptr<const platform::mesh_data> out;
  if (auto m = make(detail::full); !m->vertices.empty()) {
    // The glowing shapes cast no shadow; the lit ones get a coarser copy for the shadow map.
    if (!glow)
      if (auto proxy = make(detail::shadow); proxy->indices.size() < m->indices.size())
        m->shadow_proxy = std::move(proxy);
    // Only a character is ever seen small: the dice are made large enough to show their
    // pips from anywhere on the board, and the stage is seen only from its own camera. And
    // the copy is worth keeping only where it saves a good share of the triangles.
    if (is_character_model(model.name))
      if (auto coarse = make(detail::coarse); coarse->indices.size() * 4 < m->indices.size() * 3)
        m->coarse_copy = std::move(coarse);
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
