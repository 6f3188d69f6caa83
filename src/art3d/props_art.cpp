/*
 * Builds the die, the seat marker, the turn glow and the winner's stage, banner and sunburst. The
 * die and the stage come from the model library; the others append shapes to a mesh_data, pass it
 * through finish and hang the result on an object as a mesh_display. The banner, the sunburst and
 * the die's controller are built on first use and shared from then on, and the marker keeps one
 * mesh per seat. The glow is built anew on each call, since its radius may differ.
 */
#include <array>
#include <cassert>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string_view>

#include "art3d/art3d.hpp"
#include "art3d/mesh_shapes.hpp"
#include "art3d/model_library.hpp"
#include "art3d/palette.hpp"
#include "platform/engine.hpp"

namespace ludo::art3d {

namespace {

constexpr float pi = 3.14159265358979f;

glm::vec4 colour(std::string_view name, float alpha = 1.0f) {
  // The lookup is dereferenced unchecked, so the name must be in the palette. The alpha passed in
  // replaces the palette's own 1.
  glm::vec4 c = *palette_colour(name);
  c.a = alpha;
  return c;
}

// Unlit and fully emissive, so the vertex colours show at their own strength; transparent, so the
// vertex alphas of the glow and the rays take effect.
platform::material glowing() {
  platform::material m;
  m.lit = false;
  m.casts_shadow = false;
  m.transparent = true;
  m.emission = 1.0f;
  return m;
}

// The letters of the banner, 5 x 7 cells, top row first.
struct glyph {
  char letter;
  std::array<std::string_view, 7> rows;
};
// Holds just the letters of WINNER. Another text needs its letters added here first, as
// add_lettering asserts on one it can't find.
constexpr std::array<glyph, 5> font{{
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'N', {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
}};

const glyph* find_glyph(char c) {
  for (const glyph& g : font)
    if (g.letter == c) return &g;
  return nullptr;
}

// Blocky letters standing in the x-y plane, facing -z, centred on `centre`; each run of
// filled cells in a row is one box.
void add_lettering(platform::mesh_data& m, std::string_view text, glm::vec3 centre, float cell,
                   float depth, glm::vec4 c) {
  // A letter takes five cells plus one of gap, and the width drops the gap after the last. Six
  // letters at cell 0.16 advance by 0.96 and span 5.6, which fits the banner's 5.9 ribbon.
  const float advance = 6 * cell;
  const float width = advance * static_cast<float>(text.size()) - cell;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const glyph* g = find_glyph(text[i]);
    assert(g && "the banner's font lacks a letter");
    if (!g) continue;
    const float left = centre.x - width / 2 + advance * static_cast<float>(i);
    for (int row = 0; row < 7; ++row) {
      const std::string_view r = g->rows[static_cast<std::size_t>(row)];
      // The loop header has no increment: the body moves col on by one over an empty cell, or to
      // the end of a run. "##..#" gives a box over columns 0 to 1 and another over column 4.
      for (std::size_t col = 0; col < r.size();) {
        if (r[col] != '#') {
          ++col;
          continue;
        }
        std::size_t end = col;
        while (end < r.size() && r[end] == '#') ++end;
        const float x0 = left + cell * static_cast<float>(col);
        const float x1 = left + cell * static_cast<float>(end);
        // Row 3 is the middle of seven and lands on centre.y; row 0 lies three cells above it and
        // row 6 three below.
        const float y = centre.y + cell * (3.0f - static_cast<float>(row));
        add_box(m, placement({(x0 + x1) / 2, y, centre.z}), {x1 - x0, cell, depth}, c);
        col = end;
      }
    }
  }
}

// The mesh is const once it leaves here, because several displays may share it. Shapes and
// recolouring must come before this call.
std::shared_ptr<const platform::mesh_data> finish(platform::mesh_data&& m) {
  finish_mesh(m);
  return std::make_shared<const platform::mesh_data>(std::move(m));
}

}  // namespace

void make_die(platform::scene& s, platform::object& root, int seat) {
  build_model(s, root, find_model("die"), seat);
}

std::shared_ptr<const platform::animator_controller> die_controller() {
  static const auto controller = [] {
    auto c = std::make_shared<platform::animator_controller>();
    // Each state takes its clip's name, so the entry and the transitions below work only while the
    // die's clips are called "roll" and "rest".
    for (auto& clip : make_clips(find_clips({"die"}), find_model("die")))
      c->states.push_back({clip->name, clip, 1.0f});
    c->parameters = {"rest"};
    c->entry = "roll";
    // One flag drives both directions: "rest" set to true leads from roll to rest, and false leads
    // back.
    c->transitions = {
        {"roll", "rest", {{"rest", true}}, 0.1f},
        {"rest", "roll", {{"rest", false}}, 0.05f},
    };
    return std::shared_ptr<const platform::animator_controller>(std::move(c));
  }();
  return controller;
}

// Overwrites the body's whole local pose, so nothing an animation left there remains: the position
// returns to the model's pivot, the rotation shows the value and the scale is 1.
void settle_die(platform::object& root, int value) {
  platform::object* body = root.find_child("die_body");
  assert(body && "not a die made by make_die");
  if (!body) return;
  const part_desc* rest = find_model("die").find("die_body");
  body->local_position = rest ? rest->pivot : glm::vec3(0, 1, 0);
  body->local_rotation = die_rotation_for(value);
  body->local_scale = glm::vec3(1.0f);
}

// Angles in degrees. Opposite turns bring up opposite faces, so 2 pairs with 5 and 3 with 4, while
// the half turn for 6 pairs it with the unturned 1. A change to the model's faces must be matched
// here.
glm::vec3 die_rotation_for(int value) {
  // See die.model for which face points where.
  switch (value) {
    case 2:
      return {-90, 0, 0};
    case 3:
      return {0, 0, 90};
    case 4:
      return {0, 0, -90};
    case 5:
      return {90, 0, 0};
    case 6:
      return {180, 0, 0};
    // A value of 1 ends here, and so does anything outside 1 to 6, which then looks like a 1.
    default:
      return {0, 0, 0};
  }
}

void make_marker(platform::scene& s, platform::object& root, int seat) {
  // One mesh per seat, filled on the first marker of that seat and shared by later ones.
  static std::array<std::shared_ptr<const platform::mesh_data>, 4> meshes;
  auto& mesh = meshes[static_cast<std::size_t>(seat & 3)];
  if (!mesh) {
    platform::mesh_data m;
    add_gem(m, glm::mat4(1.0f), {0.8f, 1.2f, 0.8f}, seat_colour(seat));
    // The lower facets darker, the upper ones catching the light.
    for (platform::mesh_vertex& v : m.vertices)
      if (v.normal.y < 0.0f) v.color = seat_colour_dark(seat);
    // Added after the recolouring loop, which runs over all vertices present; placed earlier, this
    // inner gem would have its lower facets darkened too.
    add_gem(m, placement({0, 0.12f, 0}), {0.36f, 0.5f, 0.36f}, seat_colour_light(seat));
    mesh = finish(std::move(m));
  }
  platform::material mat;
  mat.emission = 0.45f;
  mat.casts_shadow = false;
  auto& d = root.add<platform::mesh_display>(mesh, mat);
  // The marker starts hidden and shows once its display is enabled.
  d.enabled = false;
  (void)s;
}

void make_turn_glow(platform::scene& s, platform::object& root, int seat, float radius) {
  platform::mesh_data m;
  constexpr int segments = 32;
  // Middle and rim share one colour and differ in alpha alone: 0.75 at the centre, 0.45 at 55% of
  // the radius and 0 at the edge, so the disc fades without changing hue.
  glm::vec4 inner = seat_colour_light(seat), middle = seat_colour(seat), outer = seat_colour(seat);
  inner.a = 0.75f;
  middle.a = 0.45f;
  outer.a = 0.0f;
  auto ring_point = [&](float r, int i) {
    const float a = 2 * pi * static_cast<float>(i) / segments;
    return glm::vec3(std::sin(a) * r, 0.0f, std::cos(a) * r);
  };
  // Returns the new vertex's index, which the triangles below refer to.
  auto add = [&](glm::vec3 p, glm::vec4 c) {
    m.vertices.push_back({p, {0, 1, 0}, c, glm::vec2(0.0f)});
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
  };
  // A soft disc: solid in the middle, fading out over its outer half. Vertices are shared
  // here so that the alpha blends smoothly across the triangles.
  const std::uint32_t centre = add({0, 0, 0}, inner);
  std::vector<std::uint32_t> mid, rim;
  for (int i = 0; i < segments; ++i) {
    mid.push_back(add(ring_point(radius * 0.55f, i), middle));
    rim.push_back(add(ring_point(radius, i), outer));
  }
  for (int i = 0; i < segments; ++i) {
    // The modulo closes the ring: segment 31 joins back to point 0.
    const std::size_t j = static_cast<std::size_t>(i),
                      k = static_cast<std::size_t>((i + 1) % segments);
    // One inner triangle and two outer ones per segment, 96 in all. They wind the same way, with
    // their right-hand normal along +y like the vertex normals; swapping two indices would turn a
    // triangle over.
    m.indices.insert(m.indices.end(), {centre, mid[j], mid[k]});
    m.indices.insert(m.indices.end(), {mid[j], rim[j], rim[k]});
    m.indices.insert(m.indices.end(), {mid[j], rim[k], mid[k]});
  }
  root.add<platform::mesh_display>(finish(std::move(m)), glowing());
  (void)s;
}

void make_winner_stage(platform::scene& s, platform::object& root) {
  build_model(s, root, find_model("stage"), 0);
}

void make_winner_banner(platform::scene& s, platform::object& root) {
  static const auto ribbon = [] {
    platform::mesh_data m;
    const glm::vec4 red = colour("red"), red_dark = colour("red_dark"), gold = colour("gold");
    // The ribbon, its gold edges and the two folded tails behind its ends.
    add_box(m, placement({0, 0, 0}), {5.9f, 1.6f, 0.3f}, red);
    // The edges reach from z -0.20 to 0.16, past the ribbon's -0.15 to 0.15, and overlap its top
    // and bottom slightly, so no faces coincide.
    add_box(m, placement({0, 0.85f, -0.02f}), {6.1f, 0.14f, 0.36f}, gold);
    add_box(m, placement({0, -0.85f, -0.02f}), {6.1f, 0.14f, 0.36f}, gold);
    // sx mirrors position and tilt, making the right and left tails from the same numbers.
    for (float sx : {-1.0f, 1.0f}) {
      add_box(m, placement({sx * 3.3f, -0.4f, 0.3f}, {0, 0, sx * 12.0f}), {1.3f, 1.4f, 0.2f},
              red_dark);
      add_wedge(m, placement({sx * 4.1f, -0.5f, 0.3f}, {90, sx * 90.0f, 0}), {0.2f, 0.6f, 1.4f},
                red_dark);
    }
    // The front is towards -z. The letters span z -0.27 to -0.13, so they sink 0.02 into the
    // ribbon and stand 0.12 proud of it.
    add_lettering(m, "WINNER", {0, 0, -0.2f}, 0.16f, 0.14f, colour("cream"));
    // The crown above the ribbon: a band, five points with balls, gems on the band.
    add_cylinder(m, placement({0, 1.6f, 0}), {2.2f, 0.6f, 0.8f}, 1.0f, 10, gold);
    for (int k = -2; k <= 2; ++k) {
      const float x = 0.42f * static_cast<float>(k);
      const float h = k == 0 ? 0.9f : (std::abs(k) == 1 ? 0.75f : 0.6f);
      // Adding h / 2 keeps each point's foot at 1.9, the top of the band (1.6 + 0.3), whatever its
      // height. The middle one ends at 2.8, with its ball centred at 2.85.
      add_cylinder(m, placement({x, 1.9f + h / 2, -0.1f}), {0.42f, h, 0.26f}, 0.0f, 4, gold);
      add_sphere(m, placement({x, 1.95f + h, -0.1f}), glm::vec3(0.18f), 6, colour("gold_light"));
    }
    add_gem(m, placement({0, 1.6f, -0.42f}), {0.34f, 0.34f, 0.18f}, colour("red"));
    add_gem(m, placement({-0.7f, 1.6f, -0.38f}), {0.26f, 0.26f, 0.14f}, colour("blue"));
    add_gem(m, placement({0.7f, 1.6f, -0.38f}), {0.26f, 0.26f, 0.14f}, colour("green"));
    return finish(std::move(m));
  }();
  platform::material mat;
  mat.emission = 0.15f;
  s.create("winner_banner_mesh", &root).add<platform::mesh_display>(ribbon, mat);
}

void make_sunburst(platform::scene& s, platform::object& root) {
  static const auto rays = [] {
    platform::mesh_data m;
    // An even count keeps the two golds alternating where the last ray meets the first.
    constexpr int count = 18;
    for (int i = 0; i < count; ++i) {
      const float a = 2 * pi * static_cast<float>(i) / count;
      // Half a ray's angle: rays start 20 degrees apart and w is 5.5, so a ray covers 11 degrees
      // and leaves a gap of 9.
      const float w = pi / count * 0.55f;
      // Strong gold between night-blue gaps: a firework reads over either.
      glm::vec4 c = i % 2 == 0 ? colour("gold", 0.85f) : colour("gold_dark", 0.7f);
      const glm::vec3 p0(std::cos(a) * 0.6f, std::sin(a) * 0.6f, 0);
      const glm::vec3 p1(std::cos(a - w) * 16.0f, std::sin(a - w) * 16.0f, 0);
      const glm::vec3 p2(std::cos(a + w) * 16.0f, std::sin(a + w) * 16.0f, 0);
      add_triangle(m, p0, p1, p2, c, {0, 0, -1});
    }
    // A night-blue medallion at the rays' heart, behind the winner: a yellow mage would
    // otherwise stand on gold.
    const glm::mat4 facing = glm::translate(glm::mat4(1.0f), {0, 0, -0.02f}) *
                             glm::rotate(glm::mat4(1.0f), -pi / 2, {1, 0, 0});
    // The quarter turn takes +y to -z, the way the rays face. The medallion lies at z -0.02 and
    // its gold rim at -0.03, clear of the rays at 0, so the layers don't share a plane.
    add_disc(m, facing, 3.0f, 0.0f, 40, colour("purple_dark"));
    add_disc(m, glm::translate(glm::mat4(1.0f), {0, 0, -0.01f}) * facing, 3.25f, 3.0f, 40,
             colour("gold_light"));
    return finish(std::move(m));
  }();
  root.add<platform::mesh_display>(rays, glowing());
  (void)s;
}

}  // namespace ludo::art3d
