#include "scenes/main_scene.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "art3d/art3d.hpp"
#include "art3d/run_pace.hpp"
#include "art3d/tuning.hpp"
#include "board3d/Berserk_movement.hpp"
#include "board3d/Player_click_controller.hpp"
#include "board3d/Player_movement.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/dice_click.hpp"
#include "board3d/move.hpp"
#include "board3d/player_variables.hpp"
#include "board3d/playerplaying.hpp"
#include "board3d/rotatingplayer.hpp"
#include "board3d/rotation.hpp"
#include "board3d/show_win.hpp"
#include "board3d/square_formation.hpp"
#include "board3d/test.hpp"
#include "board3d/turn_indicator.hpp"
#include "board3d/turn_outcome.hpp"
#include "board3d/ui_controller.hpp"
#include "board3d/winner_caption.hpp"
#include "board3d/winner_d.hpp"
#include "frontend/options.hpp"
#include "frontend/outcome_caption.hpp"
#include "platform/animator.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "platform/navigation.hpp"
#include "platform/particles.hpp"
#include "platform/physics.hpp"
#include "save/saved_match_keeper3d.hpp"
#include "scenes/match_prompts.hpp"
#include "scenes/options_ui.hpp"
#include "scenes/ui_kit.hpp"

namespace ludo {

namespace main_layout {

namespace {
// Dice stand this far out from the board's centre line, beyond its edge at 22.5 and its
// frame, on the table; the far row a little further, clear of the heads of the far yards'
// back rows.
constexpr float dice_table_z = 27.0f;
constexpr float far_dice_table_z = 30.5f;
bool left_seat(int seat) { return seat == 0 || seat == 1; }
bool far_seat(int seat) { return seat == 1 || seat == 2; }
// The close-up comes this share of the way from the match camera to the board's centre.
constexpr float close_in_share = 0.3f;
// Depths and aims a capture's close-up chooses among.
constexpr int depth_steps = 8;
constexpr int aim_steps = 4;
// Points along the way in where the die is looked for under the controls.
constexpr int path_points = 16;
// What of a character the close-up keeps in view: from its feet to this high, this far in
// from the picture's edges.
constexpr float character_height = 4.0f;
constexpr float pair_margin = 100.0f;
// The "Captured!" caption, over the victim's head, and the room it takes on the canvas.
constexpr float caption_lift = 6.0f;
const glm::vec2 caption_room{190.0f, 40.0f};
// From a die's middle to its face's, on the canvas.
constexpr float face_gap = 130.0f;

// Whether a world point shows through the camera at least `margin` units inside its view.
bool in_view(const platform::camera& cam, glm::vec3 p, glm::vec2 margin = glm::vec2(0.0f)) {
  const glm::vec4 view = cam.viewport_canvas();
  const std::optional<glm::vec2> at = cam.project_to_canvas(p);
  return at && at->x >= view.x + margin.x && at->x <= view.x + view.z - margin.x &&
         at->y >= view.y + margin.y && at->y <= view.y + view.w - margin.y;
}

// Whether the two characters of a capture show through the camera from their feet to their
// heads; `well` asks for them to stand well inside the picture, with room over the victim for
// the caption.
bool pair_framed(const platform::camera& cam, glm::vec3 attacker, glm::vec3 victim, bool well) {
  const glm::vec2 margin(well ? pair_margin : 0.0f);
  for (const glm::vec3& feet : {attacker, victim})
    for (const float up : {0.0f, character_height})
      if (!in_view(cam, feet + glm::vec3(0.0f, up, 0.0f), margin)) return false;
  return !well || in_view(cam, victim + glm::vec3(0.0f, caption_lift, 0.0f), caption_room);
}

// The canvas rectangle round a die's tap box (x, y of the bottom left, width, height) as
// the camera shows it; nothing when any of the box is out of the camera's view.
std::optional<glm::vec4> die_outline(const platform::camera& cam, const platform::object& die) {
  const auto* box = die.get<platform::box_collider>();
  const glm::vec3 centre = box ? box->center : glm::vec3(0.0f);
  const glm::vec3 size = box ? box->size : glm::vec3(0.0f);
  const glm::mat4 world = die.world_matrix();
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 p(
        world *
        glm::vec4(
            centre + size * (glm::vec3(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1) - 0.5f),
            1.0f));
    if (!in_view(cam, p)) return std::nullopt;
    const glm::vec2 at = *cam.project_to_canvas(p);
    lo = glm::min(lo, at);
    hi = glm::max(hi, at);
  }
  return glm::vec4(lo, hi - lo);
}

bool overlap(const glm::vec4& a, const glm::vec4& b) {
  return a.x <= b.x + b.z && b.x <= a.x + a.z && a.y <= b.y + b.w && b.y <= a.y + a.w;
}
}  // namespace

glm::vec3 yard_centre(int seat) {
  glm::vec3 sum(0.0f);
  for (int p = 4 * seat; p < 4 * seat + 4; ++p) {
    const auto& spot = board3d_layout::yard_spots[static_cast<std::size_t>(p)];
    sum += glm::vec3(spot.x, 0.0f, spot.z);
  }
  return sum / 4.0f;
}

glm::vec3 dice_position(int seat) {
  return {left_seat(seat) ? -10.7f : 10.7f, 0.0f,
          far_seat(seat) ? far_dice_table_z : -dice_table_z};
}

glm::vec2 face_spot(const platform::camera& cam, int seat,
                    const std::vector<glm::vec4>& keep_clear) {
  const glm::vec3 die = dice_position(seat);
  const glm::vec2 at = cam.project_to_canvas(die).value_or(glm::vec2(360.0f, 640.0f));
  const glm::vec4 view = cam.viewport_canvas();
  const float half = face_size * 0.5f;
  const auto rect = [half](glm::vec2 p) { return glm::vec4(p - half, 2.0f * half, 2.0f * half); };
  const auto on_screen = [&](glm::vec2 p) {
    return p.x - half >= view.x && p.x + half <= view.x + view.z;
  };
  const auto clear = [&](glm::vec2 p) {
    return std::none_of(keep_clear.begin(), keep_clear.end(),
                        [&](const glm::vec4& c) { return overlap(rect(p), c); });
  };
  // Beside its die, on the outer side: towards the middle the faces of the two dice of a row
  // would lie over one another (the far row's dice are only 200 units apart on screen). When
  // a close-up has brought the die so near the screen's edge that its face would run off it,
  // or under a control, the face stands on the inner side instead: coming closer spreads the
  // row's dice apart, so that there it clears the other die and its face.
  const float outward = die.x < 0.0f ? -1.0f : 1.0f;
  const float y = std::clamp(at.y, view.y + half, view.y + view.w - half);
  const glm::vec2 outer(at.x + outward * face_gap, y), inner(at.x - outward * face_gap, y);
  glm::vec2 spot = on_screen(outer) || !on_screen(inner) ? outer : inner;
  if (!clear(spot))
    for (const glm::vec2 side : {outer, inner})
      if (on_screen(side) && clear(side)) spot = side;
  spot.x = std::clamp(spot.x, view.x + half, view.x + view.z - half);
  // Where both sides are covered, beneath the control.
  for (const glm::vec4& c : keep_clear)
    if (overlap(rect(spot), c)) spot.y = c.y - half - 1.0f;
  spot.y = std::clamp(spot.y, view.y + half, view.y + view.w - half);
  return spot;
}

glm::vec3 capture_close_in(const platform::engine& e, platform::object& camera, glm::vec3 attacker,
                           glm::vec3 victim, const platform::object& die) {
  const platform::camera& cam = *camera.get<platform::camera>();
  const glm::vec3 kept = camera.local_position;
  const glm::vec3 closer = (camera_look_at - camera_position) * close_in_share;
  const glm::vec3 focus = (attacker + victim) * 0.5f;
  const glm::vec3 table_die{die.world_position().x, 0.0f, die.world_position().z};
  // A tap inside any of these is the canvas's, not the die's.
  const std::vector<glm::vec4> controls = e.pointer_target_rects();
  const auto fits = [&](glm::vec3 offset, bool framed) {
    camera.local_position = kept + offset;
    if (!pair_framed(cam, attacker, victim, framed)) return false;
    // The camera moves along a straight line, so the die's picture does too; points close
    // enough along the way find any control it would pass under.
    for (int point = path_points; point > 0; --point) {
      camera.local_position = kept + offset * (static_cast<float>(point) / path_points);
      const std::optional<glm::vec4> outline = die_outline(cam, die);
      if (!outline) return false;
      for (const glm::vec4& control : controls)
        if (overlap(*outline, control)) return false;
    }
    return true;
  };
  // The deepest close-up that keeps the die in reach: centred on the pair, or, where that
  // would take the die off the screen or under a control, aimed a part of the way towards
  // the die, so that the pair and the die share the picture; shallower where neither does.
  // The pair stands well inside the picture, with room for the caption over the victim,
  // unless no close-up has it so (a capture on the board's edge squares): then only in view.
  glm::vec3 chosen{0.0f};
  for (const bool framed : {true, false})
    for (int depth = depth_steps; depth > 0 && chosen == glm::vec3(0.0f); --depth)
      for (int towards_die = 0; towards_die <= aim_steps; ++towards_die) {
        const glm::vec3 aim =
            glm::mix(focus, table_die, static_cast<float>(towards_die) / aim_steps);
        const glm::vec3 offset =
            (aim - camera_look_at + closer) * (static_cast<float>(depth) / depth_steps);
        if (fits(offset, framed)) {
          chosen = offset;
          break;
        }
      }
  camera.local_position = kept;
  return chosen;
}

}  // namespace main_layout

namespace {

using platform::object;
using namespace main_layout;

// The menu panel's captions are dark on its light card.
const glm::vec4 ink{0x26 / 255.0f, 0x32 / 255.0f, 0x38 / 255.0f, 1.0f};

std::string numbered(const std::string& name, int n) { return name + std::to_string(n); }

object& hidden(object& o) {
  o.set_active(false);
  return o;
}

object& placed(platform::scene& s, const std::string& name, object* parent, glm::vec3 pos) {
  object& o = s.create(name, parent);
  o.local_position = pos;
  return o;
}

// Glows lie a hair above the surface they light, so that they are never lost in it.
constexpr float glow_lift = 0.03f;
constexpr float marker_height = 3.4f;
// The display characters of the winner stage wait here, far from every camera.
const glm::vec3 display_waiting_spot{-50.0f, 0.0f, 0.0f};
// The stage camera looks straight ahead from 8 units above the stage spot, so a character
// standing there would be below the picture: the podium lifts the stage this high, and the
// display characters stand on it, a little larger than on the board.
constexpr float stage_lift = 4.2f;
constexpr float display_scale = 1.6f;

struct world_parts {
  object* match = nullptr;
  object* camera = nullptr;
  std::array<object*, 16> characters{};
  std::array<object*, 4> dice{};
  std::array<object*, 4> display{};
  object* winner_banner = nullptr;
  object* fireworks = nullptr;
  std::vector<object*> dice_glows;
  std::vector<object*> yard_glows;
};

struct canvas_parts {
  object* canvas = nullptr;
  std::vector<object*> faces;
  object* faces_group = nullptr;
  platform::text_label* turn_caption = nullptr;
  outcome_caption* outcome = nullptr;
};

void build_camera_and_light(platform::scene& s, world_parts& w) {
  object& cam_obj = placed(s, "main_camera", nullptr, camera_position);
  cam_obj.local_rotation = {camera_pitch, 0.0f, 0.0f};
  auto& cam = cam_obj.add<platform::camera>();
  cam.field_of_view = camera_field_of_view;
  cam.far_plane = 400.0f;
  // The top of the canvas is the banner's.
  cam.viewport = {0.0f, 0.0f, 1.0f,
                  (platform::canvas_height - banner_strip) / platform::canvas_height};
  cam.clear_color = {0.16f, 0.2f, 0.26f, 1.0f};
  w.camera = &cam_obj;

  object& light_obj = s.create("sun_light");
  auto& light = light_obj.add<platform::directional_light>();
  light.direction = {-0.35f, -1.0f, 0.45f};
  light.shadows = true;
  light.shadow_extent = 34.0f;
}

void build_board(platform::scene& s) {
  object& board = s.create("board3d");
  art3d::make_board(s, board);
  art3d::register_walkable(s.service<platform::navigation_world>());
}

// A dark rim round every part of a board character, so that a yellow mage still reads on
// the yellow yard and each figure stands out from the board under it.
constexpr float character_rim = 0.85f;
void outline_figure(object& o) {
  if (auto* mesh = o.get<platform::mesh_display>()) mesh->mat.rim = character_rim;
  for (object* child : o.children()) outline_figure(*child);
}

void build_characters(platform::scene& s, world_parts& w) {
  object& parent = s.create("characters");
  for (int p = 0; p < 16; ++p) {
    const int seat = p / 4;
    const auto kind = art3d::kind_of_seat(seat);
    const auto& spot = board3d_layout::yard_spots[static_cast<std::size_t>(p)];
    object& root = placed(s, board3d_layout::character_name(p), &parent, {spot.x, 0.0f, spot.z});
    root.local_rotation = {0.0f, spot.facing, 0.0f};
    root.local_scale = glm::vec3(art3d::tuning::character_scale);
    object& model = art3d::make_character(s, root, kind);
    outline_figure(model);
    root.add<platform::blob_shadow>();

    auto& agent = root.add<platform::nav_agent>();
    agent.speed = art3d::tuning::agent_speed;
    agent.acceleration = art3d::tuning::agent_acceleration;
    agent.stopping_distance = art3d::tuning::agent_stopping_distance;
    agent.radius = art3d::tuning::agent_radius;
    agent.height = art3d::tuning::collider_height;
    // Off until the pawn is selected, so that an idle character stays on its spot.
    agent.enabled = false;

    // Seat 3's models carry their own animator, which Berserk_movement drives.
    platform::animator* animator = nullptr;
    if (seat < 3) {
      animator = &root.add<platform::animator>(art3d::board_character_controller(kind));
    } else {
      animator = &model.add<platform::animator>(art3d::board_character_controller(kind));
      model.add<Berserk_movement>().Berserk = &root;
    }
    auto& pace = root.add<art3d::run_pace>();
    pace.agent = &agent;
    pace.animator = animator;
    pace.run_speed = art3d::run_speed(kind);

    constexpr float collider_width = art3d::tuning::collider_width;
    constexpr float collider_height = art3d::tuning::collider_height;
    auto& tap_target = root.add<platform::box_collider>(
        glm::vec3(0.0f, collider_height / 2.0f, 0.0f),
        glm::vec3(collider_width, collider_height, collider_width));
    tap_target.enabled = false;

    const std::string& name = root.name();
    auto& mv = root.add<move>();
    mv.player_variable_object = w.match;
    mv.Player_movement_object = w.match;
    mv.player_number = p;
    mv.running_audio = &ui::sound(s, name + "_run_audio", &root, art3d::sound_running);
    mv.attack_audio = &ui::sound(s, name + "_attack_audio", &root, art3d::sound_attack);
    mv.Last_step_audio = &ui::sound(s, name + "_arrive_audio", &root, art3d::sound_last_step);

    object& marker = placed(s, numbered("marker", p), &root, {0.0f, marker_height, 0.0f});
    art3d::make_marker(s, marker, seat);
    if (auto* mesh = marker.get<platform::mesh_display>()) mesh->enabled = false;
    auto& spin = marker.add<rotation>();
    spin.player_variable_object = w.match;
    spin.a = p;

    w.characters[static_cast<std::size_t>(p)] = &root;
  }
}

// When a die stops tumbling it comes to rest upright with the rolled value on top, as a
// real die lands, so that the board agrees with the face shown beside it.
class die_rest : public platform::component {
 public:
  const player_variables* match = nullptr;
  const platform::animator* tumble = nullptr;
  int seat = 0;

  void update() override {
    const bool rolling = tumble->enabled;
    // The body turns, not the root: turned about its base, the die would lie beside its mark
    // or under the table, and the next roll would tumble there.
    if (m_was_rolling && !rolling)
      art3d::settle_die(game_object(), match->turn == seat ? match->dice_value : 1);
    m_was_rolling = rolling;
  }

 private:
  bool m_was_rolling = false;
};

// A display character of the winner stage stands still, far away, until it is brought onto
// the stage; only then does it come to life, so that the three that are never shown cost
// nothing in the frames of the match.
class stage_pose : public platform::component {
 public:
  platform::animator* pose = nullptr;
  glm::vec3 stage{0.0f};

  void update() override {
    if (!pose->enabled && glm::distance(game_object().world_position(), stage) < 1.0f)
      pose->enabled = true;
  }
};

// A capture, seen: as the attacker strikes, the camera eases in on the two characters and
// back again well within the capture's own wait, sparks fly from the victim and "Captured!"
// shows over it; when the victim is put back, a puff of dust where it lay and another in its
// yard. Nothing here touches the match state: the capture's timing stays the rules'.
class capture_show : public platform::component {
 public:
  const player_variables* match = nullptr;
  object* camera = nullptr;
  std::array<object*, 16> characters{};
  platform::particle_emitter* sparks = nullptr;
  platform::particle_emitter* puff_left = nullptr;
  platform::particle_emitter* puff_back = nullptr;
  object* caption = nullptr;
  // The dice's 2D faces, which go with their dice as the camera moves.
  std::vector<object*> faces;
  std::array<const object*, 4> dice{};

  void update() override {
    using board3d_layout::no_pawn;
    const player_variables& pv = *match;
    // The winner stage has a camera of its own.
    if (pv.winner != 0) return;
    if (pv.killed && is_pawn(pv.killed_player) && !is_pawn(m_victim)) begin(pv);
    if (is_pawn(m_victim)) {
      m_time += delta_time() * options::speed_factor(eng());
      const float in = glm::smoothstep(0.0f, ease_in_end, m_time);
      const float out = 1.0f - glm::smoothstep(ease_out_start, ease_out_end, m_time);
      camera->local_position = camera_position + in * out * m_close_in;
      if (m_time >= ease_out_end) {
        camera->local_position = camera_position;
        m_victim = no_pawn;
      }
      place_caption();
      if (m_time >= caption_seconds) caption->set_active(false);
      place_faces();
    }
    // The victim is put back when the pending put-back names it no more.
    if (is_pawn(m_fallen) && pv.reset_position != m_fallen) {
      puff(*puff_left, m_fallen_at);
      puff(*puff_back, at(m_fallen));
      m_fallen = no_pawn;
    }
    if (is_pawn(pv.reset_position) && !is_pawn(m_fallen)) {
      m_fallen = pv.reset_position;
      m_fallen_at = at(m_fallen);
    }
  }

 private:
  static bool is_pawn(int p) { return p >= 0 && p < 16; }
  glm::vec3 at(int pawn) const {
    return characters[static_cast<std::size_t>(pawn)]->world_position();
  }
  static void puff(platform::particle_emitter& e, const glm::vec3& where) {
    e.game_object().set_world_position(where + glm::vec3(0.0f, 0.6f, 0.0f));
    e.burst();
  }

  void begin(const player_variables& pv) {
    m_victim = pv.killed_player;
    m_time = 0.0f;
    const glm::vec3 victim = at(m_victim);
    const glm::vec3 attacker = is_pawn(pv.clicked_player) ? at(pv.clicked_player) : victim;
    // The seat rolls again after its capture, and may do so before the close-up is over.
    const int seat = std::clamp(pv.turn, 0, 3);
    m_close_in =
        capture_close_in(eng(), *camera, attacker, victim, *dice[static_cast<std::size_t>(seat)]);
    // The controls stay where they are while the camera moves; the faces keep clear of them.
    m_controls = eng().pointer_target_rects();
    sparks->game_object().set_world_position(victim + glm::vec3(0.0f, 2.2f, 0.0f));
    sparks->burst();
    caption->set_active(true);
    place_caption();
  }

  void place_faces() {
    const platform::camera& cam = *camera->get<platform::camera>();
    for (std::size_t seat = 0; seat < faces.size(); ++seat)
      faces[seat]->local_position =
          glm::vec3(face_spot(cam, static_cast<int>(seat), m_controls), 0.0f);
  }

  // Over the victim's head as the camera moves.
  void place_caption() {
    const platform::camera* cam = camera->get<platform::camera>();
    if (!is_pawn(m_victim)) return;
    if (const auto spot =
            cam->project_to_canvas(at(m_victim) + glm::vec3(0.0f, caption_lift, 0.0f)))
      caption->local_position = glm::vec3(*spot, 0.0f);
  }

  // Seconds of game time from the strike; the capture waits 1.8 s after the strike lands.
  static constexpr float ease_in_end = 0.45f;
  static constexpr float ease_out_start = 1.05f;
  static constexpr float ease_out_end = 1.6f;
  static constexpr float caption_seconds = 1.3f;

  int m_victim = board3d_layout::no_pawn;
  float m_time = 0.0f;
  glm::vec3 m_close_in{0.0f};
  std::vector<glm::vec4> m_controls;
  int m_fallen = board3d_layout::no_pawn;
  glm::vec3 m_fallen_at{0.0f};
};

platform::particle_emitter& one_shot_emitter(platform::scene& s, const std::string& name,
                                             std::vector<glm::vec4> colours, float speed,
                                             float size) {
  // Waiting far off the board, where its first burst at the start is never seen.
  object& o = placed(s, name, nullptr, display_waiting_spot);
  auto& e = o.add<platform::particle_emitter>();
  e.burst_interval = 1.0e9f;
  e.particles_per_burst = 40;
  e.spawn_extent = {0.6f, 0.4f, 0.6f};
  e.speed_min = speed * 0.5f;
  e.speed_max = speed;
  e.lifetime_min = 0.35f;
  e.lifetime_max = 0.7f;
  e.size = size;
  e.palette = std::move(colours);
  e.max_particles = 200;
  return e;
}

void build_capture_show(platform::scene& s, const world_parts& w, const canvas_parts& c) {
  object& canvas = *c.canvas;
  auto& show = s.create("capture_show").add<capture_show>();
  show.match = w.match->get<player_variables>();
  show.camera = w.camera;
  show.characters = w.characters;
  show.sparks = &one_shot_emitter(
      s, "capture_sparks", {{1.0f, 0.95f, 0.5f, 1.0f}, {1.0f, 0.55f, 0.15f, 1.0f}}, 9.0f, 0.35f);
  show.puff_left =
      &one_shot_emitter(s, "capture_puff_left", {{0.85f, 0.8f, 0.72f, 1.0f}}, 2.5f, 0.6f);
  show.puff_back =
      &one_shot_emitter(s, "capture_puff_back", {{0.85f, 0.8f, 0.72f, 1.0f}}, 2.5f, 0.6f);
  for (auto* e : {show.sparks, show.puff_left, show.puff_back}) e->gravity = {0.0f, -2.0f, 0.0f};
  object& caption =
      hidden(ui::label(s, "capture_caption", &canvas, "Captured!", {360, 640}, {360, 70}, 48));
  caption.get<platform::text_label>()->outline = 3.0f;
  show.caption = &caption;
  show.faces = c.faces;
  std::copy(w.dice.begin(), w.dice.end(), show.dice.begin());
}

// Characters sharing a square stand apart, and a badge on the square counts them.
void build_square_formation(platform::scene& s, const world_parts& w, object& canvas) {
  auto& f = s.create("square_formation").add<square_formation>();
  f.match = w.match->get<player_variables>();
  f.characters = w.characters;
  f.full_scale = art3d::tuning::character_scale;
  f.collider_width = art3d::tuning::collider_width;
  f.shared_share = art3d::tuning::formation_share;
  f.spread = art3d::tuning::formation_spread;
  for (std::size_t i = 0; i < f.badges.size(); ++i) {
    const std::string name = numbered("square_count", static_cast<int>(i));
    object& badge = hidden(ui::picture(s, name, &canvas, "btn_round_grey", {0, 0}, {44, 44}));
    object& text = ui::label(s, name + "_text", &badge, "2", {0, 2}, {44, 44}, 28);
    text.get<platform::text_label>()->outline = 2.0f;
    f.badges[i] = &badge;
  }
}

void build_dice(platform::scene& s, world_parts& w) {
  for (int seat = 0; seat < 4; ++seat) {
    object& die = placed(s, board3d_layout::dice_name(seat), nullptr, dice_position(seat));
    die.local_scale = glm::vec3(seat == 1 || seat == 2 ? art3d::tuning::far_dice_scale
                                                       : art3d::tuning::dice_scale);
    art3d::make_die(s, die, seat);
    die.add<platform::blob_shadow>();
    auto& tumble = die.add<platform::animator>(art3d::die_controller());
    tumble.enabled = false;
    auto& rest = die.add<die_rest>();
    rest.match = w.match->get<player_variables>();
    rest.tumble = &tumble;
    rest.seat = seat;
    // A little larger than the die, so that a tap near its edge still rolls it.
    die.add<platform::box_collider>(glm::vec3(0.0f, 1.2f, 0.0f), glm::vec3(3.0f, 2.6f, 3.0f));
    w.dice[static_cast<std::size_t>(seat)] = &die;
  }
}

void build_turn_glows(platform::scene& s, world_parts& w) {
  object& glows = s.create("turn_glows");
  for (int seat = 0; seat < 4; ++seat) {
    object& under_die = hidden(placed(s, numbered("dice_glow", seat), &glows,
                                      dice_position(seat) + glm::vec3(0.0f, glow_lift, 0.0f)));
    art3d::make_turn_glow(s, under_die, seat, 2.4f);
    object& under_yard = hidden(placed(s, numbered("yard_glow", seat), &glows,
                                       yard_centre(seat) + glm::vec3(0.0f, glow_lift, 0.0f)));
    art3d::make_turn_glow(s, under_yard, seat, 9.0f);
    w.dice_glows.push_back(&under_die);
    w.yard_glows.push_back(&under_yard);
  }
}

void build_winner_stage(platform::scene& s, world_parts& w) {
  const glm::vec3 spot{100.0f, 0.0f, 0.0f};
  object& stage = placed(s, "winner_stage", nullptr, spot + glm::vec3(0.0f, stage_lift, 0.0f));
  art3d::make_winner_stage(s, stage);

  object& banner = hidden(placed(s, "winner_object", nullptr, spot + glm::vec3(0, 10.2f, 2.0f)));
  art3d::make_winner_banner(s, banner);
  w.winner_banner = &banner;

  object& burst = placed(s, "winner_sunburst", nullptr, spot + glm::vec3(0.0f, 6.0f, 6.0f));
  art3d::make_sunburst(s, burst);
  burst.add<rotatingplayer>();

  object& fireworks =
      hidden(placed(s, "firework_object", nullptr, spot + glm::vec3(0.0f, 10.0f, 4.0f)));
  auto& emitter = fireworks.add<platform::particle_emitter>();
  emitter.spawn_extent = {4.5f, 2.5f, 1.0f};
  // Sparks add their light to what is behind them, so on the gold rays warm colours only
  // wash out to orange: these are the colours the night-blue drapes and the gold leave room
  // for. Smaller and faster sparks, fewer to a burst, so that a burst opens into a ring of
  // points instead of piling up into one white disc at its heart.
  emitter.palette = {{1.0f, 0.2f, 0.75f, 1.0f},
                     {0.2f, 0.95f, 1.0f, 1.0f},
                     {0.55f, 1.0f, 0.25f, 1.0f},
                     {0.75f, 0.45f, 1.0f, 1.0f}};
  emitter.particles_per_burst = 56;
  emitter.speed_min = 5.0f;
  emitter.speed_max = 8.0f;
  emitter.size = 0.2f;
  w.fireworks = &fireworks;

  for (int seat = 0; seat < 4; ++seat) {
    const auto kind = art3d::kind_of_seat(seat);
    object& shown = placed(s, numbered("winner_character", seat), nullptr, display_waiting_spot);
    // Turned to face the stage camera, which looks along +z.
    shown.local_rotation = {0.0f, 180.0f, 0.0f};
    shown.local_scale = glm::vec3(display_scale);
    // The object stands where the stage puts it; its model stands on the podium.
    object& model = art3d::make_character(s, shown, kind);
    model.local_position.y = stage_lift / display_scale;
    // The same dark rim as on the board, so that the yellow mage stands out from the gold
    // rays behind it.
    outline_figure(model);
    auto& pose = shown.add<platform::animator>(art3d::character_controller(kind));
    pose.enabled = false;
    auto& waking = shown.add<stage_pose>();
    waking.pose = &pose;
    waking.stage = spot;
    w.display[static_cast<std::size_t>(seat)] = &shown;
  }
}

std::vector<object*> build_faces(platform::scene& s, object& canvas, const world_parts& w,
                                 object*& group) {
  const platform::camera* cam = w.camera->get<platform::camera>();
  // One group, so that the faces leave the screen together with the board when the match
  // has a winner.
  group = &ui::group(s, "dice_faces", &canvas);
  std::vector<object*> faces;
  for (int seat = 0; seat < 4; ++seat) {
    object& face = hidden(ui::picture(s, numbered("dice_face", seat + 1), group, "dice_1",
                                      face_spot(*cam, seat), glm::vec2(face_size)));
    faces.push_back(&face);
  }
  return faces;
}

// The winner's name over the stage and the finishing order so far between the ways out.
void build_winner_result(platform::scene& s, object& canvas, const world_parts& w) {
  object& result = ui::group(s, "winner_result", &canvas);
  auto& said = s.create("winner_caption", &canvas).add<winner_caption>();
  said.player_variable_object = w.match;
  said.result_obj = &result;
  object& title = ui::label(s, "winner_title", &result, "", {360, 745}, {680, 72}, 56);
  title.get<platform::text_label>()->outline = 4.0f;
  said.title = title.get<platform::text_label>();
  // Between the ways out; the rows are placed when the order is known.
  object& card =
      ui::picture(s, "winner_order_card", &result, "message_box", {360, 150}, {360, 196});
  said.order_card = &card;
  for (int i = 0; i < 4; ++i) {
    object& name =
        ui::label(s, numbered("winner_order_name", i + 1), &card, "", {-42, 0}, {236, 38}, 27);
    name.get<platform::text_label>()->align = platform::text_align::left;
    object& count = ui::label(s, numbered("winner_order_home", i + 1), &card, "", {110, 0},
                              {100, 38}, 24, {1.0f, 0.84f, 0.3f, 1.0f});
    count.get<platform::text_label>()->align = platform::text_align::right;
    said.row_names.push_back(name.get<platform::text_label>());
    said.row_counts.push_back(count.get<platform::text_label>());
  }
}

object& build_loading_screen(platform::scene& s, object& canvas, platform::progress_bar*& slider) {
  // It takes every tap while the next scene loads.
  object& loading = hidden(ui::group(s, "loading_screen", &canvas));
  ui::picture(s, "loading_background", &loading, "bg_loading", ui::screen_centre, ui::screen_size,
              true);
  object& text = ui::label(s, "loading_text", &loading, "Loading...", {360, 350}, {500, 64}, 44);
  text.get<platform::text_label>()->outline = 2.0f;
  slider = &ui::bar(s, "loading_slider", &loading, {360, 280}, {560, 32});
  return loading;
}

void build_menu(platform::scene& s, object& canvas, ui_controller& ui_c) {
  // The menu's buttons stand just under the banner strip, clear of the board's dice.
  const glm::vec2 corner{650.0f, 1110.0f};
  // Made first, so that the close button and the card stand over it.
  object& cover = hidden(ui::cover(s, "menu_cover", &canvas, 0.45f));
  auto& open = ui::button(s, "menu_open_button", &canvas, "btn_pause", corner, {96, 96});
  auto& close = ui::button(s, "menu_close_button", &canvas, "btn_close", corner, {96, 96});
  hidden(close.game_object());

  const glm::vec2 centre{360.0f, 640.0f};
  object& panel =
      hidden(ui::picture(s, "menu_image", &canvas, "panel_pause", centre, {560, 560}, true));
  object& caption = hidden(
      ui::label(s, "menu_text_image", &canvas, "Menu", centre + glm::vec2(0, 236), {520, 70}, 44));
  caption.get<platform::text_label>()->outline = 3.0f;
  auto& home_back = ui::button(s, "home_back_button", &canvas, "btn_home",
                               centre + glm::vec2(-120, 70), {120, 120});
  ui::label(s, "home_back_caption", &home_back.game_object(), "Home", {0, -96}, {200, 40}, 28, ink);
  auto& restart_back = ui::button(s, "restart_back_button", &canvas, "btn_replay",
                                  centre + glm::vec2(120, 70), {120, 120});
  ui::label(s, "restart_back_caption", &restart_back.game_object(), "Restart", {0, -96}, {200, 40},
            28, ink);
  auto& cancel = ui::button(s, "cancel_button", &canvas, "btn_green", centre + glm::vec2(0, -160),
                            {320, 96}, "Cancel", 34);
  for (object* o : {&home_back.game_object(), &restart_back.game_object(), &cancel.game_object()})
    hidden(*o);

  // After the match: plain ways out under the winner.
  auto& home = ui::button(s, "home_button", &canvas, "winner_home", {100, 150}, {120, 120});
  auto& restart = ui::button(s, "restart_button", &canvas, "winner_replay", {620, 150}, {120, 120});
  for (auto [b, words] : {std::pair{&home, "Home"}, std::pair{&restart, "Restart"}}) {
    object& under = ui::label(s, b->game_object().name() + "_caption", &b->game_object(), words,
                              {0, -84}, {200, 40}, 30);
    under.get<platform::text_label>()->outline = 3.0f;
  }
  hidden(home.game_object());
  hidden(restart.game_object());

  object& wait_box =
      hidden(ui::picture(s, "please_wait", &canvas, "message_box", centre, {600, 120}));
  ui::label(s, "please_wait_text", &wait_box, "Please wait...", {0, 0}, {580, 60}, 34);

  ui_c.menu_open_obj = &open.game_object();
  ui_c.menu_close_obj = &close.game_object();
  ui_c.please_wait = &wait_box;
  ui_c.home = &home.game_object();
  ui_c.restart = &restart.game_object();
  ui_c.home_back_button = &home_back.game_object();
  ui_c.restart_back_button = &restart_back.game_object();
  ui_c.cancel_button = &cancel.game_object();
  ui_c.image = &panel;
  ui_c.text_image = &caption;
  ui_c.menu_cover = &cover;
  ui_c.click_audio = &ui::sound(s, "click_audio", &canvas, art3d::sound_click);

  open.on_click([&ui_c] { ui_c.open_menu(); });
  close.on_click([&ui_c] { ui_c.close_menu(); });
  cancel.on_click([&ui_c] { ui_c.cancel_button_clicked(); });
  for (platform::button* b : {&home_back, &home})
    b->on_click([&ui_c] { ui_c.home_button_clicked(); });
  restart_back.on_click([&ui_c] { ui_c.restart_menu_button_clicked(); });
  restart.on_click([&ui_c] { ui_c.restart_button_clicked(); });
}

canvas_parts build_canvas(platform::scene& s, const world_parts& w) {
  canvas_parts c;
  object& canvas = s.create("canvas");
  c.canvas = &canvas;
  c.faces = build_faces(s, canvas, w, c.faces_group);

  object& caption = ui::label(s, "turn_caption", &canvas, "", {300, 1110}, {460, 64}, 40);
  caption.get<platform::text_label>()->outline = 3.0f;
  c.turn_caption = caption.get<platform::text_label>();
  // What a roll came to, just under whose turn it is, in gold so that it reads apart.
  object& outcome = ui::label(s, "outcome_caption_text", &canvas, "", {300, 1052}, {460, 52}, 32,
                              {1.0f, 0.84f, 0.3f, 1.0f});
  outcome.get<platform::text_label>()->outline = 3.0f;
  auto& oc = s.create("outcome_caption", &canvas).add<outcome_caption>();
  oc.shown_obj = &outcome;
  oc.text = outcome.get<platform::text_label>();
  c.outcome = &oc;

  build_winner_result(s, canvas, w);

  // Made early and brought over everything by `test` when the scene starts.
  platform::progress_bar* slider = nullptr;
  object& loading = build_loading_screen(s, canvas, slider);
  canvas.add<test>().players_obj = &loading;

  auto& ui_c = canvas.add<ui_controller>();
  ui_c.player_variable_object = w.match;
  ui_c.loadingScreen = &loading;
  ui_c.slider = slider;
  build_menu(s, canvas, ui_c);
  ui_c.question = &build_restart_question(s, &canvas);
  return c;
}

void wire_match(platform::scene& s, const world_parts& w, const canvas_parts& c) {
  object& match = *w.match;
  auto& pp = match.add<playerplaying>();
  pp.player_variables_object = &match;
  for (int p : {4, 5, 6, 7, 12, 13, 14, 15})
    pp.obj.push_back(w.characters[static_cast<std::size_t>(p)]);
  pp.dice = {w.dice[1], w.dice[3]};

  match.add<Player_movement>().Player_variables_object = &match;

  auto& dc = match.add<dice_click>();
  for (int v = 1; v <= 6; ++v) dc.value_img.push_back(numbered("dice_", v));
  dc.dice_img_sprite = c.faces;
  dc.Player_variables_object = &match;
  dc.dice.assign(w.dice.begin(), w.dice.end());
  dc.dice_click_audio = &ui::sound(s, "dice_audio", &match, art3d::sound_dice);

  auto& pcc = match.add<Player_click_controller>();
  pcc.player_variable_object = &match;
  pcc.player_movement_object = &match;

  auto& wd = match.add<winner_d>();
  wd.player_variable_object = &match;
  wd.players.assign(w.display.begin(), w.display.end());
  wd.Camera_object = w.camera;
  wd.winner_object = w.winner_banner;
  wd.firework_object = w.fireworks;

  auto& sw = match.add<show_win>();
  sw.player_variable_object = &match;
  sw.fire_work_audio = &ui::sound(s, "firework_audio", &match, art3d::sound_firework);

  auto& ti = match.add<turn_indicator>();
  ti.player_variable_object = &match;
  ti.dice_glow = w.dice_glows;
  ti.yard_glow = w.yard_glows;
  ti.caption = c.turn_caption;
  ti.faces_group = c.faces_group;

  auto& to = match.add<turn_outcome>();
  to.player_variable_object = &match;
  to.caption = c.outcome;
}

}  // namespace

void build_main_scene(platform::scene& s) {
  world_parts w;
  w.match = &s.create("match");
  w.match->add<player_variables>();
  build_camera_and_light(s, w);
  build_board(s);
  build_characters(s, w);
  build_dice(s, w);
  build_turn_glows(s, w);
  build_winner_stage(s, w);
  const canvas_parts c = build_canvas(s, w);
  wire_match(s, w, c);
  build_capture_show(s, w, c);
  build_square_formation(s, w, *c.canvas);
  add_main_options(s);
  s.create("saved_match_keeper").add<saved_match_keeper3d>();
}

}  // namespace ludo
