/*
 * Runs the setup screen in a test engine and checks how the bots panel and the pass-and-play panel
 * turn a number of players and a colour into highlights, seat labels, avatars and stored settings.
 * The world struct starts the screen in its constructor, so each test begins with it already
 * built, and its helpers read the state back from sprites and active flags. Play stores its
 * settings at the tap, while the change of scene needs further steps. The bot level tests build
 * their own engine because they must store a level before the screen starts.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frontend/Play_with_bots.hpp"
#include "frontend/match_setup.hpp"
#include "frontend/pass_n_play.hpp"
#include "scenes/main_menu_scene.hpp"
#include "support/test_engine.hpp"

namespace {

using ludo::pass_n_play;
using ludo::Play_with_bots;

// The setup screen as the game builds it, with stand-ins for the scenes it leads to.
struct setup_world {
  // The scenes that can be reached are registered before the screen starts. The two pointers stay
  // null if a component is missing, which the first test checks.
  setup_world() {
    t.eng.register_scene("Ludo", [](platform::scene& s) { s.create("match_2d"); });
    t.eng.register_scene("start", [](platform::scene& s) { s.create("launcher"); });
    t.start_scene("Main Menu", ludo::build_main_menu_scene);
    bots = t.eng.find<Play_with_bots>();
    pnp = t.eng.find<pass_n_play>();
  }
  bool shown(const std::string& name) {
    platform::object* o = t.eng.find_object(name);
    EXPECT_NE(o, nullptr) << name;
    return o && o->active_in_hierarchy();
  }
  const std::string& sprite(const std::string& name) {
    return t.eng.find_object(name)->get<platform::image>()->sprite;
  }
  // The one index of `count` objects PREFIX0.. that is highlighted (sprite and marker
  // agreeing), or -1 when none or several are.
  int highlighted(const std::string& prefix, int count) {
    // The second hit turns found into -2, and it stays there: with buttons 0 and 2 lit it goes
    // from -1 to 0 to -2, and the result is -1. Two lit buttons thus cannot pass for one valid
    // choice.
    int found = -1;
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      const bool on = sprite(prefix + "button" + n) == "btn_choice_selected";
      EXPECT_EQ(on, t.eng.find_object(prefix + "marker" + n)->active_self()) << prefix << n;
      if (on) found = found == -1 ? i : -2;
    }
    return found < 0 ? -1 : found;
  }
  // The colour shown by one avatar row (objects NAME0 to NAME3), or -1 unless exactly one.
  int shown_colour(const std::string& row) {
    int found = -1;
    for (int c = 0; c < 4; ++c)
      if (t.eng.find_object(row + std::to_string(c))->active_self()) found = found == -1 ? c : -2;
    return found < 0 ? -1 : found;
  }
  // Which seat labels are switched on (whether or not their panel is open).
  std::vector<bool> labels(const std::string& prefix) {
    std::vector<bool> v;
    for (int i = 0; i < 4; ++i)
      v.push_back(t.eng.find_object(prefix + "seat_label" + std::to_string(i))->active_self());
    return v;
  }
  // Slot 0 is the colour, slots 1 to 4 are is_bot1 to is_bot4 and slots 5 to 8 are
  // is_player_playing1 to is_player_playing4. A key that was not written reads as -1, so it cannot
  // be mistaken for a stored 0.
  std::array<int, 9> stored() {
    std::array<int, 9> v{};
    v[0] = t.settings.get_int("my_color", -1);
    for (int k = 0; k < 4; ++k) {
      v[1 + k] = t.settings.get_int("is_bot" + std::to_string(k + 1), -1);
      v[5 + k] = t.settings.get_int("is_player_playing" + std::to_string(k + 1), -1);
    }
    return v;
  }

  ludo_test::test_engine t;
  Play_with_bots* bots = nullptr;
  pass_n_play* pnp = nullptr;
};

struct setup_screen : setup_world, ::testing::Test {};

TEST_F(setup_screen, starts_with_both_panels_closed_on_two_players_and_colour_0) {
  ASSERT_NE(bots, nullptr);
  ASSERT_NE(pnp, nullptr);
  // The bots panel holds a pointer to the other panel, which has to be wired to the one on this
  // same screen.
  EXPECT_EQ(bots->Pass_N_Play_script, pnp);
  // Both panels name their objects alike apart from the prefix, so one loop covers them. Players
  // button 0 stands for two players, hence the two labels that are on.
  for (const char* prefix : {"bots_", "pnp_"}) {
    const std::string p = prefix;
    EXPECT_FALSE(shown(p + "panel"));
    EXPECT_EQ(highlighted(p + "players_", 3), 0);
    EXPECT_EQ(highlighted(p + "color_", 4), 0);
    EXPECT_EQ(labels(p), (std::vector<bool>{true, true, false, false}));
  }
  EXPECT_EQ(shown_colour("bots_avatar"), 0);
}

// What Play stores for each panel and choice: "my_color", "is_bot1".."is_bot4",
// "is_player_playing1".."is_player_playing4".
struct play_case {
  const char* name;
  const char* prefix;  // the panel
  // An index from 0 to 2; the number of players is this plus 2.
  int players_button;
  int colour;
  std::array<int, 9> stored;
};

void PrintTo(const play_case& c, std::ostream* os) { *os << c.name; }

struct play_button : setup_world, ::testing::TestWithParam<play_case> {};

TEST_P(play_button, writes_the_seats_and_colour_then_loads_the_2d_match) {
  const play_case& c = GetParam();
  const std::string p = c.prefix;
  // The buttons that open the panels do not follow the prefix pattern, so they are spelled out.
  t.tap(p == "bots_" ? "play_with_bots_button" : "pass_and_play_button");
  EXPECT_TRUE(shown(p + "panel"));
  // Colour first, then the number, so that the number does not lose the colour.
  t.tap(p + "color_button" + std::to_string(c.colour));
  t.tap(p + "players_button" + std::to_string(c.players_button));
  EXPECT_EQ(highlighted(p + "color_", 4), c.colour);
  EXPECT_EQ(highlighted(p + "players_", 3), c.players_button);
  t.tap(p + "play_button");
  // Checked before any step, because the values must already be stored when the match scene starts
  // to load.
  EXPECT_EQ(stored(), c.stored);
  t.step(3);
  EXPECT_EQ(t.eng.current_scene().name(), "Ludo");
}

// In "bots_2" the colour is 0, seat 3 is the only bot, and seats 1 and 3 play: a two-player match
// leaves seat 2 empty. Three players fill seats 1 to 3 and four fill them all. The pass-and-play
// rows seat the same players but store 0 for each is_bot key, which also clears bots left from an
// earlier match.
INSTANTIATE_TEST_SUITE_P(
    setup_screen, play_button,
    ::testing::Values(play_case{"bots_2", "bots_", 0, 0, {0, 0, 0, 1, 0, 1, 0, 1, 0}},
                      play_case{"bots_3", "bots_", 1, 3, {3, 0, 1, 1, 0, 1, 1, 1, 0}},
                      play_case{"bots_4", "bots_", 2, 2, {2, 0, 1, 1, 1, 1, 1, 1, 1}},
                      play_case{"pnp_2", "pnp_", 0, 1, {1, 0, 0, 0, 0, 1, 0, 1, 0}},
                      play_case{"pnp_3", "pnp_", 1, 0, {0, 0, 0, 0, 0, 1, 1, 1, 0}},
                      play_case{"pnp_4", "pnp_", 2, 3, {3, 0, 0, 0, 0, 1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(setup_screen, an_unknown_number_of_players_writes_only_the_colour) {
  // The 7s are markers that Play has no reason to write, so finding them afterwards proves these
  // keys were left alone. is_bot1 is left unset for the same purpose and must still read as -1.
  t.settings.set_int("is_bot2", 7);
  t.settings.set_int("is_player_playing4", 7);
  bots->choose_clr_btn_clicked(1);
  // The buttons use 0 to 2, so 3 is the first index past the end and can be reached only by
  // calling the handler directly.
  bots->number_of_player_btn_clicked(3);
  // No button is lit and the seat labels stay as they were.
  EXPECT_EQ(highlighted("bots_players_", 3), -1);
  bots->play_with_bot_btn_clicked();
  EXPECT_EQ(labels("bots_"), (std::vector<bool>{true, true, false, false}));
  bots->play_btn_clicked();
  EXPECT_EQ(t.settings.get_int("my_color", -1), 1);
  EXPECT_EQ(t.settings.get_int("is_bot2", -1), 7);
  EXPECT_EQ(t.settings.get_int("is_player_playing4", -1), 7);
  EXPECT_EQ(t.settings.get_int("is_bot1", -1), -1);
}

// The pass-and-play preview: row n shows the colour of the n-th playing seat.
struct preview_case {
  // The same button index as in play_case: 0 means two players.
  int players_button;
  int colour;
  std::array<int, 4> rows;
  std::vector<bool> labels;
};

TEST_F(setup_screen, pass_and_play_rows_show_each_playing_seat_in_its_colour) {
  // A seat's colour is the chosen colour plus the seat index, less 4 when that passes 3. For two
  // players and colour 3, row 1 shows 3, and row 2 shows seat 2, so 3 + 2 - 4 = 1. Rows 3 and 4
  // keep their own seats 2 and 3, giving 1 and 2, although only two labels are on. With three or
  // four players row 2 goes back to seat 1.
  const preview_case cases[] = {
      {0, 0, {0, 2, 2, 3}, {true, true, false, false}},
      {0, 3, {3, 1, 1, 2}, {true, true, false, false}},
      {1, 3, {3, 0, 1, 2}, {true, true, true, false}},
      {2, 1, {1, 2, 3, 0}, {true, true, true, true}},
      {1, 2, {2, 3, 0, 1}, {true, true, true, false}},
  };
  t.tap("pass_and_play_button");
  // The cases follow one another on the same open panel, so each one also has to undo what the
  // previous choice left on show.
  for (const auto& c : cases) {
    SCOPED_TRACE("players button " + std::to_string(c.players_button) + ", colour " +
                 std::to_string(c.colour));
    t.tap("pnp_color_button" + std::to_string(c.colour));
    t.tap("pnp_players_button" + std::to_string(c.players_button));
    for (int r = 0; r < 4; ++r)
      EXPECT_EQ(shown_colour("pnp_avatar_row" + std::to_string(r + 1) + "_"), c.rows[r])
          << "row " << r + 1;
    EXPECT_EQ(labels("pnp_"), c.labels);
    EXPECT_EQ(highlighted("pnp_color_", 4), c.colour);
  }
}

TEST_F(setup_screen, changing_the_number_redraws_the_second_row_without_touching_the_colour) {
  t.tap("pass_and_play_button");
  t.tap("pnp_color_button3");
  EXPECT_EQ(shown_colour("pnp_avatar_row1_"), 3);
  EXPECT_EQ(shown_colour("pnp_avatar_row2_"), 1);  // seat 2 of a two-player match: 3 + 2 - 4
  t.tap("pnp_players_button1");
  EXPECT_EQ(shown_colour("pnp_avatar_row2_"), 0);  // seat 1 now plays: 3 + 1 - 4
  // The number button may redraw the preview, but the stored choice and its highlight belong to
  // the colour buttons alone.
  EXPECT_EQ(pnp->my_color, 3);
  EXPECT_EQ(highlighted("pnp_color_", 4), 3);
}

TEST_F(setup_screen, bots_panel_shows_the_human_in_the_chosen_colour_and_keeps_it_across_closing) {
  t.tap("play_with_bots_button");
  t.tap("bots_color_button2");
  EXPECT_EQ(shown_colour("bots_avatar"), 2);
  t.tap("bots_players_button2");
  EXPECT_EQ(labels("bots_"), (std::vector<bool>{true, true, true, true}));
  t.tap("bots_close_button");
  EXPECT_FALSE(shown("bots_panel"));
  EXPECT_FALSE(bots->is_active);
  t.tap("play_with_bots_button");
  // Again the button index: 2 stands for four players.
  EXPECT_EQ(bots->num_of_player, 2);
  EXPECT_EQ(bots->my_color, 2);
  EXPECT_EQ(highlighted("bots_color_", 4), 2);
  EXPECT_EQ(shown_colour("bots_avatar"), 2);
}

TEST_F(setup_screen, an_open_panel_covers_the_screen_behind_it) {
  t.tap("play_with_bots_button");
  // These taps land on buttons that lie behind the open panel. Neither the other panel nor the
  // launcher may react to them.
  t.tap("pass_and_play_button");
  EXPECT_FALSE(pnp->is_active);
  t.tap("launcher_button");
  t.step(3);
  EXPECT_EQ(t.eng.current_scene().name(), "Main Menu");
}

TEST_F(setup_screen, back_key_closes_pass_and_play_first_then_bots_then_leaves_for_the_launcher) {
  // The handlers are called directly because taps could not open both: the first panel covers the
  // button for the second.
  bots->play_with_bot_btn_clicked();
  pnp->pass_and_play_btn_clicked();
  t.back_key();
  EXPECT_FALSE(pnp->is_active);
  EXPECT_FALSE(shown("pnp_panel"));
  EXPECT_TRUE(bots->is_active);
  EXPECT_TRUE(shown("bots_panel"));
  t.back_key();
  EXPECT_FALSE(bots->is_active);
  EXPECT_FALSE(shown("bots_panel"));
  // The first two presses each close one panel and leave the scene alone; only a press with
  // nothing open leads to the launcher.
  EXPECT_EQ(t.eng.current_scene().name(), "Main Menu");
  t.back_key();
  t.step(3);
  EXPECT_EQ(t.eng.current_scene().name(), "start");
}

TEST_F(setup_screen, launcher_button_leaves_for_the_launcher) {
  t.tap("launcher_button");
  t.step(3);
  EXPECT_EQ(t.eng.current_scene().name(), "start");
}

}  // namespace

namespace {

// Both panels' seat rows, for each number of players: the seats shown stand side by side
// at the label spacing, centred on the panel, in seat order.
TEST_F(setup_screen, the_seat_row_is_centred_for_every_number_of_players) {
  for (const char* prefix : {"bots_", "pnp_"}) {
    const std::string p = prefix;
    t.tap(p == "bots_" ? "play_with_bots_button" : "pass_and_play_button");
    // The card's own position is the reference, so the check does not depend on where the panel
    // stands in the world.
    const float centre = t.eng.find_object(p + "card")->world_position().x;
    for (int choice = 0; choice < 3; ++choice) {
      SCOPED_TRACE(p + std::to_string(choice + 2) + " players");
      t.tap(p + "players_button" + std::to_string(choice));
      std::vector<float> xs;
      for (int i = 0; i < 4; ++i) {
        const platform::object* l = t.eng.find_object(p + "seat_label" + std::to_string(i));
        // Seats that do not play keep their label objects switched off, and these must not count
        // towards the centre.
        if (l->active_in_hierarchy()) xs.push_back(l->world_position().x);
      }
      ASSERT_EQ(xs.size(), static_cast<std::size_t>(choice + 2));
      float sum = 0.0f;
      for (float x : xs) sum += x;
      // The mean of evenly spaced labels is the middle of the row. For three players they stand
      // one spacing left of the centre, on it and one spacing right.
      EXPECT_NEAR(sum / static_cast<float>(xs.size()), centre, 0.01f);
      // The difference is signed, so labels in the wrong seat order fail here even if the distance
      // between them is right.
      for (std::size_t k = 1; k < xs.size(); ++k)
        EXPECT_NEAR(xs[k] - xs[k - 1], ludo::seat_label_spacing, 0.01f);
    }
    // The next panel's button can be tapped only when this one no longer covers it.
    t.tap(p + "close_button");
  }
}

TEST(bot_level_choice, shows_the_stored_level_and_a_tap_stores_it_for_every_seat) {
  ludo_test::test_engine t;
  // Only seat 3 has a level, stored before the screen is built, and the buttons must show it
  // although the other seats have none.
  t.settings.set_int("bot_level3", 0);
  t.eng.register_scene("Ludo", [](platform::scene& s) { s.create("match_2d"); });
  t.start_scene("Main Menu", ludo::build_main_menu_scene);
  // Gives the lit level, -1 for none and -2 for several. Both negative results differ from any
  // real level, so the comparisons below fail on them.
  const auto chosen = [&t](const std::string& prefix) {
    int found = -1;
    for (int level = 0; level < 3; ++level) {
      const std::string name = prefix + "bot_level_button" + std::to_string(level);
      if (t.eng.find_object(name)->get<platform::image>()->sprite == "btn_choice_selected")
        found = found == -1 ? level : -2;
    }
    return found;
  };
  EXPECT_EQ(chosen("bots_"), 0) << "the stored Easy";
  t.tap("play_with_bots_button");
  t.tap("bots_bot_level_button2");
  // A single tap writes the same level under all four keys, replacing the 0 stored for seat 3.
  for (int seat = 1; seat <= 4; ++seat)
    EXPECT_EQ(t.settings.get_int("bot_level" + std::to_string(seat), -1), 2) << seat;
  EXPECT_EQ(chosen("bots_"), 2);
  // The options' choice on the same screen shows the new level too.
  EXPECT_EQ(chosen("options_"), 2);
  t.tap("bots_play_button");
  t.step(4);
  EXPECT_EQ(t.settings.get_int("bot_level1", -1), 2) << "Play leaves the level as chosen";
}

TEST(bot_level_choice, an_unreadable_level_shows_normal) {
  ludo_test::test_engine t;
  // The buttons cover levels 0 to 2, so 9 matches none of them. The screen then lights button 1
  // and logs the key together with the value it found.
  t.settings.set_int("bot_level3", 9);
  t.start_scene("Main Menu", ludo::build_main_menu_scene);
  const std::string name = "bots_bot_level_button1";
  EXPECT_EQ(t.eng.find_object(name)->get<platform::image>()->sprite, "btn_choice_selected");
  EXPECT_TRUE(t.logged("\"bot_level3\" is 9"));
}

}  // namespace
