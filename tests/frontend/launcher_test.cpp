/*
 * Drives the launcher scene in a test engine by tapping named objects and stepping frames, then
 * checks what is visible, what was stored, which consent answers reached the ad SDK and which
 * scene is current. One world struct holds the engine and the SDK spy; the plain and the
 * parameterized fixture both inherit it, and the picture test builds its own. A test has to call
 * boot before it uses the launcher pointer. Settings and panels are checked straight after a tap,
 * but a scene change only after a few more steps. The 3D starts sit behind a countdown that the
 * tests must run down first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "consent_spy.hpp"
#include "frontend/loading_game.hpp"
#include "frontend/web_config.hpp"
#include "platform/ui.hpp"
#include "scenes/start_scene.hpp"
#include "support/test_engine.hpp"

namespace {

using ludo::loading_game;

// The launcher as the game builds it, with stand-ins for the scenes it leads to (the 3D
// match only when asked for, so that its absence can be tried too).
struct launcher_world {
  // Everything the launcher may look at while it starts, which is the ads, the play_session marker
  // and the scenes it can load, is in place before start_scene runs. A setting changed after boot
  // comes too late to influence how the launcher opens.
  void boot(bool first_run, bool with_3d_match = true) {
    t.eng.set_ads(ads);
    if (!first_run) t.settings.set_int("play_session", 1);
    t.eng.register_scene("Main Menu", [](platform::scene& s) { s.create("setup_screen"); });
    if (with_3d_match)
      t.eng.register_scene("main", [](platform::scene& s) { s.create("match_3d"); });
    t.start_scene("start", ludo::build_start_scene);
    // A failed ASSERT leaves boot but not the test that called it, so a missing launcher is
    // reported here and the test still goes on with a null lg.
    lg = t.eng.find<loading_game>();
    ASSERT_NE(lg, nullptr);
  }
  // A name that matches no object records a failure as well as returning false. Without that, an
  // EXPECT_FALSE on a misspelt or renamed object would pass.
  bool shown(const std::string& name) {
    platform::object* o = t.eng.find_object(name);
    EXPECT_NE(o, nullptr) << name;
    return o && o->active_in_hierarchy();
  }
  // Returns -1 while nothing is stored, which no start button writes in these tests, so "not
  // written" stays distinct from every expected number.
  int players() { return t.settings.get_int("players", -1); }

  ludo_test::test_engine t;
  ludo_test::consent_spy ads;
  // Points at a component of the start scene. The tests read it before the steps that change the
  // scene, not after them.
  loading_game* lg = nullptr;
};

// The world is kept apart from the gtest base so that the parameterized fixture can share it and a
// test can create several in a row.
struct launcher : launcher_world, ::testing::Test {};

TEST_F(launcher, first_run_asks_for_consent_and_ignores_the_back_key_until_answered) {
  boot(true);
  EXPECT_TRUE(shown("consent_panel"));
  EXPECT_TRUE(lg->is_consent_showing);
  EXPECT_FALSE(shown("consent_setting_button"));
  // The marker is in before any answer, so leaving now does not ask again.
  EXPECT_EQ(t.settings.get_int("play_session", 0), 1);

  t.back_key();
  t.back_key();
  EXPECT_FALSE(shown("quiz_panel"));
  EXPECT_TRUE(shown("consent_panel"));
  // The cover keeps the launcher's own buttons out of reach.
  t.tap("ludo_offline_button");
  // A scene change shows up only after some frames, so checking without these steps would pass
  // even if the tap had got through.
  t.step(3);
  EXPECT_EQ(t.eng.current_scene().name(), "start");

  t.tap("consent_yes_button");
  EXPECT_EQ(ads.answers, std::vector<bool>{true});
  EXPECT_FALSE(shown("consent_panel"));
  EXPECT_FALSE(lg->is_consent_showing);
  EXPECT_TRUE(shown("consent_setting_button"));
  t.back_key();
  EXPECT_TRUE(shown("quiz_panel"));
}

TEST_F(launcher, later_runs_open_consent_only_through_the_setting_button) {
  boot(false);
  t.step(5);
  EXPECT_FALSE(shown("consent_panel"));
  EXPECT_TRUE(shown("consent_setting_button"));
  EXPECT_TRUE(ads.answers.empty());

  t.tap("consent_setting_button");
  EXPECT_TRUE(shown("consent_panel"));
  EXPECT_FALSE(shown("consent_setting_button"));
  t.tap("consent_no_button");
  t.tap("consent_setting_button");
  t.tap("consent_yes_button");
  // Both answers are there in the order given: changing one's mind sends a new answer to the SDK
  // each time.
  EXPECT_EQ(ads.answers, (std::vector<bool>{false, true}));
  EXPECT_TRUE(shown("consent_setting_button"));
}

TEST_F(launcher, back_key_closes_pass_and_play_before_quiz_and_opens_quiz_when_nothing_is_open) {
  boot(false);
  // Three presses with nothing open: open, close, open.
  const bool expected[] = {true, false, true};
  for (bool quiz_open : expected) {
    t.back_key();
    EXPECT_EQ(shown("quiz_panel"), quiz_open);
    EXPECT_EQ(lg->is_quiz_panel_showing, quiz_open);
  }
  // Both open (the quiz is open from above): only pass and play closes.
  lg->pass_n_play_btn_clicked();
  t.back_key();
  EXPECT_FALSE(shown("pass_n_play_panel"));
  EXPECT_FALSE(lg->is_pass_play_showing);
  EXPECT_TRUE(shown("quiz_panel"));
  // With pass and play out of the way, the same key now reaches the quiz panel that stayed open
  // behind it.
  t.back_key();
  EXPECT_FALSE(shown("quiz_panel"));
}

TEST_F(launcher, number_buttons_highlight_one_choice_and_reset_each_time_the_scene_starts) {
  boot(false);
  // Checks all three buttons, so a highlight left over from the earlier choice is caught too. The
  // index is the number less 2: for 4 only i = 2 is lit, and for 7 the index would be 5, so all
  // three must be plain.
  const auto check = [&](int chosen) {
    const char* names[] = {"players2", "players3", "players4"};
    for (int i = 0; i < 3; ++i) {
      const std::string n = names[i];
      const bool on = i == chosen - 2;
      EXPECT_EQ(t.eng.find_object(n + "_button")->get<platform::image>()->sprite,
                on ? "btn_choice_selected" : "btn_choice")
          << n << " with " << chosen;
      EXPECT_EQ(t.eng.find_object(n + "_marker")->active_self(), on) << n << " with " << chosen;
    }
  };
  // Nothing has been tapped yet, so this is the choice the scene starts with.
  check(2);
  t.tap("pass_n_play_button");
  EXPECT_TRUE(shown("pass_n_play_panel"));
  t.tap("players4_button");
  EXPECT_EQ(lg->n_o_p, 4);
  check(4);
  t.tap("players3_button");
  check(3);
  // A number outside 2 to 4 is kept and highlights nothing.
  lg->num_of_player_btn_clicked(7);
  EXPECT_EQ(lg->n_o_p, 7);
  check(7);
  t.tap("pass_n_play_close_button");
  EXPECT_FALSE(shown("pass_n_play_panel"));
}

TEST_F(launcher, pass_and_play_panel_previews_the_characters_of_the_seats_that_play) {
  boot(false);
  t.tap("pass_n_play_button");
  struct preview_case {
    const char* button;
    std::vector<int> seats;
  };
  // The order goes from three seats down to two and up to four, so seats have to disappear and
  // come back on the same open panel. Two players use seats 0 and 2, leaving out seat 1.
  for (const preview_case& c :
       {preview_case{"players3_button", {0, 1, 2}}, preview_case{"players2_button", {0, 2}},
        preview_case{"players4_button", {0, 1, 2, 3}}}) {
    SCOPED_TRACE(c.button);
    t.tap(c.button);
    std::vector<int> seen;
    std::vector<float> xs;
    for (int seat = 0; seat < 4; ++seat) {
      const std::string spot = "pass_n_play_seat" + std::to_string(seat);
      // A hidden seat keeps its object, so it is skipped here; its position would otherwise upset
      // the order and centring checks.
      if (!shown(spot)) continue;
      seen.push_back(seat);
      xs.push_back(t.eng.find_object(spot)->local_position.x);
    }
    EXPECT_EQ(seen, c.seats);
    // Side by side in seat order, centred on the panel.
    ASSERT_FALSE(xs.empty());
    // Positions are local to the parent, where 0 is the middle. The first and the last cancelling
    // out means the row reaches equally far to both sides.
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_NEAR(xs.front() + xs.back(), 0.0f, 1e-4f);
  }
}

// Each 3D start, pressed before and after the guard runs out.
struct start_case {
  const char* name;
  std::vector<std::string> taps;  // the last one starts the match
  int players;
};

// Gives gtest a readable name for a failing case; without it the struct would be printed as raw
// bytes.
void PrintTo(const start_case& c, std::ostream* os) { *os << c.name; }

struct three_d_start : launcher_world, ::testing::TestWithParam<start_case> {};

TEST_P(three_d_start, is_ignored_for_two_seconds_then_writes_players_and_loads_the_match) {
  const start_case& c = GetParam();
  boot(false);
  // The last tap of each case is the start button itself, pressed while the guard is still
  // running. The taps before it, such as the choice of four players, are to be accepted all the
  // same.
  for (const auto& name : c.taps) t.tap(name);
  EXPECT_EQ(players(), -1);
  EXPECT_FALSE(shown("loading_screen"));
  EXPECT_GT(lg->t, 0.0f);
  t.run_for(2.0f);
  EXPECT_LE(lg->t, 0.0f);
  // Only the start button is pressed again. The open panel and the chosen number must have
  // survived the ignored press, or "four_humans" would not store 4.
  t.tap(c.taps.back());
  EXPECT_EQ(players(), c.players);
  EXPECT_TRUE(shown("loading_screen"));
  // The number is stored and the loading screen is up at the tap itself; the new scene becomes
  // current in the frames that follow.
  t.step(3);
  EXPECT_EQ(t.eng.current_scene().name(), "main");
}

INSTANTIATE_TEST_SUITE_P(
    launcher, three_d_start,
    ::testing::Values(start_case{"one_player", {"one_player_button"}, 1},
                      start_case{"default_number", {"pass_n_play_button", "start_game_button"}, 2},
                      start_case{"four_humans",
                                 {"pass_n_play_button", "players4_button", "start_game_button"},
                                 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(launcher, guard_counts_game_time_down_to_just_below_minus_two_and_stops) {
  // Set before boot, so the launcher finds a stopped clock. If it did not restore the scale, the
  // countdown below would stand still.
  t.eng.set_time_scale(0.0f);
  boot(false);
  // The launcher sets the time scale back to 1 when it starts.
  EXPECT_FLOAT_EQ(t.eng.time_scale(), 1.0f);
  // Far longer than the countdown needs. It stops on the first frame that reaches -2, so it may
  // overshoot by less than one frame of 1/30 s: the value ends between about -2.033 and -2.
  t.run_for(10.0f);
  EXPECT_LE(lg->t, -2.0f);
  EXPECT_GT(lg->t, -2.0f - 1.0f / 30.0f);
}

TEST_F(launcher, ludo_offline_loads_the_setup_screen_at_once_behind_the_loading_screen) {
  boot(false);
  t.tap("ludo_offline_button");
  // The guard is still running here, which shows that this button does not wait for it.
  EXPECT_GT(lg->t, 0.0f);
  EXPECT_TRUE(shown("loading_screen"));
  t.step(3);
  EXPECT_EQ(t.eng.current_scene().name(), "Main Menu");
}

TEST_F(launcher, a_3d_match_without_its_scene_is_logged_and_the_launcher_goes_on) {
  boot(false, false);
  // Runs past the two-second guard; otherwise the tap would be ignored and the missing scene would
  // not be asked for.
  t.run_for(2.5f);
  t.tap("one_player_button");
  t.step(3);
  EXPECT_EQ(t.eng.current_scene().name(), "start");
  EXPECT_TRUE(t.logged("'main'"));
  EXPECT_FALSE(shown("loading_screen"));
  // The launcher still answers.
  t.tap("quiz_button");
  EXPECT_TRUE(shown("quiz_panel"));
}

TEST_F(launcher, quiz_picture_is_drawn_at_random_and_the_links_open_their_pages) {
  // Queued before boot because the picture is drawn while the scene starts. The draw counts from 0
  // and the sprites from 1, so 2 gives "quiz_3".
  t.random.queue(2);
  boot(false);
  EXPECT_EQ(t.eng.find_object("take_quiz_button")->get<platform::image>()->sprite, "quiz_3");
  t.tap("quiz_button");
  EXPECT_TRUE(shown("quiz_panel"));
  t.tap("take_quiz_button");
  t.tap("quiz_close_button");
  EXPECT_FALSE(shown("quiz_panel"));
  t.tap("privacy_button");
  // The list also fixes the order and shows that opening and closing the panel opens no page by
  // itself.
  EXPECT_EQ(t.urls, (std::vector<std::string>{ludo::web_config::quiz_site_url,
                                              ludo::web_config::privacy_page_url}));
  // Opening a page leaves the game running, and it ends only once the confirmation is tapped.
  EXPECT_FALSE(t.quit);
  t.tap("quit_button");
  t.tap("quit_yes_button");
  EXPECT_TRUE(t.quit);
}

}  // namespace

namespace {

// The one panel confirms leaving and offers the quiz; the question at its head is the one
// the player's action raised, and the other one follows below it.
struct opening_case {
  const char* how;
  bool for_quiz;
};

TEST_F(launcher, the_quit_panel_leads_with_the_question_that_opened_it) {
  boot(false);
  // The back key counts as leaving, like the quit button. The last case repeats the first after
  // the quiz has led, so a title or layout left over from an earlier opening would show.
  const opening_case cases[] = {
      {"quit_button", false}, {"quiz_button", true}, {"back", false}, {"quit_button", false}};
  for (const opening_case& c : cases) {
    SCOPED_TRACE(c.how);
    if (std::string(c.how) == "back") {
      t.back_key();
    } else {
      t.tap(c.how);
    }
    ASSERT_TRUE(shown("quiz_panel"));
    const auto text = [&](const char* name) {
      return t.eng.find_object(name)->get<platform::text_label>()->text;
    };
    // World y grows upwards, so the greater value is the block nearer the head of the panel.
    const float quit_y = t.eng.find_object("quit_yes_button")->world_position().y;
    const float quiz_y = t.eng.find_object("take_quiz_button")->world_position().y;
    if (c.for_quiz) {
      EXPECT_EQ(text("quiz_title"), "Fancy a quiz?");
      EXPECT_GT(quiz_y, quit_y) << "the quiz comes first";
      EXPECT_FALSE(shown("quiz_offer"));
    } else {
      EXPECT_EQ(text("quiz_title"), "Leaving the game?");
      EXPECT_GT(quit_y, quiz_y) << "the quit confirmation comes first";
      EXPECT_TRUE(shown("quiz_offer"));
    }
    for (const char* name : {"quit_yes_button", "quiz_close_button", "take_quiz_button"})
      EXPECT_TRUE(shown(name)) << name;
    // Each case must begin with the panel closed: the back key would close an open one instead of
    // raising its question.
    t.tap("quiz_close_button");
    ASSERT_FALSE(shown("quiz_panel"));
  }
}

TEST_F(launcher, the_consent_text_says_where_the_ads_button_is) {
  boot(true);
  std::string words;
  // The text is spread over numbered labels, of which fewer than six may exist. Joining them with
  // spaces lets the phrase be found even where it runs from one label into the next.
  for (int i = 0; i < 6; ++i)
    if (const platform::object* o = t.eng.find_object("consent_text" + std::to_string(i)))
      words += o->get<platform::text_label>()->text + " ";
  EXPECT_NE(words.find("tap Ads on the first screen"), std::string::npos) << words;
  // The button itself is hidden under the panel, so a copy of its picture stands in the text.
  EXPECT_FALSE(shown("consent_setting_button"));
  ASSERT_TRUE(shown("consent_ads_icon"));
  EXPECT_EQ(t.eng.find_object("consent_ads_icon")->get<platform::image>()->sprite,
            t.eng.find_object("consent_setting_button")->get<platform::image>()->sprite);
}

// The pictures a frame draws, found as the window's renderer finds them.
void drawn_pictures(const platform::object& o, std::set<std::string>& out) {
  // An inactive object hides its whole subtree, so the walk ends here without looking at its
  // children.
  if (!o.active_self()) return;
  if (const auto* im = o.get<platform::image>(); im && im->enabled && !im->sprite.empty())
    out.insert(im->sprite);
  // A progress bar draws two pictures of its own, which are not held in an image component.
  if (const auto* bar = o.get<platform::progress_bar>(); bar && bar->enabled) {
    out.insert(bar->track_sprite);
    out.insert(bar->fill_sprite);
  }
  for (const platform::object* c : o.children()) drawn_pictures(*c, out);
}

TEST_F(launcher, the_pictures_read_ahead_are_those_its_first_frame_draws) {
  const auto& listed = ludo::start_scene_pictures();
  // The set drops repeats, so a smaller size than the list's gives away a duplicate entry.
  const std::set<std::string> ahead(listed.begin(), listed.end());
  EXPECT_EQ(ahead.size(), listed.size()) << "a picture listed twice";
  std::set<std::string> drawn_by_any;
  // The two kinds of run differ in the consent panel and so in what they draw. Each must be
  // covered by the list on its own, while a listed picture needs to be drawn in only one of them.
  // Each pass gets a fresh world, so the settings of the first run do not reach the second.
  for (const bool first_run : {true, false}) {
    launcher_world w;
    w.boot(first_run);
    std::set<std::string> drawn;
    // Objects in the persistent scene are drawn along with the current one, so their pictures
    // count as well.
    for (const platform::scene* s : {&w.t.eng.current_scene(), &w.t.eng.persistent_scene()})
      for (const platform::object* root : s->roots()) drawn_pictures(*root, drawn);
    // One missing would be read in the first frame, on the way to the screen.
    for (const auto& name : drawn) EXPECT_TRUE(ahead.count(name)) << name << ", first run " << first_run;
    drawn_by_any.insert(drawn.begin(), drawn.end());
  }
  // One never drawn would be read for nothing.
  for (const auto& name : ahead) EXPECT_TRUE(drawn_by_any.count(name)) << name;
}

}  // namespace
