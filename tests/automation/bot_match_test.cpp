/*
 * Plays whole bot matches through play_bot_match and compares the results field by field. One test
 * checks that a repeated seed gives a repeated match, the other that time_jump changes only how
 * many frames are run. Both build their setups with setup_of, so the runs they compare differ in
 * nothing but the seed or that flag.
 */
#include "automation/bot_match.hpp"

#include <gtest/gtest.h>

namespace {

ludo::bot_match_setup setup_of(std::uint64_t seed, bool time_jump) {
  ludo::bot_match_setup s;
  s.seed = seed;
  s.level = {2, 0, 1, 2};
  s.time_jump = time_jump;
  s.keep_events = true;
  return s;
}

TEST(bot_match, the_same_seed_plays_the_same_match) {
  const ludo::bot_match_result a = ludo::play_bot_match(setup_of(11, true));
  const ludo::bot_match_result b = ludo::play_bot_match(setup_of(11, true));
  ASSERT_GE(a.first_home, 0) << "the match was played to its first finisher";
  EXPECT_EQ(a.first_home, b.first_home);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.events, b.events);
  EXPECT_EQ(a.final_state, b.final_state);
  const ludo::bot_match_result other = ludo::play_bot_match(setup_of(12, true));
  EXPECT_NE(a.final_state, other.final_state) << "another seed, another match";
}

TEST(bot_match, passing_over_idle_frames_plays_the_same_match_as_every_frame) {
  for (std::uint64_t seed : {3u, 4u}) {
    const ludo::bot_match_result stepped = ludo::play_bot_match(setup_of(seed, false));
    const ludo::bot_match_result jumped = ludo::play_bot_match(setup_of(seed, true));
    ASSERT_GE(stepped.first_home, 0);
    // Without jumps both counters must agree, which makes frames_run the full-length baseline for
    // the halving check.
    EXPECT_EQ(stepped.frames, stepped.frames_run);
    EXPECT_LT(jumped.frames_run, stepped.frames_run / 2) << "idle frames were passed over";
    // Every sound, every log line, in the same order; the same frame count, game time and
    // match records at the end.
    EXPECT_EQ(jumped.events, stepped.events) << "seed " << seed;
    EXPECT_EQ(jumped.frames, stepped.frames) << "seed " << seed;
    EXPECT_DOUBLE_EQ(jumped.game_seconds, stepped.game_seconds) << "seed " << seed;
    EXPECT_EQ(jumped.final_state, stepped.final_state) << "seed " << seed;
    EXPECT_EQ(jumped.first_home, stepped.first_home);
    // Equal event lists would prove little if both were empty or short, so the match must have
    // produced plenty.
    EXPECT_GT(stepped.events.size(), 500u);
  }
}

}  // namespace
