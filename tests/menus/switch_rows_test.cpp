#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "menu_fixture.hpp"

namespace {

struct rect {
  float left, right, bottom, top;
};

rect extent(const platform::object& o) {
  const glm::vec3 c = o.world_position();
  const glm::vec3 s = o.world_scale();
  const float hw = o.size.x * s.x / 2, hh = o.size.y * s.y / 2;
  return {c.x - hw, c.x + hw, c.y - hh, c.y + hh};
}

bool overlap(const rect& a, const rect& b) {
  return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

struct seats_case {
  const char* what;
  std::array<int, 4> bots;
  std::array<int, 4> playing;
};

// Tables with and without gaps in the seat order, each with two humans and a bot, so that
// both switch panels open.
const seats_case cases[] = {
    {"all four", {0, 1, 0, 1}, {1, 1, 1, 1}},
    {"seat 2 out", {0, 0, 0, 1}, {1, 1, 0, 1}},
    {"seat 1 out", {0, 0, 0, 1}, {1, 0, 1, 1}},
    {"seat 0 out", {0, 0, 0, 1}, {0, 1, 1, 1}},
};

const char* prefixes[] = {"to_human", "to_bot"};

TEST(switch_rows, the_playing_seats_fill_the_rows_from_the_top_in_seat_order) {
  for (const seats_case& c : cases) {
    for (const char* prefix : prefixes) {
      SCOPED_TRACE(std::string(c.what) + ", " + prefix);
      ludo_test::menu_match m(c.bots, c.playing);
      m.t.tap("pause_button");
      m.t.tap(std::string(prefix) + "_open_button");
      ASSERT_TRUE(m.shown(std::string(prefix) + "_panel"));
      // The top row's place is that of seat 0's row when every seat plays.
      std::vector<float> ys;
      for (int s = 0; s < 4; ++s) {
        const std::string row = std::string(prefix) + "_row" + std::to_string(s);
        EXPECT_EQ(m.shown(row), c.playing[s] == 1) << row;
        if (m.shown(row)) ys.push_back(m.obj(row).world_position().y);
      }
      ludo_test::menu_match full({0, 1, 0, 1}, {1, 1, 1, 1});
      for (std::size_t k = 0; k < ys.size(); ++k) {
        const std::string slot = std::string(prefix) + "_row" + std::to_string(k);
        EXPECT_FLOAT_EQ(ys[k], full.obj(slot).world_position().y) << "place " << k;
      }
    }
  }
}

TEST(switch_rows, the_lock_of_a_covered_row_stays_clear_of_its_words) {
  // Every row of both panels, covered or not: the covers' locks are laid out the same on
  // every row, so each row is checked whether its cover shows now or not.
  ludo_test::menu_match m({0, 1, 0, 1}, {1, 1, 1, 1});
  for (const char* prefix : prefixes) {
    for (int s = 0; s < 4; ++s) {
      const std::string n = std::to_string(s);
      const std::string row = std::string(prefix) + "_row" + n;
      SCOPED_TRACE(row);
      const rect lock = extent(m.obj(std::string(prefix) + "_row_lock" + n));
      EXPECT_EQ(m.obj(std::string(prefix) + "_row_lock" + n).parent(),
                &m.obj(std::string(prefix) + "_row_cover" + n));
      for (const char* words : {"_action", "_name"}) {
        const platform::object& o = m.obj(row + words);
        const auto* label = o.get<platform::text_label>();
        // The box must hold its words for the check to mean anything: DejaVu Sans Bold's
        // letters are at most 0.7 em wide on average in these words.
        EXPECT_GE(o.size.x, 0.7f * label->font_size * static_cast<float>(label->text.size()))
            << words << " '" << label->text << "'";
        EXPECT_FALSE(overlap(extent(o), lock)) << words;
      }
      const rect cover = extent(m.obj(std::string(prefix) + "_row_cover" + n));
      EXPECT_TRUE(lock.left >= cover.left && lock.right <= cover.right) << "on its cover";
    }
  }
}

}  // namespace
