// The stored form of a saved match. Saves already on devices were written in it: a match
// must be written byte for byte as they were, saves made before a key was added must still
// read, and a save that cannot be used must be refused in the words the log has always had.
#include "save/saved_match_format.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

#include "board/path.hpp"

namespace {

using json = nlohmann::json;
using ludo::saved_match;
using ludo::saved_match_2d;
using ludo::saved_match_3d;

// Builds a match whose values agree with each other, because decode_saved_match also compares
// fields: each pawn's cube must be the cube of its route step. Change a value here and stored_2d
// must change with it. Members not set here, such as winner_index and winner_list, keep the
// record's defaults, and the stored text pins those too.
saved_match_2d sample_2d() {
  saved_match_2d m;
  m.seated = m.is_player_playing = {true, true, true, false};
  m.setup_bots = m.is_player_is_bot = {false, true, true, false};
  const int steps[8] = {5, 57, 0, 0, 51, 52, 0, 0};
  for (int p = 0; p < 8; ++p) {
    m.player_pos[static_cast<std::size_t>(p)] = steps[p];
    // Pawns are numbered four to a seat, so p / 4 is the seat: pawn 4 belongs to seat 1. The same
    // step lies on a different cube for each route. Here seat 0 at step 5 is on cube 5, while seat
    // 1 at step 51 is on cube 12 and at step 52 on cube 59.
    m.player_cube_num[static_cast<std::size_t>(p)] = ludo::path::cube_of(p / 4, steps[p]);
  }
  m.my_color = 2;
  m.turn = 1;
  m.dice_Value = 3;
  m.ad_left = 2;
  m.is_reward_user = true;
  m.reward_value = 4;
  // Sixteen of the 32 entries are given. The array fills the rest with zeros, and these are still
  // written out in full.
  m.match_rolls = {1, 0, 2, 0, 1, 3, 1, 0, 2, 2, 0, 1, 0, 1, 0, 1};
  m.bot_level = {0, 2, 2, 1};
  return m;
}

saved_match_3d sample_3d() {
  saved_match_3d m;
  m.Number_of_players = 3;
  m.turn = 1;
  m.dice_value = 5;
  // With three players, seat 3 is out and its pawns 12 to 15 hold 150. Any of them at an ordinary
  // step such as 3 makes the save unreadable, so this row and Number_of_players must change
  // together.
  m.player_position = {14, 0, 0, 0, 3, 57, 0, 0, 27, 0, 0, 0, 150, 150, 150, 150};
  m.checking_dice_number = {1, 2, 3, 4};
  m.match_rolls = {3, 1, 0, 2, 2, 4, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1};
  m.match_forced = {3, 1, 0, 0};
  m.bot_level = 2;
  return m;
}

// As this game has written them since the format began.
constexpr const char* stored_2d =
    R"({"ad_left":2,"bot_level":[0,2,2,1],"dice_Value":3,)"
    R"("is_player_is_bot":[false,true,true,false],)"
    R"("is_player_playing":[true,true,true,false],"is_reward_user":true,)"
    R"("match_rolls":[1,0,2,0,1,3,1,0,2,2,0,1,0,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],)"
    R"("my_color":2,"player_cube_num":[5,58,0,0,12,59,0,0,0,0,0,0,0,0,0,0],)"
    R"("player_pos":[5,57,0,0,51,52,0,0,0,0,0,0,0,0,0,0],"reward_panel_showing":false,)"
    R"("reward_value":4,"seated":[true,true,true,false],"setup_bots":[false,true,true,false],)"
    R"("turn":1,"winner_index":1,"winner_list":[0,0,0,0]})";
// Keys stand in byte order because the JSON library sorts object keys, which puts the capital N of
// "Number_of_players" first. The order of the fields in the record has no effect on this text.
constexpr const char* stored_3d =
    R"({"Number_of_players":3,"bot_level":2,"checking_dice_number":[1,2,3,4],"dice_value":5,)"
    R"("match_forced":[3,1,0,0],)"
    R"("match_rolls":[3,1,0,2,2,4,0,0,1,1,1,1,1,1,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],)"
    R"("player_position":[14,0,0,0,3,57,0,0,27,0,0,0,150,150,150,150],"turn":1})";

TEST(stored_form, is_written_byte_for_byte_as_saves_on_devices_are) {
  const auto a = ludo::encode_saved_match(sample_2d());
  EXPECT_EQ(a.format_version, 1);
  EXPECT_EQ(a.kind, "2D");
  EXPECT_EQ(a.state, stored_2d);
  const auto b = ludo::encode_saved_match(sample_3d());
  EXPECT_EQ(b.format_version, 1);
  EXPECT_EQ(b.kind, "3D");
  EXPECT_EQ(b.state, stored_3d);
}

// The stored form with one change to its state.
platform::stored_match edited(const char* kind, const std::function<void(json&)>& edit) {
  // Any kind other than "2D" starts from the 3D text, so a case that needs an unknown kind has to
  // build its stored_match by hand.
  json j = json::parse(std::string(kind) == "2D" ? stored_2d : stored_3d);
  edit(j);
  return {1, kind, 0, j.dump()};
}

TEST(stored_form, reads_saves_written_before_keys_were_added) {
  // "reward_panel_showing" (2D), "match_forced" (3D) and "bot_level" (both) came after the
  // first saves. They read as the reader's defaults hold them.
  saved_match_2d defaults_2d;
  // Differs from the sample's {0, 2, 2, 1} at every seat, so the test can tell a level taken from
  // the defaults from one read out of the save.
  defaults_2d.bot_level = {2, 0, 1, 2};
  saved_match_3d defaults_3d;
  defaults_3d.bot_level = 0;
  const auto a = ludo::decode_saved_match(edited("2D",
                                                 [](json& j) {
                                                   j.erase("reward_panel_showing");
                                                   j.erase("bot_level");
                                                 }),
                                          defaults_2d, defaults_3d);
  // The refusal text is fetched only when the assertion fails, which is when the result holds a
  // string instead of a match.
  ASSERT_TRUE(std::holds_alternative<saved_match>(a)) << std::get<std::string>(a);
  auto expected_2d = sample_2d();
  expected_2d.bot_level = defaults_2d.bot_level;
  // Two variants are opened here: the result holds a match, and the match holds either the 2D or
  // the 3D record.
  EXPECT_EQ(std::get<saved_match_2d>(std::get<saved_match>(a)), expected_2d);
  const auto b = ludo::decode_saved_match(edited("3D",
                                                 [](json& j) {
                                                   j.erase("match_forced");
                                                   j.erase("bot_level");
                                                 }),
                                          defaults_2d, defaults_3d);
  ASSERT_TRUE(std::holds_alternative<saved_match>(b)) << std::get<std::string>(b);
  auto expected_3d = sample_3d();
  // The sample holds {3, 1, 0, 0}, so zeros here show that the missing list came from the
  // defaults.
  expected_3d.match_forced = {};
  expected_3d.bot_level = 0;
  EXPECT_EQ(std::get<saved_match_3d>(std::get<saved_match>(b)), expected_3d);
  // A save that has the keys reads them, whatever the defaults.
  const auto c = ludo::decode_saved_match(ludo::encode_saved_match(sample_2d()), defaults_2d);
  ASSERT_TRUE(std::holds_alternative<saved_match>(c)) << std::get<std::string>(c);
  // The stored levels {0, 2, 2, 1} must win over the {2, 0, 1, 2} passed as defaults.
  EXPECT_EQ(std::get<saved_match_2d>(std::get<saved_match>(c)), sample_2d());
}

// Each case spoils one thing and expects the whole sentence, not a part of it. Format 4294967297
// is 2^32 + 1: cut to 32 bits it would become 1 and pass as the current format. The last four
// cases use values inside their own row's range, so only a comparison between fields can refuse
// them. Cube 9 is within 0 to 76, for example, but step 5 of pawn 0 is cube 5.
TEST(stored_form, refusals_read_as_they_always_have) {
  const struct {
    const char* name;
    platform::stored_match stored;
    const char* why;
  } cases[] = {
      {"a later format",
       {2, "2D", 0, stored_2d},
       "it was written in format 2, which this version does not read"},
      {"format beyond 32 bits",
       {4294967297, "2D", 0, stored_2d},
       "it was written in format 4294967297, which this version does not read"},
      {"cut short",
       {1, "2D", 0, std::string(stored_2d).substr(0, 40)},
       "its state is not readable"},
      {"not an object", {1, "3D", 0, "[1]"}, "its state is not readable"},
      {"unknown kind",
       {1, "chess", 0, stored_2d},
       "it is of a kind this game does not know (\"chess\")"},
      {"number missing", edited("2D", [](json& j) { j.erase("my_color"); }),
       "\"my_color\" is missing or not a whole number"},
      {"number as a fraction", edited("2D", [](json& j) { j["turn"] = 1.5; }),
       "\"turn\" is missing or not a whole number"},
      {"number below its range", edited("3D", [](json& j) { j["Number_of_players"] = -1; }),
       "\"Number_of_players\" is -1, outside 1 to 4"},
      {"number above its range", edited("2D", [](json& j) { j["winner_index"] = 1000000001; }),
       "\"winner_index\" is 1000000001, outside 1 to 5"},
      {"number beyond 32 bits", edited("2D", [](json& j) { j["dice_Value"] = -9000000000; }),
       "\"dice_Value\" is -9000000000, outside 0 to 6"},
      {"flag as a number", edited("2D", [](json& j) { j["is_reward_user"] = 1; }),
       "\"is_reward_user\" is missing or not true or false"},
      {"later flag of the wrong type",
       edited("2D", [](json& j) { j["reward_panel_showing"] = -1; }),
       "\"reward_panel_showing\" is missing or not true or false"},
      {"list missing", edited("2D", [](json& j) { j.erase("seated"); }),
       "\"seated\" is not a list of 4"},
      {"list too long", edited("3D", [](json& j) { j["match_rolls"].push_back(0); }),
       "\"match_rolls\" is not a list of 32"},
      {"list entry above its range", edited("2D", [](json& j) { j["player_pos"][15] = 58; }),
       "\"player_pos\"[15] is not a whole number from 0 to 57"},
      {"later list entry as text", edited("3D", [](json& j) { j["match_forced"][3] = "x"; }),
       "\"match_forced\"[3] is not a whole number from 0 to 1000000"},
      {"flag list entry as text", edited("2D", [](json& j) { j["seated"][3] = "x"; }),
       "\"seated\"[3] is not true or false"},
      {"pawn off its route", edited("2D", [](json& j) { j["player_cube_num"][0] = 9; }),
       "pawn 0 stands on cube 9, not on the cube of its route step 5"},
      {"picked rolls beyond rolls", edited("2D", [](json& j) { j["match_rolls"][6] = 9; }),
       "seat 0 has more picked rolls than rolls"},
      {"forced sixes beyond sixes", edited("3D", [](json& j) { j["match_forced"][0] = 5; }),
       "seat 0 has more forced sixes than sixes"},
      {"seat out on the board", edited("3D", [](json& j) { j["player_position"][12] = 3; }),
       "pawn 12 is at route step 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto d = ludo::decode_saved_match(c.stored);
    // Must stop the test on failure, since taking the string out of a result that holds a match
    // would throw.
    ASSERT_TRUE(std::holds_alternative<std::string>(d));
    EXPECT_EQ(std::get<std::string>(d), c.why);
  }
}

// Format 1 row by row, in the order a save is read, as the saves on devices have it: a row
// that changed here would change what those saves mean. Flags take no range.
struct stored_row {
  const char* key;
  // Both ends are allowed values: 0 to 57 accepts 57 and refuses 58.
  int lo;
  int hi;
  // True only for keys that came after the first saves. It excuses a missing key, not a wrong
  // value: a key that is present is still checked for type and range.
  bool may_be_absent;
};

// clang-format off
constexpr stored_row format_1_2d[] = {
    {"my_color", 0, 3, false},
    {"seated", 0, 0, false},
    {"setup_bots", 0, 0, false},
    {"player_pos", 0, 57, false},
    {"player_cube_num", 0, 76, false},
    {"turn", 0, 3, false},
    {"dice_Value", 0, 6, false},
    {"is_player_is_bot", 0, 0, false},
    {"is_player_playing", 0, 0, false},
    {"bot_level", 0, 2, true},
    {"winner_list", 0, 4, false},
    {"winner_index", 1, 5, false},
    {"ad_left", 0, 4, false},
    {"reward_panel_showing", 0, 0, true},
    {"is_reward_user", 0, 0, false},
    {"reward_value", 0, 6, false},
    {"match_rolls", 0, 1000000, false},
};
// clang-format on

constexpr stored_row format_1_3d[] = {
    {"Number_of_players", 1, 4, false},    {"turn", 0, 3, false},
    {"dice_value", 0, 6, false},           {"player_position", 0, 150, false},
    {"checking_dice_number", 0, 6, false}, {"match_rolls", 0, 1000000, false},
    {"match_forced", 0, 1000000, true},    {"bot_level", 0, 2, true},
};

// A member's entries: one for a single value, n for a list.
template <class T>
struct entries {
  using type = T;
  static constexpr bool list = false;
  static constexpr std::size_t n = 1;
};
// Chosen for std::array members, so std::array<bool, 4> gives type bool and n 4, and the checks
// can ask about the entry type without caring whether the member is a list.
template <class T, std::size_t size>
struct entries<std::array<T, size>> {
  using type = T;
  static constexpr bool list = true;
  static constexpr std::size_t n = size;
};

// Every entry of a value set to x (flags: x != 0).
template <class T>
void set_all(T& v, int x) {
  // The branch must be picked at compile time, because looping over a plain int or bool would not
  // compile.
  if constexpr (entries<T>::list)
    for (auto& e : v) e = static_cast<typename T::value_type>(x);
  else
    v = static_cast<T>(x);
}

std::string q(const char* key) { return std::string("\"") + key + "\""; }

// One row: a value at either end of its range comes back as it went in and changes only its
// own key; one just outside, one of another type, a list of another length and a missing key
// are refused with the reason that names the key, except that a key added later may be
// missing and then reads as the record's default.
template <class Record, class Table, class Field>
void check_row(const Table& table, const Field& f, const stored_row& row) {
  using T = std::remove_cvref_t<decltype(std::declval<Record&>().*(f.member))>;
  constexpr bool list = entries<T>::list;
  constexpr bool is_flag = std::is_same_v<typename entries<T>::type, bool>;
  constexpr std::size_t n = entries<T>::n;
  const Record base;
  const json stored_base = ludo::write_fields(table, base);

  // Flag rows carry 0 and 0 as their range, so both flag values are named here or true would not
  // be tried.
  const int ends[2] = {is_flag ? 0 : row.lo, is_flag ? 1 : row.hi};
  for (int x : ends) {
    SCOPED_TRACE("value " + std::to_string(x));
    Record r = base;
    set_all(r.*f.member, x);
    const json j = ludo::write_fields(table, r);
    // An equal key count, together with the loop below, catches a row that writes a second key or
    // overwrites a neighbour's.
    EXPECT_EQ(j.size(), stored_base.size());
    for (const auto& [k, v] : j.items()) {
      if (k == row.key) continue;
      EXPECT_EQ(v, stored_base[k]) << "the row also writes " << k;
    }
    Record back;
    // Uses read_fields and not decode_saved_match because only one member was changed. Moving all
    // pawns to step 57 without moving their cubes breaks the rule between fields, yet each row on
    // its own is valid.
    EXPECT_EQ(ludo::read_fields(table, j, back), "");
    EXPECT_TRUE(back == r) << j.dump();
  }

  // Every call edits a fresh copy of the stored base, so one fault cannot hide or cause the next.
  const auto refused = [&](const std::function<void(json&)>& edit, const std::string& why) {
    json j = stored_base;
    edit(j);
    Record back;
    EXPECT_EQ(ludo::read_fields(table, j, back), why) << j.dump();
  };
  const std::string key = row.key;
  const std::string type_fault =
      is_flag ? " is missing or not true or false" : " is missing or not a whole number";
  // A list that is missing, of the wrong length or not a list at all gets this one reason. For a
  // single value, missing and wrong type share type_fault.
  const std::string length_fault = " is not a list of " + std::to_string(n);
  const std::string last = "[" + std::to_string(n - 1) + "]";
  const std::string entry_fault = is_flag
                                      ? " is not true or false"
                                      : " is not a whole number from " + std::to_string(row.lo) +
                                            " to " + std::to_string(row.hi);
  if (!is_flag) {
    for (int x : {row.lo - 1, row.hi + 1}) {
      // Only the last entry is spoiled, so a reader that stopped early would be caught. For
      // player_pos, 58 goes into entry 15 and the reason must name "player_pos"[15].
      if constexpr (list)
        refused([&](json& j) { j[key][n - 1] = x; }, q(row.key) + last + entry_fault);
      else
        refused([&](json& j) { j[key] = x; }, q(row.key) + " is " + std::to_string(x) +
                                                  ", outside " + std::to_string(row.lo) + " to " +
                                                  std::to_string(row.hi));
    }
  }
  if constexpr (list) {
    // A number stands in for a flag and text for a number: 1 is not accepted as true, nor "1" as
    // 1.
    refused([&](json& j) { j[key][n - 1] = is_flag ? json(1) : json("1"); },
            q(row.key) + last + entry_fault);
    refused([&](json& j) { j[key].push_back(j[key][0]); }, q(row.key) + length_fault);
    // A bare value is not taken as a list, even when it would be a valid entry.
    refused([&](json& j) { j[key] = j[key][0]; }, q(row.key) + length_fault);
  } else {
    refused([&](json& j) { j[key] = is_flag ? json(1) : json("1"); }, q(row.key) + type_fault);
  }
  json without = stored_base;
  without.erase(key);
  Record back;
  const std::string why = ludo::read_fields(table, without, back);
  if (row.may_be_absent) {
    EXPECT_EQ(why, "");
    // With its key gone, the member must equal the default, and the other members must be
    // undisturbed.
    EXPECT_TRUE(back == base);
  } else {
    EXPECT_EQ(why, q(row.key) + (list ? length_fault : type_fault));
  }
}

template <class Record, class Table, std::size_t n>
void check_table(const Table& table, const stored_row (&rows)[n]) {
  // A count that differs does not stop the test, so the rows that do pair up are still checked.
  EXPECT_EQ(std::tuple_size_v<Table>, n);
  std::size_t i = 0;
  ludo::for_each_field(table, [&](const auto& f) {
    // Keeps a table longer than the expected rows from reading past their end. The return leaves
    // only this call, not the whole walk.
    if (i >= n) return;
    // Rows pair up by position, so a moved row fails on its key even if its contents are
    // unchanged.
    const stored_row& row = rows[i++];
    SCOPED_TRACE(row.key);
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(f.key, row.key);
    EXPECT_EQ(f.may_be_absent, row.may_be_absent);
    // The table's own limits are not compared directly. They are probed by values at and just
    // beyond the ends of the expected row.
    check_row<Record>(table, f, row);
  });
}

TEST(stored_form, every_row_of_the_tables_comes_back_and_is_range_checked) {
  {
    // The braces end this trace before the 3D table starts. Traces nest, so a failure names the
    // table, the key and the value tried.
    SCOPED_TRACE("2D");
    check_table<saved_match_2d>(ludo::saved_fields_2d, format_1_2d);
  }
  {
    SCOPED_TRACE("3D");
    check_table<saved_match_3d>(ludo::saved_fields_3d, format_1_3d);
  }
}

}  // namespace
