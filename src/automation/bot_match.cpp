#include "automation/bot_match.hpp"

#include <nlohmann/json.hpp>
#include <string>

#include "board/Dice.hpp"
#include "board/bot_levels.hpp"
#include "board/game_controller.hpp"
#include "board/game_variables.hpp"
#include "board/players_controller.hpp"
#include "board/winner.hpp"
#include "frontend/scene_names.hpp"
#include "platform/engine.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/record.hpp"
#include "platform/settings_store.hpp"
#include "platform/ui.hpp"
#include "scenes/scenes.hpp"

namespace ludo {

namespace {

constexpr float frame_time = 1.0f / 60.0f;
// Far more than any match lasts (a few thousand seconds of game time at most); a match that
// reaches it is reported unfinished instead of running on.
constexpr std::int64_t frame_limit = 20'000'000;

class event_log final : public platform::engine_observer {
 public:
  explicit event_log(std::vector<std::string>& out) : m_out(out) {}
  void on_log(std::string_view line) override { m_out.push_back("log " + std::string(line)); }
  void on_sound(std::string_view clip) override { m_out.push_back("sound " + std::string(clip)); }
  void on_scene(std::string_view name) override { m_out.push_back("scene " + std::string(name)); }

 private:
  std::vector<std::string>& m_out;
};

std::string records_of(const platform::scene& s) {
  nlohmann::json state = nlohmann::json::object();
  for (const platform::component* c : s.components()) {
    const char* name = c->record_name();
    if (!name) continue;
    nlohmann::json fields = nlohmann::json::object();
    platform::record_writer w(&fields);
    c->write_record(w);
    state[name].push_back(std::move(fields));
  }
  return state.dump();
}

}  // namespace

bot_match_result play_bot_match(const bot_match_setup& setup) {
  bot_match_result result;
  platform::headless_backend back;
  platform::memory_settings_store settings;
  platform::random_source random(setup.seed);
  platform::engine e(back, settings, random);
  event_log log(result.events);
  if (setup.keep_events) e.add_observer(&log);

  // Every seat is a player's, so that the match runs until someone is home; each is played
  // below with its level's choice.
  settings.set_int("my_color", 0);
  for (int seat = 0; seat < 4; ++seat) {
    const std::string digit = std::to_string(seat + 1);
    const int level = setup.level[static_cast<std::size_t>(seat)];
    settings.set_int("is_bot" + digit, 0);
    settings.set_int("is_player_playing" + digit, level >= 0 ? 1 : 0);
    settings.set_int(bots::level_key(seat), level >= 0 ? level : bots::normal);
  }
  register_scenes(e);
  e.load_first_scene(scene_ludo);

  platform::scene& s = e.current_scene();
  game_variables& gv = *s.find<game_variables>();
  game_controller& gc = *s.find<game_controller>();
  players_controller& pc = *s.find<players_controller>();
  winner& w = *s.find<winner>();
  std::array<Dice*, 4> dice{};
  for (Dice* d : s.find_all<Dice>())
    if (d->dice_num >= 0 && d->dice_num < 4) dice[static_cast<std::size_t>(d->dice_num)] = d;

  const auto someone_home = [&w] {
    for (int seat = 0; seat < 4; ++seat)
      if (w.winner_list[static_cast<std::size_t>(seat)] == 1) return seat;
    return -1;
  };

  while (result.frames < frame_limit) {
    result.first_home = someone_home();
    if (result.first_home >= 0) break;
    const int seat = gv.turn;
    // The dice offered to the seat on turn is pressed as its button would be.
    Dice* d = seat >= 0 && seat < 4 ? dice[static_cast<std::size_t>(seat)] : nullptr;
    if (d && d->game_object().active_in_hierarchy() && !gc.activate_dice_click && d->dice_btn &&
        d->dice_btn->is_enabled())
      d->dice_btn->click();
    // A choice among two or more pawns waits: the seat's level makes it.
    if (gc.activate_player_click && !gc.playerClicked && gc.num_of_movable_player >= 2)
      pc.player_clicked(pc.bot_choice());
    if (setup.time_jump) result.frames += e.pass_idle_frames(frame_time);
    e.frame(frame_time);
    ++result.frames;
    ++result.frames_run;
  }
  result.game_seconds = e.time();
  result.final_state = records_of(s);
  if (setup.keep_events) e.remove_observer(&log);
  return result;
}

}  // namespace ludo
