#include "board3d/dice_click.hpp"

#include <cassert>

#include "board3d/board_layout.hpp"
#include "board3d/player_variables.hpp"
#include "board3d/record_refs.hpp"
#include "board3d/world_tap.hpp"
#include "frontend/dice_stats.hpp"
#include "frontend/options.hpp"
#include "platform/animator.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ludo {

namespace {
constexpr float selection_end_delay = 1.0f;
constexpr float later_turn_change_delay = 0.5f;
constexpr float roll_seconds = 1.0f;
constexpr float bot_roll_delay = 1.0f;

template <class T>
T* at(const std::vector<T*>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : nullptr;
}
}  // namespace

void dice_click::start() {
  assert(Player_variables_object);
  script = Player_variables_object->get<player_variables>();
  assert(script);
}

void dice_click::update() {
  player_variables& pv = *script;
  // With fast moves every countdown of a turn runs at twice the rate.
  const float dt = delta_time() * options::speed_factor(eng());

  // The marks go once, in the first frame after a pawn has been selected.
  if (pv.clicked_player != board3d_layout::no_pawn && !c) {
    clear_marks();
    c = true;
  }
  if (pv.clicked_player == board3d_layout::no_pawn) c = false;

  show_dice();

  // And once more whenever a roll has been used up or given up.
  if (pv.dice_clicked == 0 && b == 0) {
    clear_marks();
    b = 1;
  }
  if (pv.dice_clicked == 1 && b == 1) b = 0;

  // One second after each roll has been used up the selection ends.
  if (pv.movestracer != 0 && a == 1) a = 0;
  if (pv.movestracer == 0 && a == 0) {
    t -= dt;
    if (t <= 0.0f) {
      set_face_shown(pv.turn, false);
      pv.clicked_player = board3d_layout::no_pawn;
      pv.player_is_clicked = false;
      t = selection_end_delay;
      a = 1;
    }
  }

  // The countdown only runs while the roll is used up, so a walk is never cut short.
  if (pv.change_turn == 1 && pv.movestracer == 0) {
    change_turn_delay -= dt;
    if (change_turn_delay <= 0.0f) {
      change_turn_delay = later_turn_change_delay;
      change_turn_function();
      pv.change_turn = 0;
      pv.player_is_clicked = false;
    }
  }

  // The match is decided: a roll started in the frame the winner was found is dropped
  // before its value is drawn, so that it is neither counted nor played.
  if (clicked_on_dice && pv.winner != 0) {
    clicked_on_dice = false;
    rotating = false;
    set_rolling(false);
    animation_time = roll_seconds;
  }

  if (clicked_on_dice) {
    animation_time -= dt;
    if (!rotating) {
      set_rolling(true);
      rotating = true;
    }
    // The value is drawn when the tumble ends, not at the tap.
    if (animation_time <= 0.0f) {
      rotating = false;
      clicked_on_dice = false;
      set_rolling(false);
      pv.dice_value = get_dice_value();
      record_roll(m_forced);
      pv.movestracer = pv.dice_value;
      pv.dice_clicked = 1;
      animation_time = roll_seconds;
      set_dice();
    }
  }

  // Nobody rolls once there is a winner, though bringing a character home gives another roll.
  const auto idle = [&] {
    return pv.winner == 0 && pv.dice_clicked == 0 && pv.movestracer == 0 && !clicked_on_dice &&
           pv.change_turn == 0;
  };
  if (idle() && pv.turn == board3d_layout::bot_seat && pv.Number_of_players == 1) {
    delay_in_dice -= dt;
    if (delay_in_dice <= 0.0f) {
      clicked_on_dice = true;
      if (dice_click_audio) dice_click_audio->play();
      delay_in_dice = bot_roll_delay;
    }
  }

  // A tap rolls only the die of the seat on turn, found by its object name.
  if (idle() && input().pointer_pressed && pv.turn >= 0 && pv.turn < 4) {
    const platform::object* hit = world_tap_hit(*this);
    if (hit && hit->name() == board3d_layout::dice_name(pv.turn)) {
      clicked_on_dice = true;
      if (dice_click_audio) dice_click_audio->play();
    }
  }
}

void dice_click::diceisClicked(int i) {
  player_variables& pv = *script;
  if (pv.winner != 0 || i != pv.turn || pv.dice_clicked != 0 || pv.movestracer != 0) return;
  pv.dice_value = random().range(1, 7);
  record_roll(false);
  pv.movestracer = pv.dice_value;
  pv.dice_clicked = 1;
}

void dice_click::record_roll(bool forced) {
  ++m_rolls;
  const player_variables& pv = *script;
  dice_stats* stats = find<dice_stats>();
  if (!stats) return;
  const bool computer = pv.turn == board3d_layout::bot_seat && pv.Number_of_players == 1;
  stats->record(pv.turn, pv.dice_value, computer ? seat_kind::bot : seat_kind::human, false,
                forced);
}

void dice_click::show_dice() {
  for (int i = 0; i < 4; ++i)
    if (platform::object* d = at(dice, i)) d->set_active(i == script->turn);
}

int dice_click::get_dice_value() {
  const int seat = script->turn;
  assert(seat >= 0 && seat < 4);
  int& k = checking_dice_number[static_cast<std::size_t>(seat)];
  // The counter, drawn afresh after it has run out, says how many rolls from now a six is
  // forced, so a seat never waits more than five rolls for one.
  if (k == 0) k = random().range(3, 7);
  --k;
  m_forced = k == 1;
  if (m_forced) return 6;
  const int r = random().range(1, 7);
  if (r == 6) k = 0;
  return r;
}

void dice_click::set_dice() {
  const int v = script->dice_value;
  platform::object* face = at(dice_img_sprite, script->turn);
  if (!face || v < 1 || v > static_cast<int>(value_img.size())) return;
  if (auto* img = face->get<platform::image>())
    img->sprite = value_img[static_cast<std::size_t>(v - 1)];
  // The face is the player's reading of the roll, so it shows as soon as the value is set.
  face->set_active(true);
}

void dice_click::change_turn_function() {
  int& turn = script->turn;
  switch (script->Number_of_players) {
    case 1:
    case 2:
      if (turn == 0)
        turn = 2;
      else if (turn == 2)
        turn = 0;
      break;
    case 3:
      if (turn >= 0 && turn <= 2) turn = (turn + 1) % 3;
      break;
    case 4:
      turn = (turn + 1) % 4;
      break;
    default:
      break;
  }
  set_face_shown(turn, false);
}

void dice_click::clear_marks() { script->haveMoves.fill(0); }

void dice_click::set_face_shown(int seat, bool shown) {
  if (platform::object* face = at(dice_img_sprite, seat)) face->set_active(shown);
}

void dice_click::set_rolling(bool on) {
  platform::object* d = at(dice, script->turn);
  if (!d) return;
  if (auto* anim = d->get<platform::animator>()) anim->enabled = on;
}

void dice_click::write_record(platform::record_writer& w) const {
  w.field("value_img", value_img);
  record_refs::refs(w, "dice_img_sprite", dice_img_sprite);
  record_refs::ref(w, "Player_variables_object", Player_variables_object);
  record_refs::refs(w, "dice", dice);
  record_refs::ref(w, "script", script);
  w.field("t", t);
  w.field("a", a);
  w.field("b", b);
  w.field("c", c);
  w.field("rotating", rotating);
  w.field("clicked_on_dice", clicked_on_dice);
  w.field("animation_time", animation_time);
  w.field("change_turn_delay", change_turn_delay);
  w.field("checking_dice_number", record_refs::values(checking_dice_number));
  w.field("delay_in_dice", delay_in_dice);
  record_refs::sound(w, "dice_click_audio", dice_click_audio);
}

}  // namespace ludo
