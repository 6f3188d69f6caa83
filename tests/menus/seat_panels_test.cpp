// Removing a seat and switching seats between human and bot, through the real taps: which
// rows can be used, what the covers block, and what a change does to the match.
#include <gtest/gtest.h>

#include <vector>

#include "menu_fixture.hpp"

namespace {

using ludo_test::menu_match;

std::string row(const char* base, int seat) { return base + std::to_string(seat); }

void open_remove_panel(menu_match& m) {
  m.t.tap("pause_button");
  m.t.tap("remove_open_button");
  // The rows refresh in the frame after the opening.
  m.t.step();
}

std::vector<bool> usable_remove_rows(menu_match& m) {
  std::vector<bool> out;
  for (int s = 0; s < 4; ++s) out.push_back(m.enabled(row("remove_row_button", s)));
  return out;
}

TEST(remove_player, rows_are_usable_for_playing_seats_off_turn_while_more_than_two_play) {
  menu_match m;
  m.gv().turn = 1;
  open_remove_panel(m);
  EXPECT_EQ(usable_remove_rows(m), (std::vector<bool>{true, false, true, true}));
  // A tap on the disabled row of the seat on turn removes nothing.
  m.t.tap("remove_row_button1");
  EXPECT_TRUE(m.gv().is_player_playing[1]);
}

TEST(remove_player, removing_sends_the_seat_home_and_hides_its_pieces) {
  menu_match m;
  m.gv().player_pos[9] = 14;
  m.gv().player_cube_num[9] = 40;
  open_remove_panel(m);
  m.t.tap("remove_row_button2");
  EXPECT_FALSE(m.gv().is_player_playing[2]);
  for (int p = 8; p < 12; ++p) {
    EXPECT_EQ(m.gv().player_pos[p], 0);
    EXPECT_EQ(m.gv().player_cube_num[p], 0);
    EXPECT_FALSE(m.obj(row("pawn", p)).active_self());
  }
  EXPECT_FALSE(m.obj("dice2").active_self());
  EXPECT_FALSE(m.obj("dice_bg2").active_self());
  // Three seats are left, so the others can still be removed, the removed one not.
  EXPECT_EQ(usable_remove_rows(m), (std::vector<bool>{false, true, false, true}));
  EXPECT_FALSE(m.t.eng.find<ludo::winner>()->game_over);
}

// The remove panel greys the row of the seat on turn and the row of a seat just removed alike;
// the line under each name says which is which.
TEST(remove_player, the_greyed_rows_say_whether_the_seat_is_on_turn_or_removed) {
  menu_match m;
  open_remove_panel(m);
  m.t.tap("remove_row_button2");
  m.t.step();
  const auto caption = [&](int seat) {
    return m.obj(row("remove_row", seat) + "_name_level").get<platform::text_label>()->text;
  };
  EXPECT_EQ(caption(0), "Human") << "the seat on turn";
  EXPECT_EQ(caption(2), "Removed");
  EXPECT_EQ(caption(3), "Normal bot");
  // A greyed row is drawn dark: its caption is written light to be read on it, the others
  // in their dark ink on the row's own light colour.
  const auto lightness = [&](int seat) {
    const glm::vec4 c =
        m.obj(row("remove_row", seat) + "_name_level").get<platform::text_label>()->color;
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
  };
  EXPECT_GT(lightness(0), 0.8f);
  EXPECT_GT(lightness(2), 0.8f);
  EXPECT_LT(lightness(3), 0.5f);
}

TEST(remove_player, leaving_two_seats_locks_every_row_at_once_and_the_feature_on_close) {
  menu_match m({0, 1, 1, 1}, {1, 1, 1, 0});
  open_remove_panel(m);
  // The seat that never played has no row.
  EXPECT_FALSE(m.obj("remove_row3").active_self());
  m.t.tap("remove_row_button1");
  EXPECT_EQ(usable_remove_rows(m), (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(m.enabled("remove_open_button"));
  m.t.tap("remove_close_button");
  EXPECT_FALSE(m.pm().remove_player_panel_open);
  EXPECT_FALSE(m.enabled("remove_open_button"));
  EXPECT_FALSE(m.enabled("remove_close_button"));
}

TEST(remove_player, two_seats_from_the_start_leave_the_feature_disabled) {
  menu_match m({0, 1, 1, 1}, {1, 0, 1, 0});
  m.t.tap("pause_button");
  EXPECT_FALSE(m.enabled("remove_open_button"));
  m.t.tap("remove_open_button");
  EXPECT_FALSE(m.shown("remove_panel"));
  EXPECT_FALSE(m.pm().remove_player_panel_open);
}

TEST(remove_player, removing_the_last_human_ends_the_match_and_the_result_follows_resume) {
  // The human sits at seat 2; the bot at seat 0 is on turn when the match starts.
  menu_match m({1, 1, 0, 1});
  open_remove_panel(m);
  m.t.tap("remove_row_button2");
  m.t.step();
  EXPECT_TRUE(m.t.eng.find<ludo::winner>()->game_over);
  EXPECT_TRUE(m.pm().is_winner_showing);
  // Paused, the result waits however long the players stay in the menu.
  m.t.run_for(5.0f);
  EXPECT_FALSE(m.shown("winner_panel"));
  // The back key no longer resumes; the resume control does.
  m.t.back_key();
  EXPECT_TRUE(m.pm().paused());
  m.t.tap("resume_button");
  m.t.run_for(0.9f);
  EXPECT_FALSE(m.shown("winner_panel"));
  m.t.run_for(0.2f);
  EXPECT_TRUE(m.shown("winner_panel"));
  EXPECT_FALSE(m.shown("pause_button"));
}

struct availability_case {
  std::array<int, 4> bots;
  bool to_bot;
  bool to_human;
};

TEST(switch_panels, availability_is_decided_by_the_table_at_start) {
  const availability_case cases[] = {
      {{0, 1, 1, 1}, false, true},  // one human against bots
      {{0, 0, 0, 0}, true, false},  // pass and play
      {{0, 0, 1, 1}, true, true},
  };
  for (const availability_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bots));
    menu_match m(c.bots);
    m.t.tap("pause_button");
    EXPECT_EQ(m.shown("to_bot_feature_cover"), !c.to_bot);
    EXPECT_EQ(m.shown("to_human_feature_cover"), !c.to_human);
    m.t.tap("to_bot_open_button");
    EXPECT_EQ(m.shown("to_bot_panel"), c.to_bot);
    if (c.to_bot) m.t.back_key();
    ASSERT_TRUE(m.pm().paused());
    m.t.tap("to_human_open_button");
    EXPECT_EQ(m.shown("to_human_panel"), c.to_human);
  }
}

std::vector<bool> covered_rows(menu_match& m, const char* prefix) {
  std::vector<bool> out;
  for (int s = 0; s < 4; ++s) out.push_back(m.shown(row(prefix, s)));
  return out;
}

TEST(switch_panels, covers_follow_the_seats_and_keep_covered_rows_from_being_used) {
  menu_match m({0, 0, 1, 1});
  m.t.tap("pause_button");
  m.t.tap("to_bot_open_button");
  m.t.step();
  // Bots and the seat on turn (0) are covered.
  EXPECT_EQ(covered_rows(m, "to_bot_row_cover"), (std::vector<bool>{true, false, true, true}));
  m.t.tap("to_bot_row0");
  EXPECT_FALSE(m.gv().is_player_is_bot[0]);
  m.t.tap("to_bot_row1");
  EXPECT_TRUE(m.gv().is_player_is_bot[1]);
  EXPECT_TRUE(m.shown("to_bot_row_cover1"));
  m.t.tap("to_bot_close_button");
  EXPECT_FALSE(m.pm().is_change_to_bot_open);

  m.t.tap("to_human_open_button");
  m.t.step();
  EXPECT_EQ(covered_rows(m, "to_human_row_cover"), (std::vector<bool>{true, false, false, false}));
  m.t.tap("to_human_row3");
  EXPECT_FALSE(m.gv().is_player_is_bot[3]);
  // The remove rows show the new pictures when they next refresh.
  m.t.tap("to_human_close_button");
  m.t.tap("remove_open_button");
  m.t.step();
  EXPECT_EQ(m.obj("remove_row3_avatar_picture3").get<platform::image>()->sprite, "avatar_human");
  EXPECT_EQ(m.obj("remove_row1_avatar_picture1").get<platform::image>()->sprite, "avatar_bot");
  // The board avatar keeps the picture it was drawn with.
  EXPECT_EQ(m.obj("avatar1_picture1").get<platform::image>()->sprite, "avatar_human");
}

TEST(switch_panels, rows_of_seats_not_playing_are_hidden_and_frames_follow_the_colour) {
  menu_match m({0, 0, 1, 1}, {1, 1, 1, 0}, 3);
  m.t.tap("pause_button");
  m.t.tap("to_bot_open_button");
  m.t.step();
  EXPECT_FALSE(m.obj("to_bot_row3").active_self());
  // With "my_color" 3, seat 1 shows colour 0.
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(m.obj(row("to_bot_row1_avatar_frame", c)).active_self(), c == 0) << c;
}

TEST(switch_panels, handing_the_last_human_to_the_bot_ends_the_match) {
  // Humans at seats 1 and 2; the bot at seat 0 is on turn.
  menu_match m({1, 0, 0, 1});
  m.t.tap("pause_button");
  m.t.tap("to_bot_open_button");
  m.t.step();
  m.t.tap("to_bot_row1");
  m.t.step();
  EXPECT_FALSE(m.t.eng.find<ludo::winner>()->game_over);
  m.t.tap("to_bot_row2");
  m.t.step();
  EXPECT_TRUE(m.t.eng.find<ludo::winner>()->game_over);
  m.t.tap("resume_button");
  m.t.run_for(1.1f);
  EXPECT_TRUE(m.shown("winner_panel"));
}

TEST(switch_panels, a_second_human_takes_the_reward_button_away_for_good) {
  menu_match m;
  EXPECT_TRUE(m.shown("reward_button"));
  m.t.tap("pause_button");
  m.t.tap("to_human_open_button");
  m.t.step();
  m.t.tap("to_human_row2");
  EXPECT_TRUE(m.shown("reward_button"));
  m.t.tap("resume_button");
  EXPECT_FALSE(m.shown("reward_button"));

  // Back to one human: the button stays away.
  m.gv().is_player_is_bot[2] = true;
  m.t.tap("pause_button");
  m.t.tap("resume_panel_button");
  EXPECT_FALSE(m.shown("reward_button"));
}

}  // namespace
