#include "art3d/board_art.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

#include "board3d/board_layout.hpp"
#include "platform/engine.hpp"
#include "art3d/art3d.hpp"
#include "art3d/mesh_shapes.hpp"
#include "art3d/palette.hpp"

namespace ludo::art3d {

namespace layout = board3d_layout;

namespace {

constexpr float half_square = layout::square_size / 2;
// The yard of seat s lies at these signs of x and z.
constexpr std::array<glm::vec2, 4> yard_corner{{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}};
// Each seat's side of the board, the way its home triangle points in from.
constexpr std::array<glm::vec2, 4> seat_side{{{0, -1}, {-1, 0}, {0, 1}, {1, 0}}};
constexpr std::array<int, 4> turn_cubes{51, 12, 25, 38};

glm::vec4 colour(std::string_view name, float factor = 1.0f) {
  const glm::vec4 c = *palette_colour(name);
  return {glm::min(glm::vec3(c) * factor, glm::vec3(1.0f)), 1.0f};
}

glm::vec3 up() { return {0, 1, 0}; }

// A flat rectangle at height y.
void add_flat_rect(platform::mesh_data& m, glm::vec2 lo, glm::vec2 hi, float y, glm::vec4 c) {
  add_polygon(m, {{lo.x, y, lo.y}, {hi.x, y, lo.y}, {hi.x, y, hi.y}, {lo.x, y, hi.y}}, c, up());
}

// A rectangle with rounded corners, flat at height y.
void add_flat_rounded_rect(platform::mesh_data& m, glm::vec2 centre, float half, float radius,
                           float y, glm::vec4 c) {
  std::vector<glm::vec3> points;
  const float inner = half - radius;
  const std::array<glm::vec2, 4> corners{
      {{inner, inner}, {-inner, inner}, {-inner, -inner}, {inner, -inner}}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= 4; ++i) {
      const float a = (static_cast<float>(k) + static_cast<float>(i) / 4.0f) * 3.14159265f / 2;
      const glm::vec2 p = centre + corners[static_cast<std::size_t>(k)] +
                          radius * glm::vec2(std::cos(a), std::sin(a));
      points.push_back({p.x, y, p.y});
    }
  add_polygon(m, points, c, up());
}

platform::mesh_data build_board_top() {
  platform::mesh_data m;
  const glm::vec4 grout = colour("grey");
  const glm::vec4 white = colour("white");
  const glm::vec4 star_grey = colour("grey_dark");
  const float e = layout::board_half_extent;

  // The board's slab; what shows between the tiles is its top, the grout.
  add_box(m, placement({0, -0.52f, 0}), {2 * e, 1.0f, 2 * e}, grout);

  // Track and home-column tiles, one per cube of the layout table.
  for (int cube = 1; cube <= 72; ++cube) {
    const glm::vec3 p = layout::cube_position(cube);
    glm::vec4 c = white;
    if (cube >= 53) c = seat_colour((cube - 53) / 5);
    for (int seat = 0; seat < 4; ++seat)
      if (cube == 1 + 13 * seat) c = seat_colour(seat);
    add_flat_rect(m, {p.x - half_square + grout_half_width, p.z - half_square + grout_half_width},
                  {p.x + half_square - grout_half_width, p.z + half_square - grout_half_width},
                  0.0f, c);
  }
  // Stars on the safe cubes: white on the start squares, grey on the others.
  for (int cube : layout::safe_cubes) {
    const bool start = (cube - 1) % 13 == 0;
    add_star(m, placement(layout::cube_position(cube) + glm::vec3(0, decal_height, 0)), 1.15f,
             0.48f, start ? white : star_grey);
  }
  // An arrow on each seat's last track square, pointing into its home column.
  for (int seat = 0; seat < 4; ++seat) {
    const glm::vec3 from = layout::cube_position(turn_cubes[static_cast<std::size_t>(seat)]);
    const glm::vec3 to = layout::cube_position(53 + 5 * seat);
    const glm::vec3 d = glm::normalize(to - from);
    const glm::vec3 side(d.z, 0, -d.x);
    const glm::vec3 o = from + glm::vec3(0, decal_height, 0);
    add_triangle(m, o + d * 1.1f, o - d * 0.5f + side * 0.9f, o - d * 0.5f - side * 0.9f,
                 seat_colour(seat), up());
    add_polygon(m,
                {o - d * 0.5f + side * 0.35f, o - d * 1.1f + side * 0.35f,
                 o - d * 1.1f - side * 0.35f, o - d * 0.5f - side * 0.35f},
                seat_colour(seat), up());
  }
  // The yards: the seat's colour round a white court with the four spots of the table.
  for (int seat = 0; seat < 4; ++seat) {
    const glm::vec2 s = yard_corner[static_cast<std::size_t>(seat)];
    const float near = 2 * layout::square_size - half_square;  // 4.5: the yard's inner edge
    const glm::vec2 a = s * (near + grout_half_width), b = s * (e - grout_half_width);
    add_flat_rect(m, glm::min(a, b), glm::max(a, b), 0.0f, seat_colour(seat));
    // The white court is centred on the seat's spots, a square's width round them.
    glm::vec2 centre(0.0f);
    for (int k = 0; k < 4; ++k) {
      const layout::yard_spot& spot = layout::yard_spots[static_cast<std::size_t>(4 * seat + k)];
      centre += glm::vec2(spot.x, spot.z) / 4.0f;
    }
    float reach = 0.0f;
    for (int k = 0; k < 4; ++k) {
      const layout::yard_spot& spot = layout::yard_spots[static_cast<std::size_t>(4 * seat + k)];
      reach = std::max({reach, std::abs(spot.x - centre.x), std::abs(spot.z - centre.y)});
    }
    add_flat_rounded_rect(m, centre, reach + yard_spot_radius + 1.3f, 1.2f, decal_height,
                          colour("white"));
    for (int k = 0; k < 4; ++k) {
      const layout::yard_spot& spot = layout::yard_spots[static_cast<std::size_t>(4 * seat + k)];
      const glm::mat4 at = placement({spot.x, 2 * decal_height, spot.z});
      add_disc(m, at, yard_spot_radius, yard_spot_radius - 0.28f, 24, seat_colour_dark(seat));
      add_disc(m, at, yard_spot_radius - 0.28f, 0.0f, 24, seat_colour_light(seat));
    }
  }
  // The home triangles: each from its seat's side of the centre square to the middle.
  for (int seat = 0; seat < 4; ++seat) {
    const glm::vec2 n = seat_side[static_cast<std::size_t>(seat)];
    const glm::vec2 t(-n.y, n.x);
    const float h = 1.5f * layout::square_size;
    const glm::vec2 p0 = n * h + t * h, p1 = n * h - t * h, p2(0.0f);
    // Drawn a little inside its outline, so that grout shows between the triangles.
    const glm::vec2 middle = (p0 + p1 + p2) / 3.0f;
    auto inset = [&](glm::vec2 p) { return middle + (p - middle) * 0.97f; };
    const glm::vec2 q0 = inset(p0), q1 = inset(p1), q2 = inset(p2);
    add_triangle(m, {q0.x, 0, q0.y}, {q1.x, 0, q1.y}, {q2.x, 0, q2.y}, seat_colour(seat), up());
  }
  finish_mesh(m);
  return m;
}

platform::mesh_data build_frame() {
  platform::mesh_data m;
  const glm::vec4 wood = colour("orange_dark", 0.55f);
  const glm::vec4 wood_dark = colour("orange_dark", 0.38f);
  const glm::vec4 trim = colour("gold_dark");
  const float e = layout::board_half_extent;
  const float w = frame_width;
  // Four rails, the two along x running over the corners.
  for (float s : {-1.0f, 1.0f}) {
    add_rounded_box(m, placement({0, frame_top - 0.8f, s * (e + w / 2)}), {2 * (e + w), 1.6f, w},
                    0.25f, 2, wood);
    add_rounded_box(m, placement({s * (e + w / 2), frame_top - 0.8f, 0}), {w, 1.6f, 2 * e}, 0.25f,
                    2, wood);
    // A gold lip on the inner edge and a dark plinth outside.
    add_box(m, placement({0, 0.06f, s * (e + 0.08f)}), {2 * e + 0.32f, 0.12f, 0.16f}, trim);
    add_box(m, placement({s * (e + 0.08f), 0.06f, 0}), {0.16f, 0.12f, 2 * e}, trim);
    add_box(m, placement({0, frame_top - 1.7f, s * (e + w / 2 + 0.1f)}),
            {2 * (e + w) + 0.4f, 0.5f, w + 0.2f}, wood_dark);
    add_box(m, placement({s * (e + w / 2 + 0.1f), frame_top - 1.7f, 0}), {w + 0.2f, 0.5f, 2 * e},
            wood_dark);
  }
  finish_mesh(m);
  return m;
}

platform::mesh_data build_table() {
  platform::mesh_data m;
  const float top = frame_top - 1.95f;
  add_box(m, placement({0, top - 1.0f, 0}), {table_size, 2.0f, table_size},
          colour("orange_dark", 0.3f));
  // Planks: darker seams across the table, every 6 units.
  for (float x = -table_size / 2 + 6; x < table_size / 2; x += 6.0f)
    add_flat_rect(m, {x - 0.06f, -table_size / 2}, {x + 0.06f, table_size / 2}, top + 0.005f,
                  colour("orange_dark", 0.2f));
  finish_mesh(m);
  return m;
}

std::shared_ptr<const platform::mesh_data> shared(platform::mesh_data (*build)()) {
  platform::mesh_data m = build();
  // Kept for the whole game: the renderer lets the arrays go once they are on the card and
  // makes them again the same way should it have to upload them once more.
  m.remake = build;
  return std::make_shared<const platform::mesh_data>(std::move(m));
}

}  // namespace

const std::shared_ptr<const platform::mesh_data>& board_top_mesh() {
  static const auto m = shared(build_board_top);
  return m;
}

void make_board(platform::scene& s, platform::object& root) {
  static const auto frame = shared(build_frame);
  static const auto table = shared(build_table);
  // The board's top lies inside its frame, which stands higher: whatever shadow the top
  // could throw lands under the board or inside the frame's own, so it is left out of the
  // shadow map, where it would be the largest thing to draw.
  platform::material top_mat;
  top_mat.casts_shadow = false;
  top_mat.sort_key = platform::ground_sort_key;
  s.create("board_top", &root).add<platform::mesh_display>(board_top_mesh(), top_mat);
  platform::material board_mat;
  board_mat.sort_key = platform::ground_sort_key;
  s.create("board_frame", &root).add<platform::mesh_display>(frame, board_mat);
  platform::material table_mat;
  table_mat.casts_shadow = false;
  table_mat.sort_key = platform::ground_sort_key;
  s.create("board_table", &root).add<platform::mesh_display>(table, table_mat);
}

void register_walkable(platform::navigation_world& nav) {
  const float e = layout::board_half_extent;
  nav.add_walkable_rect({-e, -e}, {e, e}, 0.0f);
}

}  // namespace ludo::art3d
