#include "platform/headless/headless_backend.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using platform::headless_backend;

// A headless run may play sounds for thousands of matches: what the backend keeps of them
// must not grow with the run, while the newest stay there for tests to read.
TEST(headless_backend, keeps_only_the_newest_clips_and_addresses) {
  headless_backend back;
  const int total = static_cast<int>(headless_backend::recent_limit) * 10 + 3;
  for (int i = 0; i < total; ++i) {
    back.play_sound("clip" + std::to_string(i));
    back.open_url("https://example.invalid/" + std::to_string(i));
  }
  ASSERT_EQ(back.played.size(), headless_backend::recent_limit);
  ASSERT_EQ(back.opened.size(), headless_backend::recent_limit);
  EXPECT_EQ(back.played.back(), "clip" + std::to_string(total - 1));
  EXPECT_EQ(back.played.front(),
            "clip" + std::to_string(total - static_cast<int>(headless_backend::recent_limit)));
  EXPECT_EQ(back.opened.back(), "https://example.invalid/" + std::to_string(total - 1));
}

TEST(headless_backend, sound_channels_wrap_instead_of_overflowing) {
  headless_backend back(INT_MAX - 1);
  EXPECT_EQ(back.play_sound("a"), INT_MAX - 1);
  EXPECT_EQ(back.play_sound("b"), INT_MAX);
  EXPECT_EQ(back.play_sound("c"), 0);
  EXPECT_EQ(back.play_sound("d"), 1);
}

}  // namespace
