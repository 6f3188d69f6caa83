#include "save/saved_match.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <nlohmann/json.hpp>

#include "ads/rewarded_ad.hpp"
#include "board/Dice.hpp"
#include "board/dice_controller.hpp"
#include "board/execution_orders.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "board/path.hpp"
#include "board/set_player.hpp"
#include "board/winner.hpp"
#include "board3d/Player_movement.hpp"
#include "board3d/board_layout.hpp"
#include "board3d/dice_click.hpp"
#include "board3d/move.hpp"
#include "board3d/player_variables.hpp"
#include "board3d/playerplaying.hpp"
#include "frontend/dice_stats.hpp"
#include "frontend/scene_names.hpp"
#include "menus/Remove_player.hpp"
#include "menus/avatar_img.hpp"
#include "menus/change_player_to_bot.hpp"
#include "menus/change_to_player.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ludo {

namespace {

using json = nlohmann::json;

constexpr const char* kind_2d = "2D";
constexpr const char* kind_3d = "3D";
// The route step of a pawn whose seat is not in the 3D match.
constexpr int off_board_step = 150;

std::string seat_key(const char* prefix, int seat) { return prefix + std::to_string(seat + 1); }

// Reading a stored match: every value is checked for its type and range, and the first one
// that fails names the reason.
class reader {
 public:
  explicit reader(const json& j) : m_j(j) {}

  const std::string& why() const { return m_why; }
  bool ok() const { return m_why.empty(); }

  void get(const char* key, int& out, int lo, int hi) {
    if (!ok()) return;
    const auto it = m_j.find(key);
    if (it == m_j.end() || !it->is_number_integer()) {
      m_why = std::string("\"") + key + "\" is missing or not a whole number";
      return;
    }
    const auto v = it->get<std::int64_t>();
    if (v < lo || v > hi) {
      m_why = std::string("\"") + key + "\" is " + std::to_string(v) + ", outside " +
              std::to_string(lo) + " to " + std::to_string(hi);
      return;
    }
    out = static_cast<int>(v);
  }

  // A key that saves of the same format written before it was added do not have: missing,
  // it leaves `out` as it is.
  void get_if_present(const char* key, bool& out) {
    if (ok() && m_j.contains(key)) get(key, out);
  }
  template <std::size_t n>
  void get_if_present(const char* key, std::array<int, n>& out, int lo, int hi) {
    if (ok() && m_j.contains(key)) get(key, out, lo, hi);
  }

  void get(const char* key, bool& out) {
    if (!ok()) return;
    const auto it = m_j.find(key);
    if (it == m_j.end() || !it->is_boolean()) {
      m_why = std::string("\"") + key + "\" is missing or not true or false";
      return;
    }
    out = it->get<bool>();
  }

  template <std::size_t n>
  void get(const char* key, std::array<int, n>& out, int lo, int hi) {
    if (!array_of(key, n)) return;
    for (std::size_t i = 0; i < n && ok(); ++i) {
      const json& v = m_j[key][i];
      if (!v.is_number_integer() || v.get<std::int64_t>() < lo || v.get<std::int64_t>() > hi)
        m_why = std::string("\"") + key + "\"[" + std::to_string(i) +
                "] is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
      else
        out[i] = v.get<int>();
    }
  }

  template <std::size_t n>
  void get(const char* key, std::array<bool, n>& out) {
    if (!array_of(key, n)) return;
    for (std::size_t i = 0; i < n && ok(); ++i) {
      const json& v = m_j[key][i];
      if (!v.is_boolean())
        m_why = std::string("\"") + key + "\"[" + std::to_string(i) + "] is not true or false";
      else
        out[i] = v.get<bool>();
    }
  }

  void fail(std::string why) {
    if (ok()) m_why = std::move(why);
  }

 private:
  bool array_of(const char* key, std::size_t n) {
    if (!ok()) return false;
    const auto it = m_j.find(key);
    if (it == m_j.end() || !it->is_array() || it->size() != n) {
      m_why = std::string("\"") + key + "\" is not a list of " + std::to_string(n);
      return false;
    }
    return true;
  }

  const json& m_j;
  std::string m_why;
};

// The rules' own consistency: a save that breaks it could not have come from a match.
void check_2d(const saved_match_2d& m, reader& r) {
  int playing = 0;
  int humans = 0;
  int ranked = 0;
  std::array<bool, 5> rank_taken{};
  for (int s = 0; s < 4; ++s) {
    int home = 0;
    int in_yard = 0;
    for (int p = 4 * s; p < 4 * s + 4; ++p) {
      const int pos = m.player_pos[static_cast<std::size_t>(p)];
      if (m.player_cube_num[static_cast<std::size_t>(p)] != path::cube_of(s, pos))
        r.fail("pawn " + std::to_string(p) + " stands on cube " +
               std::to_string(m.player_cube_num[static_cast<std::size_t>(p)]) +
               ", not on the cube of its route step " + std::to_string(pos));
      home += pos == 57;
      in_yard += pos == 0;
    }
    const int rank = m.winner_list[static_cast<std::size_t>(s)];
    const std::string seat = "seat " + std::to_string(s);
    if (m.is_player_playing[static_cast<std::size_t>(s)]) {
      ++playing;
      if (!m.is_player_is_bot[static_cast<std::size_t>(s)]) ++humans;
      if (!m.seated[static_cast<std::size_t>(s)]) r.fail(seat + " plays but was never seated");
      if (rank != 0) r.fail(seat + " plays on with a rank");
      if (home == 4) r.fail(seat + " plays on with every pawn home");
    } else if (rank != 0) {
      ++ranked;
      if (rank_taken[static_cast<std::size_t>(rank)])
        r.fail("rank " + std::to_string(rank) + " is given twice");
      rank_taken[static_cast<std::size_t>(rank)] = true;
      if (home != 4) r.fail(seat + " has a rank without every pawn home");
    } else if (in_yard != 4) {
      // A seat removed from the match, or never seated, has its pawns in its yard.
      r.fail(seat + " is out of the match with pawns on the board");
    }
  }
  // The setup screen seats 0 and 2, then 1, then 3.
  if (!m.seated[0] || !m.seated[2] || (m.seated[3] && !m.seated[1]))
    r.fail("no setup seats this table");
  if (m.winner_index != ranked + 1) r.fail("the next rank does not follow the ranks given");
  if (m.reward_panel_showing && m.ad_left >= 4)
    r.fail("a rewarded roll is being picked with no reward used");
  if (playing < 2 || humans < 1) r.fail("the match is already over");
  if (!m.is_player_playing[static_cast<std::size_t>(m.turn)]) r.fail("the seat on turn is out");
}

// No match lasts anywhere near this many rolls of one face.
constexpr int max_rolls = 1000000;

// This match's roll counts: a seat's picked rolls are some of its rolls, its kind 0 or 1.
void check_rolls(const std::array<int, dice_stats::match_list_size>& rolls, reader& r) {
  for (std::size_t s = 0; s < 4; ++s) {
    int total = 0;
    for (std::size_t f = 0; f < 6; ++f) total += rolls[8 * s + f];
    if (rolls[8 * s + 6] > total)
      r.fail("seat " + std::to_string(s) + " has more picked rolls than rolls");
    if (rolls[8 * s + 7] > 1) r.fail("seat " + std::to_string(s) + " rolled as no kind of seat");
  }
}

void check_3d(const saved_match_3d& m, reader& r) {
  const int n = m.Number_of_players;
  const auto in_play = [n](int s) {
    return s == 0 || s == 2 || (s == 1 && n >= 3) || (s == 3 && n == 4);
  };
  for (int p = 0; p < 16; ++p) {
    const int step = m.player_position[static_cast<std::size_t>(p)];
    const bool ok =
        in_play(p / 4) ? step >= 0 && step <= board3d_layout::home_step : step == off_board_step;
    if (!ok) r.fail("pawn " + std::to_string(p) + " is at route step " + std::to_string(step));
  }
  if (!in_play(m.turn)) r.fail("the seat on turn is not in the match");
  for (int s = 0; s < 4; ++s) {
    bool all_home = true;
    for (int p = 4 * s; p < 4 * s + 4; ++p)
      all_home =
          all_home && m.player_position[static_cast<std::size_t>(p)] == board3d_layout::home_step;
    if (all_home) r.fail("the match is already won");
  }
}

template <std::size_t n, class T>
json list(const std::array<T, n>& a) {
  return json(std::vector<T>(a.begin(), a.end()));
}

template <class T>
std::vector<T*> all_of(const platform::scene& s) {
  std::vector<T*> out;
  for (platform::component* c : s.components())
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  return out;
}

void set_shown(const std::vector<platform::object*>& objs, int index, bool shown) {
  if (index >= 0 && index < static_cast<int>(objs.size()) && objs[static_cast<std::size_t>(index)])
    objs[static_cast<std::size_t>(index)]->set_active(shown);
}

}  // namespace

platform::stored_match encode_saved_match(const saved_match& m) {
  platform::stored_match s;
  s.format_version = saved_match_format_version;
  json j;
  if (const auto* a = std::get_if<saved_match_2d>(&m)) {
    s.kind = kind_2d;
    j = {{"my_color", a->my_color},
         {"seated", list(a->seated)},
         {"setup_bots", list(a->setup_bots)},
         {"player_pos", list(a->player_pos)},
         {"player_cube_num", list(a->player_cube_num)},
         {"turn", a->turn},
         {"dice_Value", a->dice_Value},
         {"is_player_is_bot", list(a->is_player_is_bot)},
         {"is_player_playing", list(a->is_player_playing)},
         {"winner_list", list(a->winner_list)},
         {"winner_index", a->winner_index},
         {"ad_left", a->ad_left},
         {"reward_panel_showing", a->reward_panel_showing},
         {"is_reward_user", a->is_reward_user},
         {"reward_value", a->reward_value},
         {"match_rolls", list(a->match_rolls)}};
  } else {
    const auto& b = std::get<saved_match_3d>(m);
    s.kind = kind_3d;
    j = {{"Number_of_players", b.Number_of_players},
         {"turn", b.turn},
         {"dice_value", b.dice_value},
         {"player_position", list(b.player_position)},
         {"checking_dice_number", list(b.checking_dice_number)},
         {"match_rolls", list(b.match_rolls)},
         {"match_forced", list(b.match_forced)}};
  }
  s.state = j.dump();
  return s;
}

std::variant<saved_match, std::string> decode_saved_match(const platform::stored_match& s) {
  if (s.format_version != saved_match_format_version)
    return "it was written in format " + std::to_string(s.format_version) +
           ", which this version does not read";
  const json j = json::parse(s.state, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::string("its state is not readable");
  reader r(j);
  if (s.kind == kind_2d) {
    saved_match_2d m;
    r.get("my_color", m.my_color, 0, 3);
    r.get("seated", m.seated);
    r.get("setup_bots", m.setup_bots);
    r.get("player_pos", m.player_pos, 0, 57);
    r.get("player_cube_num", m.player_cube_num, 0, 76);
    r.get("turn", m.turn, 0, 3);
    r.get("dice_Value", m.dice_Value, 0, 6);
    r.get("is_player_is_bot", m.is_player_is_bot);
    r.get("is_player_playing", m.is_player_playing);
    r.get("winner_list", m.winner_list, 0, 4);
    r.get("winner_index", m.winner_index, 1, 5);
    r.get("ad_left", m.ad_left, 0, 4);
    r.get_if_present("reward_panel_showing", m.reward_panel_showing);
    r.get("is_reward_user", m.is_reward_user);
    r.get("reward_value", m.reward_value, 0, 6);
    r.get("match_rolls", m.match_rolls, 0, max_rolls);
    if (r.ok()) check_rolls(m.match_rolls, r);
    if (r.ok()) check_2d(m, r);
    if (!r.ok()) return r.why();
    return saved_match{m};
  }
  if (s.kind == kind_3d) {
    saved_match_3d m;
    r.get("Number_of_players", m.Number_of_players, 1, 4);
    r.get("turn", m.turn, 0, 3);
    r.get("dice_value", m.dice_value, 0, 6);
    r.get("player_position", m.player_position, 0, off_board_step);
    r.get("checking_dice_number", m.checking_dice_number, 0, 6);
    r.get("match_rolls", m.match_rolls, 0, max_rolls);
    r.get_if_present("match_forced", m.match_forced, 0, max_rolls);
    if (r.ok()) check_rolls(m.match_rolls, r);
    for (std::size_t s = 0; s < 4 && r.ok(); ++s)
      if (m.match_forced[s] > m.match_rolls[8 * s + 5])
        r.fail("seat " + std::to_string(s) + " has more forced sixes than sixes");
    if (r.ok()) check_3d(m, r);
    if (!r.ok()) return r.why();
    return saved_match{m};
  }
  return "it is of a kind this game does not know (\"" + s.kind + "\")";
}

bool keep(platform::engine& e, const saved_match& m, bool& reported, dice_stats* stats) {
  const platform::stored_match stored = encode_saved_match(m);
  // A table no setup makes (a script can load a match with any settings) would only be set
  // aside at the next start; it is not written at all. Its rolls reach the device's counts
  // when it ends.
  const auto checked = decode_saved_match(stored);
  if (const auto* why = std::get_if<std::string>(&checked)) {
    if (!reported) e.log("saved match: this match is not kept for Continue, " + *why);
    reported = true;
    return true;
  }
  // A failed save leaves the counts unstored with the match: they go with the next one.
  const platform::setting_rows counts =
      stats ? stats->unsaved_device_counts() : platform::setting_rows{};
  if (!e.saved_matches().save(stored, counts)) return false;
  if (stats) stats->device_counts_saved(counts);
  return true;
}

std::optional<saved_match> read_saved_match(platform::engine& e) {
  platform::match_store& store = e.saved_matches();
  const auto stored = store.load();
  if (!stored) return std::nullopt;
  auto decoded = decode_saved_match(*stored);
  if (auto* m = std::get_if<saved_match>(&decoded)) return std::move(*m);
  const std::string& why = std::get<std::string>(decoded);
  // When it cannot be moved the store has said where it stays.
  e.log(store.set_aside(why) ? "saved match: not offered and set aside, " + why
                             : "saved match: not offered, " + why);
  return std::nullopt;
}

std::string describe_saved_match(const saved_match& m, std::int64_t saved_at, std::int64_t now) {
  std::string line;
  if (const auto* a = std::get_if<saved_match_2d>(&m)) {
    const auto seats = std::count(a->seated.begin(), a->seated.end(), true);
    line = "2D, " + std::to_string(seats) + " players";
  } else {
    const int n = std::get<saved_match_3d>(m).Number_of_players;
    line = n == 1 ? std::string("3D, vs Computer") : "3D, " + std::to_string(n) + " players";
  }
  // A clock set back since the save reads as just now rather than as a time to come. Any
  // 64-bit time can stand in the file: the difference is taken without overflowing.
  std::int64_t elapsed = 0;
  if (saved_at < now)
    elapsed = saved_at < 0 && now > std::numeric_limits<std::int64_t>::max() + saved_at
                  ? std::numeric_limits<std::int64_t>::max()
                  : now - saved_at;
  const std::int64_t minutes = elapsed / 60;
  if (minutes < 1)
    line += ", just now";
  else if (minutes < 60)
    line += ", " + std::to_string(minutes) + " min ago";
  else if (minutes < 48 * 60)
    line += ", " + std::to_string(minutes / 60) + " h ago";
  else
    line += ", " + std::to_string(minutes / (24 * 60)) + " days ago";
  return line;
}

const char* prepare_resume(platform::engine& e, const saved_match& m) {
  platform::settings_store& settings = e.settings();
  e.saved_matches().request_resume(true);
  if (const auto* a = std::get_if<saved_match_2d>(&m)) {
    settings.set_int("my_color", a->my_color);
    for (int s = 0; s < 4; ++s) {
      settings.set_int(seat_key("is_bot", s), a->setup_bots[static_cast<std::size_t>(s)] ? 1 : 0);
      settings.set_int(seat_key("is_player_playing", s),
                       a->seated[static_cast<std::size_t>(s)] ? 1 : 0);
    }
    return scene_ludo;
  }
  settings.set_int("players", std::get<saved_match_3d>(m).Number_of_players);
  return scene_main;
}

namespace {

// A frame of either keeper: the resume asked for is made at the first frame, a match that is
// over clears the save (the result is given: nothing is left to continue), and each resting
// point that differs from what was written last is written.
template <class Saved, class Keeper, class Over>
void keeper_frame(platform::engine& e, Keeper& keeper, keeper_state<Saved>& st, Over over) {
  platform::match_store& store = e.saved_matches();
  if (st.first_frame) {
    st.first_frame = false;
    if (store.resume_requested()) {
      store.request_resume(false);
      if (const auto m = read_saved_match(e))
        if (const auto* saved = std::get_if<Saved>(&*m)) keeper.restore(*saved);
    }
  }
  dice_stats* stats = keeper.stats();
  if (over()) {
    // The match's last rolls reach the device's counts as its save goes: both or neither.
    if (!st.cleared) {
      const platform::setting_rows counts =
          stats ? stats->unsaved_device_counts() : platform::setting_rows{};
      if (store.clear(counts) && stats) stats->device_counts_saved(counts);
    }
    st.cleared = true;
    return;
  }
  const auto now = keeper.capture();
  if (!now || now == st.last_written) return;
  if (keep(e, *now, st.reported, stats)) st.last_written = now;
}

}  // namespace

// The 2D match.

void saved_match_keeper::start() {
  m_gv = find<game_variables>();
  m_gc = find<game_controller>();
  m_winner = find<winner>();
  m_hand_over = find<dice_controller>();
  m_orientation = find<set_player>();
  m_rewards = find<rewarded_ad>();
  m_stats = find<dice_stats>();
  assert(m_gv && m_gc && m_winner && m_hand_over && m_orientation);
  for (int s = 0; s < 4; ++s) {
    m_seated[static_cast<std::size_t>(s)] =
        settings().get_int(seat_key("is_player_playing", s), 0) == 1;
    m_setup_bots[static_cast<std::size_t>(s)] = settings().get_int(seat_key("is_bot", s), 0) == 1;
  }
}

int saved_match_keeper::execution_order() const { return match_order::dice - 5; }

namespace {

// The rules end a match once no human or only one seat plays on. A seat handed to the bot
// between frames leaves such a table for a moment before the finishing check marks the match
// over; it is over all the same, with nothing left to keep.
bool is_decided(const game_variables& gv) {
  int playing = 0;
  int humans = 0;
  for (std::size_t s = 0; s < 4; ++s) {
    if (!gv.is_player_playing[s]) continue;
    ++playing;
    if (!gv.is_player_is_bot[s]) ++humans;
  }
  return playing < 2 || humans < 1;
}

}  // namespace

void saved_match_keeper::update() {
  keeper_frame<saved_match_2d>(eng(), *this, m_frame,
                               [this] { return m_winner->game_over || is_decided(*m_gv); });
}

std::optional<saved_match_2d> saved_match_keeper::capture() const {
  const game_variables* gv = m_gv;
  const game_controller* gc = m_gc;
  const winner* w = m_winner;
  const dice_controller* hand_over = m_hand_over;
  if (w->game_over) return std::nullopt;
  if (gc->diceRolled || gc->playerClicked || gc->playerMoved || gc->is_player_killed ||
      gc->no_player_to_move || gc->cycleCompleted ||
      (gc->player_kill_checked && gc->killed_player_reach_home))
    return std::nullopt;
  // The dice of the seat on turn is offered: either the offer has just been made, or the dice
  // has taken it and shows its idle face, which a roll hides at once.
  if (gv->turn < 0 || gv->turn >= static_cast<int>(hand_over->dice_obj.size())) return std::nullopt;
  const platform::object* dice_obj = hand_over->dice_obj[static_cast<std::size_t>(gv->turn)];
  if (!dice_obj || !dice_obj->active_in_hierarchy()) return std::nullopt;
  if (!gc->activate_dice_click) {
    const auto* dice = dice_obj->get<Dice>();
    if (!dice || dice->dice_value_obj.empty() || !dice->dice_value_obj[0] ||
        !dice->dice_value_obj[0]->active_self())
      return std::nullopt;
    if (dice->dice_anim_obj && dice->dice_anim_obj->active_self()) return std::nullopt;
  }
  saved_match_2d m;
  m.my_color = m_orientation->my_color;
  m.seated = m_seated;
  m.setup_bots = m_setup_bots;
  m.player_pos = gv->player_pos;
  m.player_cube_num = gv->player_cube_num;
  m.turn = gv->turn;
  m.dice_Value = gv->dice_Value;
  m.is_player_is_bot = gv->is_player_is_bot;
  m.is_player_playing = gv->is_player_playing;
  m.winner_list = w->winner_list;
  m.winner_index = w->winner_index;
  if (m_rewards) {
    m.ad_left = m_rewards->ad_left;
    m.reward_panel_showing = m_rewards->reward_panel_showing;
  }
  m.is_reward_user = gc->is_reward_user;
  m.reward_value = gc->reward_value;
  if (m_stats) m.match_rolls = m_stats->match_list();
  return m;
}

void saved_match_keeper::restore(const saved_match_2d& m) {
  auto* gv = find<game_variables>();
  auto* gc = find<game_controller>();
  auto* w = find<winner>();
  auto* hand_over = find<dice_controller>();
  auto* mover = find<path>();
  assert(gv && gc && w && hand_over && mover);
  gv->player_pos = m.player_pos;
  gv->player_cube_num = m.player_cube_num;
  gv->turn = m.turn;
  gv->dice_Value = m.dice_Value;
  gv->is_player_is_bot = m.is_player_is_bot;
  gv->is_player_playing = m.is_player_playing;
  gc->is_reward_user = m.is_reward_user;
  gc->reward_value = m.reward_value;
  w->winner_list = m.winner_list;
  w->winner_index = m.winner_index;
  if (auto* stats = find<dice_stats>()) stats->restore_match(m.match_rolls);

  for (int s = 0; s < 4; ++s) {
    const auto si = static_cast<std::size_t>(s);
    if (m.is_player_playing[si] || !m.seated[si]) continue;
    // A seat out of the match shows as the finishing check or the removal left it.
    for (int p = 4 * s; p < 4 * s + 4; ++p) set_shown(mover->player_obj, p, false);
    set_shown(w->dice_obj, s, false);
    set_shown(w->dice_bgr_obj, s, false);
    if (m.winner_list[si] == 0) continue;
    w->show_win_rank[si] = true;
    set_shown(w->rank_ui_obj, 4 * s + m.winner_list[si] - 1, true);
    set_shown(w->arrow_obj, s, false);
    set_shown(w->avater_obj, s, false);
  }

  // Pawns in a yard stand on their spots since the scene started; the rest go to their cubes,
  // stacked and drawn in order as the hand-over would leave them.
  hand_over->update_cube_have_player();
  mover->players_in_single_cube();
  mover->player_to_show_correct();

  if (auto* ra = find<rewarded_ad>()) {
    ra->ad_left = m.ad_left;
    if (ra->rewarded_left_txt) ra->rewarded_left_txt->text = std::to_string(m.ad_left);
    if (m.ad_left <= 0 && ra->rewarded_ad_btn_obj) ra->rewarded_ad_btn_obj->set_active(false);
    ra->check_to_show_ad_btn();
    // A video paid for is never lost: the picker comes back as the game closed on it.
    if (m.reward_panel_showing) {
      ra->reward_panel_showing = true;
      if (ra->reward_user_panel_congratulation)
        ra->reward_user_panel_congratulation->set_active(true);
    }
  }
  for (avatar_img* a : all_of<avatar_img>(eng().current_scene())) a->update_avatar();
  if (auto* rp = find<Remove_player>()) {
    rp->arrange_ui.fill(true);
    rp->can_activate();
  }
  if (auto* to_bot = find<change_player_to_bot>()) to_bot->check_real_player();
  if (auto* to_human = find<change_to_player>()) to_human->check_real_player();

  // The dice goes to the seat on turn as at every hand-over.
  hand_over->update_arrow();
  hand_over->update_dice();
}

// The 3D match.

void saved_match_keeper3d::start() {
  m_pv = find<player_variables>();
  m_dice = find<dice_click>();
  m_seats = find<playerplaying>();
  m_stats = find<dice_stats>();
  assert(m_pv && m_dice && m_seats);
  for (const move* mv : all_of<move>(eng().current_scene())) m_characters.push_back(mv);
}

void saved_match_keeper3d::update() {
  keeper_frame<saved_match_3d>(eng(), *this, m_frame, [this] { return m_pv->winner != 0; });
}

std::optional<saved_match_3d> saved_match_keeper3d::capture() const {
  const player_variables* pv = m_pv;
  const dice_click* dc = m_dice;
  // Until the seats that do not play are taken off the board the match has not begun.
  if (m_seats->a != 1 || pv->winner != 0) return std::nullopt;
  // The seat on turn may roll: the dice's own test. The selection of the last move may
  // still be held for a moment, which a resumed match does not need.
  if (pv->movestracer != 0 || pv->dice_clicked != 0 || pv->change_turn != 0 ||
      dc->clicked_on_dice || pv->killed_player != board3d_layout::no_pawn)
    return std::nullopt;
  for (const move* mv : m_characters)
    if (mv->running || mv->attack) return std::nullopt;
  saved_match_3d m;
  m.Number_of_players = pv->Number_of_players;
  m.turn = pv->turn;
  m.dice_value = pv->dice_value;
  m.player_position = pv->player_position;
  m.checking_dice_number = dc->checking_dice_number;
  if (m_stats) {
    m.match_rolls = m_stats->match_list();
    m.match_forced = m_stats->forced_list();
  }
  // A captured pawn waiting to be put back is as good as in its yard: nothing else can
  // happen to it before it gets there.
  if (pv->reset_position >= 0 && pv->reset_position < 16)
    m.player_position[static_cast<std::size_t>(pv->reset_position)] = 0;
  return m;
}

void saved_match_keeper3d::restore(const saved_match_3d& m) {
  auto* pv = find<player_variables>();
  auto* dc = find<dice_click>();
  assert(pv && dc);
  pv->turn = m.turn;
  pv->dice_value = m.dice_value;
  pv->player_position = m.player_position;
  dc->checking_dice_number = m.checking_dice_number;
  if (auto* stats = find<dice_stats>()) stats->restore_match(m.match_rolls, m.match_forced);
  // Characters sharing a square stand around its centre rather than inside one another.
  constexpr float spread = 0.7f;
  const glm::vec2 offsets[4] = {
      {-spread, -spread}, {spread, spread}, {-spread, spread}, {spread, -spread}};
  std::array<int, board3d_layout::cube_count + 1> on_cube{};
  for (int p = 0; p < 16; ++p) {
    const int step = m.player_position[static_cast<std::size_t>(p)];
    // Seats not in play are taken off the board by the scene itself.
    if (step == 0 || step == off_board_step) continue;
    platform::object* character =
        eng().current_scene().find_object(board3d_layout::character_name(p));
    if (!character) continue;
    const int cube = Player_movement::get_cube_number(p / 4, step);
    if (cube < 1 || cube > board3d_layout::cube_count) continue;
    glm::vec3 at = board3d_layout::cube_position(cube);
    int& n = on_cube[static_cast<std::size_t>(cube)];
    if (n > 0) at += glm::vec3(offsets[(n - 1) % 4].x, 0.0f, offsets[(n - 1) % 4].y);
    ++n;
    character->local_position = at;
  }
}

}  // namespace ludo
