#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "art3d/mesh_shapes.hpp"
#include "board3d/Player_click_controller.hpp"
#include "board3d/board_layout.hpp"
#include "frontend/bot_level.hpp"
#include "frontend/colour_marks.hpp"
#include "frontend/dice_stats.hpp"
#include "frontend/move_speed.hpp"
#include "frontend/options_panel.hpp"
#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "scenes/main_scene.hpp"
#include "scenes/options_ui.hpp"
#include "scenes/ui_kit.hpp"

namespace ludo {

namespace {

using platform::object;

constexpr float pi = 3.14159265f;

// The points of a shape of the given colour index (circle, triangle, square, diamond) that
// reaches `r` from its centre, flat on y = h, in order around it. A triangle points to -z,
// or to +z when `point_far`.
std::vector<glm::vec3> outline_of(int colour, float r, float h, bool point_far) {
  std::vector<glm::vec3> p;
  const auto around = [&](int n, float start_degrees) {
    for (int i = 0; i < n; ++i) {
      const float a =
          (start_degrees + 360.0f * static_cast<float>(i) / static_cast<float>(n)) * pi / 180.0f;
      p.push_back({std::sin(a) * r, h, std::cos(a) * r});
    }
  };
  switch (colour & 3) {
    case 0:
      around(28, 0.0f);
      break;  // circle
    case 1:
      around(3, point_far ? 0.0f : 180.0f);
      break;  // triangle
    case 2:
      around(4, 45.0f);
      break;  // square
    default:
      around(4, 0.0f);
      break;  // diamond
  }
  return p;
}

constexpr glm::vec4 ink{0x26 / 255.0f, 0x32 / 255.0f, 0x38 / 255.0f, 1.0f};
constexpr glm::vec4 white{1.0f};

// How a mark is painted: its shape, and the rim round it.
struct mark_paint {
  glm::vec4 shape;
  glm::vec4 rim;
};
// Under a die, on the wooden table, a white base with a dark rim stands out and reads as the
// die's own.
constexpr mark_paint die_base{white, ink};
// At a character's feet the mark is seen against the board, whose squares are white and the
// seats' colours: a white square there reads as one more square of the board. In dark ink
// with a white rim, no shape can be taken for a part of the board.
constexpr mark_paint at_feet{ink, white};

// A flat mark: the shape over its rim, lying on the ground of its object.
std::shared_ptr<const platform::mesh_data> mark_mesh(int colour, float r, bool point_far,
                                                     mark_paint paint) {
  platform::mesh_data m;
  // A triangle needs a wider rim at its points to look as thick as the others' edges.
  const float rim_width = (colour & 3) == 1 ? 0.36f : 0.2f;
  art3d::add_polygon(m, outline_of(colour, r + rim_width, 0.0f, point_far), paint.rim, {0, 1, 0});
  art3d::add_polygon(m, outline_of(colour, r, 0.01f, point_far), paint.shape, {0, 1, 0});
  art3d::finish_mesh(m);
  return std::make_shared<const platform::mesh_data>(std::move(m));
}

platform::material flat_look() {
  platform::material mat;
  mat.lit = false;
  mat.casts_shadow = false;
  return mat;
}

object& mark_object(platform::scene& s, const std::string& name, object* parent, int colour,
                    float r, glm::vec3 at, mark_paint paint, bool point_far = false) {
  object& o = s.create(name, parent);
  o.local_position = at;
  o.add<platform::mesh_display>(mark_mesh(colour, r, point_far, paint), flat_look());
  o.set_active(false);
  return o;
}

// A character's mark stands upright at its feet, on the camera's side of the body and turned
// to face the match camera: lying flat under the feet, the body stood over most of it. It
// follows the character round the board without turning with it, and keeps its size while
// the character is made smaller on a shared square.
class mark_at_feet : public platform::component {
 public:
  const object* character = nullptr;

  void update() override {
    const glm::vec3 at = character->world_position() + in_front;
    // Only a character that moves moves its mark, so that a still board stays still.
    if (at != game_object().local_position) game_object().local_position = at;
  }

  // Far enough towards the camera to stand before the body and its weapons, low enough to
  // read as the character's base.
  static constexpr glm::vec3 in_front{0.0f, 0.75f, -2.0f};
};

object& mark_facing_camera(platform::scene& s, object& c, int colour) {
  // Stood up, the shape's far side is its top: a triangle points up the screen, as on the
  // 2D board.
  object& o = mark_object(s, c.name() + "_mark_shape", nullptr, colour, 0.85f,
                          c.world_position() + mark_at_feet::in_front, at_feet, true);
  // The flat shape tilted up from the ground by the camera's pitch: square to the camera's
  // line of sight.
  o.local_rotation = {main_layout::camera_pitch - 90.0f, 0.0f, 0.0f};
  o.add<mark_at_feet>().character = &c;
  return o;
}

}  // namespace

void add_main_options(platform::scene& s) {
  // Seat s plays colour s in the 3D match: red knights, green warriors, yellow mages, blue
  // barbarians.
  s.create("dice_stats").add<dice_stats>();
  s.create("move_speed").add<move_speed>();

  auto& cm = s.create("colour_marks").add<colour_marks>();
  for (int p = 0; p < 16; ++p) {
    object* c = s.find_object(board3d_layout::character_name(p));
    if (!c) continue;
    cm.marks.push_back(&mark_facing_camera(s, *c, p / 4));
    cm.follows.push_back(c);
  }
  for (int seat = 0; seat < 4; ++seat) {
    object* die = s.find_object(board3d_layout::dice_name(seat));
    if (!die) continue;
    // Under the die, as its base: wider than the die, so that the shape's points or rim show
    // round it from the match camera whatever face is up.
    const glm::vec3 at = die->world_position();
    cm.marks.push_back(&mark_object(s, die->name() + "_mark_shape", nullptr, seat, 4.0f,
                                    glm::vec3(at.x, 0.05f, at.z), die_base));
    // Only the die of the seat on turn is out; its mark comes and goes with it.
    cm.follows.push_back(die);
  }

  options_panel& panel = build_options_panel(s);
  panel.in_3d_match = true;
  // The 3D match plays with characters, not pawns.
  if (object* hint = s.find_object("fast_toggle_hint"))
    if (auto* text = hint->get<platform::text_label>())
      text->text = "Dice, characters, bots twice as fast";
  // The shapes shown beside the switch look as they do at the characters' feet, in dark ink.
  for (int c = 0; c < 4; ++c)
    if (object* shape = s.find_object("options_marks_shape" + std::to_string(c)))
      if (auto* im = shape->get<platform::image>()) im->color = at_feet.shape;
  if (auto* chooser = s.find<Player_click_controller>()) {
    panel.bots->on_chosen = [chooser](int level) { chooser->bot_level = level; };
    say_bots_change_now(s);
  }
  // A round button in the top corner of the menu card, shown and hidden with it.
  if (object* card = s.find_object("menu_image")) {
    auto& b = ui::button(s, "menu_options_button", card, "btn_options", {206, 222}, {80, 80});
    b.on_click([&panel] { panel.open(); });
  }
}

}  // namespace ludo
