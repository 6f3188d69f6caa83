// Opens the real window, builds one 3D view in code and writes a screenshot of it, or times
// its drawing. For looking at the models while they are made, and for the e2e test and the
// drawing-cost figures of the 3D renderer.
//
//   render3d_probe --out FILE.png --view test|board|characters|dice|stage|all
//                  [--frames N] [--param NAME]... [--time N] [--redraw-check]
//                  [--still-check DIR] [--repair-check] [--multisampling auto|on|off]
//                  [--kept-back-buffer auto|off] [--again-check DIR]
//
// --frames runs N frames of 1/60 s first (animations advance); --param switches a boolean
// parameter on in every character's animator (walk, attack, killed); --time draws N frames
// of the view against N bare clear-and-present frames and prints both; --redraw-check (test
// view) checks that the window presents a frame exactly when the world changed;
// --still-check DIR (test view) writes screenshots into DIR of the still world kept as a
// picture while the red box moves over it, of the next frame after the ground changed
// colour under it, of the next frame after the box went elsewhere and after it went in front
// of the glass box, for the e2e test to check, and prints the renderer's counts at each step.
// --disc-check DIR (test view) lifts the red box two units over one place, then another,
// writing DIR/disc_a.png and DIR/disc_b.png, for the test to find its soft disc under it.
// --repair-check (test view) moves the red box over the blue one while that one turns a
// little now and then, then half into the ground, then behind the glass box, and after each
// frame compares the window with the same frame drawn whole, printing how many pixels
// differ; sunk, the box's lower half must not show through the ground. --multisampling and
// --kept-back-buffer choose as the game's options do. --again-check DIR draws the view in
// one window and then in another, each with a renderer of its own (see check_again).
// For the test view it also prints, one JSON line each, the window pixels where known
// things show, so a test can check their colours.

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <glm/glm.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art3d/art3d.hpp"
#include "board3d/board_layout.hpp"
#include "platform/animator.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "platform/particles.hpp"
#include "platform/random_source.hpp"
#include "platform/sdl/gl_api.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/sdl/world_renderer.hpp"
#include "platform/settings_store.hpp"

#ifdef LUDO_PROBE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

using platform::object;
using platform::scene;
namespace art = ludo::art3d;

struct options {
  std::string out;
  std::string view = "test";
  int frames = 1;
  int time_frames = 0;
  std::vector<std::string> params;
  bool redraw_check = false;
  bool repair_check = false;
  std::string disc_dir;
  std::string still_dir;
  std::string again_dir;
  platform::sdl_backend::choice multisampling = platform::sdl_backend::choice::automatic;
  platform::sdl_backend::choice kept_back_buffer = platform::sdl_backend::choice::automatic;
};

const std::vector<std::string_view> views{"test", "board", "characters", "dice", "stage", "all"};

bool parse_int(std::string_view text, int& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

std::optional<options> parse(int argc, char** argv) {
  options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--out" && has_value) {
      o.out = argv[++i];
    } else if (a == "--view" && has_value) {
      o.view = argv[++i];
    } else if (a == "--redraw-check") {
      o.redraw_check = true;
    } else if (a == "--disc-check" && has_value) {
      o.disc_dir = argv[++i];
    } else if (a == "--repair-check") {
      o.repair_check = true;
    } else if ((a == "--multisampling" || a == "--kept-back-buffer") && has_value) {
      using choice = platform::sdl_backend::choice;
      const std::string_view v = argv[++i];
      auto& c = a == "--multisampling" ? o.multisampling : o.kept_back_buffer;
      c = v == "on" ? choice::on : v == "off" ? choice::off : choice::automatic;
    } else if (a == "--still-check" && has_value) {
      o.still_dir = argv[++i];
    } else if (a == "--again-check" && has_value) {
      o.again_dir = argv[++i];
    } else if (a == "--param" && has_value) {
      o.params.emplace_back(argv[++i]);
    } else if ((a == "--frames" || a == "--time") && has_value) {
      if (!parse_int(argv[++i], a == "--frames" ? o.frames : o.time_frames)) {
        std::cerr << "render3d_probe: " << a << " wants a whole number, not " << argv[i] << "\n";
        return std::nullopt;
      }
    } else {
      std::cerr << "render3d_probe: unknown argument " << a << "\n";
      return std::nullopt;
    }
  }
  bool known = false;
  for (auto v : views) known = known || v == o.view;
  if (!known) {
    std::cerr << "render3d_probe: unknown view " << o.view
              << " (test, board, characters, dice, stage or all)\n";
    return std::nullopt;
  }
  if ((o.redraw_check || o.repair_check || !o.still_dir.empty() || !o.disc_dir.empty()) &&
      o.view != "test") {
    std::cerr << "render3d_probe: --redraw-check, --repair-check and --still-check work on the "
                 "test view\n";
    return std::nullopt;
  }
  if (o.out.empty() && o.time_frames == 0 && !o.redraw_check && !o.repair_check &&
      o.still_dir.empty() && o.disc_dir.empty() && o.again_dir.empty()) {
    std::cerr << "usage: render3d_probe --out FILE.png --view "
                 "test|board|characters|dice|stage|all [--frames N] [--param NAME]... "
                 "[--time N]\n";
    return std::nullopt;
  }
  return o;
}

// A box of the given size centred on the origin, one colour, flat normals per face.
std::shared_ptr<platform::mesh_data> box_mesh(glm::vec3 size, glm::vec4 color) {
  auto m = std::make_shared<platform::mesh_data>();
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // Two axes across the face, so its corners go round it.
    const glm::vec3 u = n.x != 0 ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 v = glm::cross(n, u);
    const auto base = static_cast<std::uint32_t>(m->vertices.size());
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const glm::vec2& c : corners)
      m->vertices.push_back({(n + u * c.x + v * c.y) * h, n, color, (c + 1.0f) * 0.5f});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + i);
  }
  m->compute_bounds();
  return m;
}

object& add_mesh(scene& s, const std::string& name, object* parent,
                 std::shared_ptr<const platform::mesh_data> mesh, platform::material mat,
                 glm::vec3 position) {
  object& o = s.create(name, parent);
  o.local_position = position;
  o.add<platform::mesh_display>(std::move(mesh), std::move(mat));
  return o;
}

platform::camera& add_camera(scene& s, glm::vec3 position, glm::vec3 rotation, float fov) {
  object& o = s.create("camera");
  o.local_position = position;
  o.local_rotation = rotation;
  auto& c = o.add<platform::camera>();
  c.field_of_view = fov;
  // The match leaves the top of the canvas to its banner strip.
  c.viewport = {0.0f, 0.0f, 1.0f, 1180.0f / 1280.0f};
  c.clear_color = {0.55f, 0.7f, 0.85f, 1.0f};
  return c;
}

platform::directional_light& add_light(scene& s, glm::vec3 direction, float extent,
                                       glm::vec3 centre) {
  auto& l = s.create("light").add<platform::directional_light>();
  l.direction = direction;
  l.shadow_extent = extent;
  l.shadow_centre = centre;
  return l;
}

// A plain table under the models of the close-up views, so their shadows have a place.
void add_floor(scene& s, glm::vec3 centre, float size) {
  platform::material mat;
  add_mesh(s, "floor", nullptr, box_mesh({size, 0.2f, size}, {0.62f, 0.5f, 0.38f, 1.0f}), mat,
           centre - glm::vec3(0.0f, 0.1f, 0.0f));
}

void add_character(scene& s, const std::string& name, art::character_kind kind, glm::vec3 at,
                   float facing, const std::vector<std::string>& params) {
  object& root = s.create(name);
  root.local_position = at;
  root.local_rotation.y = facing;
  art::make_character(s, root, kind);
  auto& a = root.add<platform::animator>(art::character_controller(kind));
  for (const auto& p : params) a.set_bool(p, true);
}

// The scene of the test view: a floor, three boxes in the sun and a glass box, with a light
// from the upper left so that the boxes throw their shadows to the right, in sight.
struct test_view {
  static constexpr glm::vec3 light_direction{1.0f, -1.2f, 0.3f};
  static constexpr glm::vec3 red_box{-5.0f, 2.0f, 0.0f};
  static constexpr float red_size = 4.0f;
  static constexpr glm::vec4 red{0.85f, 0.15f, 0.12f, 1.0f};
  static constexpr glm::vec4 ground{0.6f, 0.62f, 0.55f, 1.0f};
  static constexpr glm::vec3 blue_box{5.0f, 1.5f, 4.0f};
  static constexpr float blue_size = 3.0f;
  // High over the ground, far from the blue box on screen, where the red box shadows the
  // blue box's top.
  static constexpr glm::vec3 red_over_blue{-2.5f, 12.0f, 1.75f};
  // Where the still check sets the red box last: right in front of the glass box, which
  // shows behind the middle of its top.
  static constexpr glm::vec3 red_box_before_glass{-1.0f, 2.0f, 1.0f};
  // Where the disc check lifts it, two units over the ground, one place then the other.
  static constexpr glm::vec3 disc_a{-5.0f, 4.0f, 0.0f};
  static constexpr glm::vec3 disc_b{6.0f, 4.0f, -6.0f};
  // Where the repair check leaves it: behind the glass box, seen through it.
  static constexpr glm::vec3 red_behind_glass{-1.0f, 2.0f, 10.5f};
  // Where the repair check sinks it half into the ground, and a point of its front face
  // under the ground, which the ground hides from the camera.
  static constexpr glm::vec3 red_sunk{-5.0f, 0.0f, 0.0f};
  static constexpr glm::vec3 red_sunk_hidden{-5.0f, -1.2f, -2.0f};

  static void build(scene& s) {
    add_camera(s, {0.0f, 20.0f, -22.0f}, {40.0f, 0.0f, 0.0f}, 50.0f);
    add_light(s, light_direction, 20.0f, {0.0f, 0.0f, 0.0f});
    platform::material plain;
    add_mesh(s, "ground", nullptr, box_mesh({30.0f, 0.2f, 30.0f}, ground), plain,
             {0.0f, -0.1f, 0.0f});
    add_mesh(s, "red_box", nullptr, box_mesh(glm::vec3(red_size), red), plain, red_box)
        .add<platform::blob_shadow>();
    object& blue =
        add_mesh(s, "blue_box", nullptr, box_mesh(glm::vec3(blue_size), {0.15f, 0.3f, 0.85f, 1.0f}),
                 plain, blue_box);
    blue.local_rotation.y = 30.0f;
    platform::material glow;
    glow.emission = 0.8f;
    glow.casts_shadow = false;
    add_mesh(s, "glow_box", nullptr, box_mesh({1.5f, 1.5f, 1.5f}, {1.0f, 0.8f, 0.2f, 1.0f}), glow,
             {1.0f, 0.75f, -6.0f});
    platform::material glass;
    glass.transparent = true;
    glass.tint = {0.6f, 0.9f, 1.0f, 0.45f};
    // What is behind it shows through both its walls.
    glass.two_sided = true;
    add_mesh(s, "glass_box", nullptr, box_mesh({2.5f, 5.0f, 2.5f}, glm::vec4(1.0f)), glass,
             {-1.0f, 2.6f, 7.0f});
  }

  // World points whose colours the e2e test checks.
  static std::vector<std::pair<std::string, glm::vec3>> points() {
    const glm::vec3 top = red_box + glm::vec3(0.0f, red_size * 0.5f, 0.0f);
    // Where the top's centre throws its shadow on the ground: deep inside the box's shadow.
    const glm::vec3 dir = glm::normalize(light_direction);
    const glm::vec3 shadow = top + dir * (top.y / -dir.y);
    const glm::vec3 before_glass_top =
        red_box_before_glass + glm::vec3(0.0f, red_size * 0.5f, 0.0f);
    return {
        {"red_box_top", top},
        {"blue_box_top", blue_box + glm::vec3(0.0f, blue_size * 0.5f, 0.0f)},
        {"red_box_before_glass_top", before_glass_top},
        // The ground under the front half of the lifted box, in sight beneath it.
        {"disc_a_ground", {disc_a.x, 0.0f, disc_a.z - 1.0f}},
        {"disc_b_ground", {disc_b.x, 0.0f, disc_b.z - 1.0f}},
        {"red_behind_glass_front", red_behind_glass + glm::vec3(0.0f, 0.0f, -red_size * 0.5f)},
        {"before_glass_shadow", before_glass_top + dir * (before_glass_top.y / -dir.y)},
        {"shadowed_ground", shadow},
        {"sunlit_ground", {-6.0f, 0.0f, -7.0f}},
        {"sky", {0.0f, 0.0f, 24.0f}},
        // Low on the box's right silhouette, where its unlit side meets the floor deep in
        // its shadow: two flat colours, so any third one is the edge's smoothing.
        {"red_box_edge", red_box + glm::vec3(red_size * 0.5f, 0.2f - red_box.y, red_size * 0.5f)}};
  }
};

// The board with its 16 characters in their yards, a die and a marker per seat: the
// heaviest picture of a match.
void build_all(scene& s) {
  object& board = s.create("board");
  art::make_board(s, board);
  for (int pawn = 0; pawn < 16; ++pawn) {
    const auto& spot = ludo::board3d_layout::yard_spots[pawn];
    add_character(s, ludo::board3d_layout::character_name(pawn), art::kind_of_seat(pawn / 4),
                  {spot.x, 0.0f, spot.z}, spot.facing, {});
  }
  const float d = 9.0f;
  const glm::vec3 dice_at[4] = {{-d, 0, -d - 17}, {-d - 17, 0, d}, {d, 0, d + 17}, {d + 17, 0, -d}};
  for (int seat = 0; seat < 4; ++seat) {
    object& die = s.create(ludo::board3d_layout::dice_name(seat));
    die.local_position = dice_at[seat];
    art::make_die(s, die, seat);
    object& marker = s.create("marker" + std::to_string(seat));
    const auto& spot = ludo::board3d_layout::yard_spots[seat * 4];
    marker.local_position = {spot.x, 3.4f, spot.z};
    art::make_marker(s, marker, seat);
    if (auto* m = marker.get<platform::mesh_display>()) m->enabled = true;
  }
}

void build_view(scene& s, const options& o) {
  const glm::vec3 sun{-0.35f, -1.0f, 0.45f};
  if (o.view == "test") {
    test_view::build(s);
  } else if (o.view == "board" || o.view == "all") {
    add_camera(s, {0.0f, 48.0f, -34.0f}, {55.0f, 0.0f, 0.0f}, 60.0f);
    add_light(s, sun, 32.0f, {0.0f, 0.0f, 0.0f});
    if (o.view == "board") {
      object& board = s.create("board");
      art::make_board(s, board);
    } else {
      build_all(s);
    }
  } else if (o.view == "characters") {
    // The four side by side, 2.5 units apart, just fill the width of the portrait picture.
    add_camera(s, {0.0f, 4.0f, -19.0f}, {8.0f, 0.0f, 0.0f}, 45.0f);
    add_light(s, sun, 8.0f, {0.0f, 0.0f, 0.0f});
    add_floor(s, {0.0f, 0.0f, 0.0f}, 24.0f);
    for (int k = 0; k < 4; ++k)
      add_character(s, "character" + std::to_string(k), static_cast<art::character_kind>(k),
                    {-3.75f + 2.5f * k, 0.0f, 0.0f}, 180.0f, o.params);
  } else if (o.view == "dice") {
    add_camera(s, {0.0f, 7.0f, -18.5f}, {20.0f, 0.0f, 0.0f}, 45.0f);
    add_light(s, sun, 8.0f, {0.0f, 0.0f, 0.0f});
    add_floor(s, {0.0f, 0.0f, 0.0f}, 20.0f);
    for (int seat = 0; seat < 4; ++seat) {
      object& die = s.create(ludo::board3d_layout::dice_name(seat));
      die.local_position = {-3.75f + 2.5f * seat, 0.0f, 0.0f};
      art::make_die(s, die, seat);
    }
  } else if (o.view == "stage") {
    const glm::vec3 stage{100.0f, 0.0f, 0.0f};
    add_camera(s, stage + glm::vec3(0.0f, 8.0f, -10.0f), {30.0f, 0.0f, 0.0f}, 60.0f);
    add_light(s, sun, 16.0f, stage);
    object& root = s.create("winner_stage");
    root.local_position = stage;
    art::make_winner_stage(s, root);
    object& sunburst = s.create("sunburst");
    sunburst.local_position = stage + glm::vec3(0.0f, 4.0f, 8.0f);
    art::make_sunburst(s, sunburst);
    object& banner = s.create("winner_banner");
    banner.local_position = stage + glm::vec3(0.0f, 6.0f, 3.0f);
    art::make_winner_banner(s, banner);
    add_character(s, "winner", art::character_kind::arthur, stage, 180.0f, o.params);
    object& fireworks = s.create("fireworks");
    fireworks.local_position = stage + glm::vec3(0.0f, 5.0f, 5.0f);
    fireworks.add<platform::particle_emitter>();
  }
}

// The window draws a frame only when the world changed: a still world presents nothing,
// and each kind of change (a move, a colour, a display switched off, the camera) presents
// exactly one frame. Prints one line per step; returns whether all held.
bool check_redraws(platform::engine& eng, platform::sdl_backend& window) {
  object* box = eng.find_object("red_box");
  object* cam = eng.find_object("camera");
  auto* display = box ? box->get<platform::mesh_display>() : nullptr;
  if (!display || !cam) return false;
  bool ok = true;
  const auto step = [&](const char* what, int frames, long long expected,
                        const std::function<void()>& change) {
    change();
    const long long before = window.presented_frames();
    for (int i = 0; i < frames; ++i) eng.frame(1.0f / 60.0f);
    const long long drawn = window.presented_frames() - before;
    std::printf("{\"redraw\":\"%s\",\"frames\":%d,\"presented\":%lld,\"expected\":%lld}\n", what,
                frames, drawn, expected);
    ok = ok && drawn == expected;
  };
  step("still", 5, 0, [] {});
  step("moved", 3, 1, [&] { box->local_position.x += 0.25f; });
  step("tinted", 3, 1, [&] { display->mat.tint.g += 0.1f; });
  step("switched_off", 3, 1, [&] { display->enabled = false; });
  step("switched_on", 3, 1, [&] { display->enabled = true; });
  step("camera_turned", 3, 1, [&] { cam->local_rotation.y += 1.0f; });
  step("still_again", 5, 0, [] {});
  return ok;
}

// The still world kept as a picture: the red box keeps moving a hair each frame, so that it
// stays a mover while the rest goes still (too little for the shadow map to show, which is
// then kept); then the ground changes colour under the kept picture, the box takes a step
// the map does show, and later the box goes elsewhere. Each step's screenshot is the next frame
// drawn.
bool check_still(platform::engine& eng, platform::sdl_backend& window, const std::string& dir) {
  object* box = eng.find_object("red_box");
  object* ground = eng.find_object("ground");
  auto* floor = ground ? ground->get<platform::mesh_display>() : nullptr;
  if (!box || !floor) return false;
  const auto& world = window.world();
  float nudge = 0.002f;
  const auto run = [&](int frames) -> long long {
    const long long before = window.presented_frames();
    for (int i = 0; i < frames; ++i) {
      box->local_position.y += nudge;
      nudge = -nudge;
      eng.frame(1.0f / 60.0f);
    }
    return window.presented_frames() - before;
  };
  // The shadow map's redraws since the previous step's report.
  long long shadows = world.shadow_redraws();
  long long partial = world.shadow_partial_redraws();
  const auto report = [&](const char* step, long long presented, int frames) {
    std::printf(
        "{\"still\":\"%s\",\"frames\":%d,\"presented\":%lld,\"builds\":%lld,"
        "\"over_picture\":%lld,\"shadow_redraws\":%lld,\"partial\":%lld}\n",
        step, frames, presented, world.static_layer_builds(), world.static_layer_frames(),
        world.shadow_redraws() - shadows, world.shadow_partial_redraws() - partial);
    shadows = world.shadow_redraws();
    partial = world.shadow_partial_redraws();
  };
  const auto shot = [&](const char* name) {
    return !window.screenshot(eng, dir + "/" + name + ".png").has_value();
  };
  // Every frame shows the moving box, the kept picture under it.
  report("kept", run(40), 40);
  if (!shot("kept")) return false;
  floor->mat.tint = {1.0f, 0.35f, 1.0f, 1.0f};
  if (!shot("changed")) return false;
  report("changed", 1, 1);
  report("kept_again", run(40), 40);
  if (!shot("kept_again")) return false;
  // Two movers: the red box every frame, the blue one every third, as a character breathes.
  // Between the blue box's steps its rectangle is shown as drawn before; a shadow cast into
  // it from elsewhere must still show in the next frame.
  object* blue = eng.find_object("blue_box");
  if (!blue) return false;
  const long long kept_before = world.cached_dynamic_rects();
  float turn = 0.01f;
  for (int i = 0; i < 30; ++i) {
    box->local_position.y += nudge;
    nudge = -nudge;
    if (i % 3 == 0) {
      blue->local_rotation.y += turn;
      turn = -turn;
    }
    eng.frame(1.0f / 60.0f);
  }
  std::printf("{\"kept\":\"two_movers\",\"kept_rects\":%lld}\n",
              world.cached_dynamic_rects() - kept_before);
  if (!shot("two_movers")) return false;
  const glm::vec3 red_before = box->local_position;
  box->local_position = test_view::red_over_blue;
  if (!shot("blue_shadowed")) return false;
  box->local_position = red_before;
  // The shadow map's redraws of these steps are not the next step's.
  report("two_movers", 0, 0);
  // A step the shadow map shows (a twentieth of a unit; its texel is 0.04 here).
  box->local_position.x += 0.05f;
  if (!shot("box_stepped")) return false;
  report("box_stepped", 1, 1);
  // A step of less than its size: the shadow map is drawn again round where the box was and
  // is, so its old shadow is gone from the ground that is drawn again round it now.
  box->local_position.z -= 4.5f;
  if (!shot("box_shifted")) return false;
  report("box_shifted", 1, 1);
  box->local_position.z += 4.5f;
  box->local_position.x += 9.0f;
  if (!shot("box_moved")) return false;
  report("box_moved", 1, 1);
  // In front of the glass box, which must stay behind it.
  box->local_position = test_view::red_box_before_glass;
  if (!shot("before_glass")) return false;
  report("before_glass", 1, 1);
  return true;
}

// How many pixels of what the X server shows in the window differ from `rows` (RGBA, the
// bottom row first); -1 where the screen can't be read. This sees what a frame put on the
// screen, which reading the back buffer does not.
long long screen_differs(const std::vector<unsigned char>& rows, int w, int h) {
#ifdef LUDO_PROBE_X11
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  Display* display = info.info.x11.display;
  XSync(display, False);
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return -1;
  long long differing = -1;
  if (image->red_mask == 0xff0000 && image->green_mask == 0xff00 && image->blue_mask == 0xff) {
    differing = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        const unsigned char* q = rows.data() + (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
        differing += ((p >> 16) & 0xff) != q[0] || ((p >> 8) & 0xff) != q[1] || (p & 0xff) != q[2];
      }
  }
  XDestroyImage(image);
  return differing;
#else
  (void)rows, (void)w, (void)h;
  return -1;
#endif
}

long long differing_pixels(const std::vector<unsigned char>& a,
                           const std::vector<unsigned char>& b) {
  long long differing = 0;
  for (std::size_t p = 0; p + 3 < a.size(); p += 4)
    differing += a[p] != b[p] || a[p + 1] != b[p + 1] || a[p + 2] != b[p + 2];
  return differing;
}

// Pixels that differ clearly (by an eighth of a channel's range) in the middle of a 5 x 5
// patch of such pixels. A multisampled frame over the kept picture smooths the movers' edges
// over the picture's own, and finds their shadows from the picture's depth, so its edges
// and shadows' edges differ from a frame drawn in one pass by a pixel or two; a trail or a
// stale rectangle is a patch.
long long patch_pixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                       int w, int h) {
  std::vector<unsigned char> off(static_cast<std::size_t>(w) * h, 0);
  for (std::size_t i = 0; i < off.size(); ++i)
    for (std::size_t c = 0; c < 3; ++c)
      off[i] |= std::abs(int{a[i * 4 + c]} - int{b[i * 4 + c]}) > 32;
  constexpr int r = 2;
  long long patch = 0;
  for (int y = r; y + r < h; ++y)
    for (int x = r; x + r < w; ++x) {
      bool all = true;
      for (int dy = -r; dy <= r && all; ++dy)
        for (int dx = -r; dx <= r && all; ++dx)
          all = off[static_cast<std::size_t>(y + dy) * w + x + dx] != 0;
      patch += all;
    }
  return patch;
}

// Frames drawn over the window's previous one match the same frames drawn whole: the red
// box flies over the blue one, which turns a little every third frame, then passes behind
// the glass box. Prints one line a step; returns whether every frame matched.
bool check_repairs(platform::engine& eng, platform::sdl_backend& window) {
  object* red = eng.find_object("red_box");
  object* blue = eng.find_object("blue_box");
  if (!red || !blue) return false;
  const long long repaired_before = window.world().repaired_frames();
  const long long kept_before = window.world().cached_dynamic_rects();
  bool ok = true;
  int frame = 0;
  float turn = 0.5f;
  // Multisampled, a frame is never repaired over the window's: it is drawn whole over the
  // kept picture, the movers' rectangles kept from earlier frames where nothing in them
  // changed. It is compared with the same frame drawn from nothing, which makes the kept
  // picture again, and so only every few frames, to let rectangles be kept in between.
  const bool smoothed = window.multisampling();
  constexpr int smoothed_every = 6;
  std::printf("{\"presents_damage_only\":%s,\"multisampled\":%s}\n",
              window.presents_damage_only() ? "true" : "false", smoothed ? "true" : "false");
  const auto step = [&](const char* what, glm::vec3 from, glm::vec3 to, int frames) {
    long long worst = 0, worst_on_screen = 0;
    for (int i = 0; i < frames; ++i, ++frame) {
      red->local_position = glm::mix(from, to, static_cast<float>(i + 1) / frames);
      if (frame % 3 == 0) {
        blue->local_rotation.y += turn;
        turn = -turn;
      }
      eng.frame(1.0f / 60.0f);
      int w = 0, h = 0;
      // What the frame put on the screen is all of the back buffer it drew, even where it
      // presented only its repaired rectangles.
      SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
      std::vector<unsigned char> drawn(static_cast<std::size_t>(w) * h * 4);
      platform::gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
      platform::gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
      const long long on_screen = screen_differs(drawn, w, h);
      worst_on_screen =
          worst_on_screen < 0 || on_screen < 0 ? -1 : std::max(worst_on_screen, on_screen);
      if (smoothed && frame % smoothed_every != smoothed_every - 1) continue;
      const std::vector<unsigned char> shown = window.frame_pixels(eng, false, w, h);
      if (smoothed) window.forget_world_pictures();
      const std::vector<unsigned char> whole = window.frame_pixels(eng, true, w, h);
      worst = std::max(
          worst, smoothed ? patch_pixels(shown, whole, w, h) : differing_pixels(shown, whole));
    }
    std::printf(
        "{\"repair\":\"%s\",\"frames\":%d,\"most_differing\":%lld,"
        "\"most_differing_on_screen\":%lld}\n",
        what, frames, worst, worst_on_screen);
    ok = ok && worst == 0 && worst_on_screen == 0;
  };
  // The world goes still round the boxes first, so that it is kept as a picture. Until
  // then frames are drawn in full, the movers' shadows from the light's map, which the
  // comparison's own frames would move on.
  const glm::vec3 start = red->local_position;
  for (int i = 0; i < 40; ++i, ++frame) {
    if (frame % 3 == 0) {
      blue->local_rotation.y += turn;
      turn = -turn;
    }
    eng.frame(1.0f / 60.0f);
  }
  step("over_blue", start, test_view::blue_box + glm::vec3(-2.0f, 4.0f, -2.0f), 24);
  step("past_blue", test_view::blue_box + glm::vec3(-2.0f, 4.0f, -2.0f),
       test_view::blue_box + glm::vec3(3.0f, 2.5f, -3.0f), 12);
  // Sunk half into the ground, the box's lower half must stay hidden by the ground in the
  // repaired frames: the kept depth is laid back under the movers, and a repair that lost it
  // would show the whole box, as would the frames drawn whole it is compared with.
  step("sunk", test_view::blue_box + glm::vec3(3.0f, 2.5f, -3.0f), test_view::red_sunk, 12);
  if (const platform::camera* cam = platform::camera::main_camera(eng)) {
    if (const auto canvas = cam->project_to_canvas(test_view::red_sunk_hidden)) {
      const glm::vec2 at = window.canvas_to_window(*canvas);
      int w = 0, h = 0;
      const std::vector<unsigned char> shown = window.frame_pixels(eng, false, w, h);
      const int x = std::clamp(static_cast<int>(at.x), 0, w - 1);
      const int y = std::clamp(h - 1 - static_cast<int>(at.y), 0, h - 1);
      const unsigned char* px = &shown[(static_cast<std::size_t>(y) * w + x) * 4];
      const bool red_shows = px[0] > 40 && px[0] > 2 * px[1] && px[0] > 2 * px[2];
      std::printf("{\"repair\":\"sunk_hidden\",\"r\":%d,\"g\":%d,\"b\":%d,\"hidden\":%s}\n", px[0],
                  px[1], px[2], red_shows ? "false" : "true");
      ok = ok && !red_shows;
    }
  }
  step("behind_glass", {-9.0f, 2.0f, 10.5f}, test_view::red_behind_glass, 24);
  std::printf("{\"repaired_frames\":%lld,\"kept_rects\":%lld}\n",
              window.world().repaired_frames() - repaired_before,
              window.world().cached_dynamic_rects() - kept_before);
  return ok;
}

// The view drawn in two windows, one after the other, each with a renderer of its own, into
// DIR/first.png and DIR/again.png: the second renderer uploads the shared meshes whose
// arrays the first let go once it had them on the card, as a renderer on a GL context made
// anew does.
bool check_again(const options& o) {
  for (const char* name : {"first", "again"}) {
    std::string why;
    auto window = platform::sdl_backend::start(why);
    if (window) window->set_kept_back_buffer(o.kept_back_buffer);
    if (!window || !window->open_window(why)) {
      std::cerr << "render3d_probe: cannot open a window: " << why << "\n";
      return false;
    }
    window->set_log([](const std::string& line) { std::cerr << line << "\n"; });
    platform::memory_settings_store settings;
    platform::random_source random(7);
    platform::engine eng(*window, settings, random);
    eng.register_scene("probe", [&](scene& s) { build_view(s, o); });
    eng.load_first_scene("probe");
    for (int i = 0; i < std::max(o.frames, 1); ++i) eng.frame(1.0f / 60.0f);
    if (const auto error = window->screenshot(eng, o.again_dir + "/" + name + ".png")) {
      std::cerr << "render3d_probe: " << *error << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto opt = parse(argc, argv);
  if (!opt) return 2;
  // The probe makes no sound; the dummy driver spares it the search for a sound card.
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!opt->again_dir.empty()) return check_again(*opt) ? 0 : 1;
  std::string why;
  auto window = platform::sdl_backend::start(why);
  if (window) {
    window->set_multisampling(opt->multisampling);
    window->set_kept_back_buffer(opt->kept_back_buffer);
    if (!window->open_window(why)) window.reset();
  }
  if (!window) {
    std::cerr << "render3d_probe: cannot open a window: " << why << "\n";
    return 1;
  }
  window->set_log([](const std::string& line) { std::cerr << line << "\n"; });
  platform::memory_settings_store settings;
  platform::random_source random(7);
  platform::engine eng(*window, settings, random);
  eng.register_scene("probe", [&](scene& s) { build_view(s, *opt); });
  eng.load_first_scene("probe");
  for (int i = 0; i < std::max(opt->frames, 1); ++i) eng.frame(1.0f / 60.0f);

  if (opt->redraw_check) {
    if (!check_redraws(eng, *window)) return 1;
  }
  if (!opt->still_dir.empty() && !check_still(eng, *window, opt->still_dir)) return 1;
  if (opt->repair_check && !check_repairs(eng, *window)) return 1;
  if (!opt->disc_dir.empty()) {
    object* red = eng.find_object("red_box");
    if (!red) return 1;
    for (const auto& [name, at] :
         {std::pair{"disc_a", test_view::disc_a}, {"disc_b", test_view::disc_b}}) {
      // A few frames there, the box nudged a hair each, so that it stays a mover.
      for (int i = 0; i < 15; ++i) {
        red->local_position = at + glm::vec3(0.0f, i % 2 ? 0.002f : 0.0f, 0.0f);
        eng.frame(1.0f / 60.0f);
      }
      if (const auto error = window->screenshot(eng, opt->disc_dir + "/" + name + ".png")) {
        std::cerr << "render3d_probe: " << *error << "\n";
        return 1;
      }
    }
  }
  if (opt->view == "test") {
    const platform::camera* cam = platform::camera::main_camera(eng);
    for (const auto& [name, world] : test_view::points()) {
      const auto canvas = cam ? cam->project_to_canvas(world) : std::nullopt;
      if (!canvas) continue;
      const glm::vec2 p = window->canvas_to_window(*canvas);
      std::printf("{\"point\":\"%s\",\"x\":%d,\"y\":%d}\n", name.c_str(), static_cast<int>(p.x),
                  static_cast<int>(p.y));
    }
  }
  if (!opt->out.empty()) {
    if (const auto error = window->screenshot(eng, opt->out)) {
      std::cerr << "render3d_probe: " << *error << "\n";
      return 1;
    }
  }
  if (opt->time_frames > 0) {
    std::size_t meshes = 0;
    for (const auto* d : eng.current_scene().find_all<platform::mesh_display>())
      meshes += d->enabled && d->game_object().active_in_hierarchy() ? 1 : 0;
    const auto t = window->time_rendering(eng, opt->time_frames);
    std::printf(
        "{\"render3d_time\":{\"view\":\"%s\",\"frames\":%d,\"width\":%d,\"height\":%d,"
        "\"meshes\":%zu,\"scene_ms\":%.3f,\"scene_p95_ms\":%.3f,\"bare_ms\":%.3f,"
        "\"bare_p95_ms\":%.3f}}\n",
        opt->view.c_str(), opt->time_frames, t.width, t.height, meshes, t.scene_ms, t.scene_p95_ms,
        t.bare_ms, t.bare_p95_ms);
  }
  std::fflush(stdout);
  return 0;
}
