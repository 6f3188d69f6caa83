/*
 * Checks the script command that raises ad notices: first its parser alone, then a whole script
 * against the scripted SDK, then the command with no scripted SDK behind it. The whole script is
 * judged by the JSON state dump it prints. A run that succeeds returns 0 and a script error
 * returns 2.
 */
#include <nlohmann/json.hpp>
#include <sstream>

#include "ad_fixture.hpp"
#include "ads_sdk/ad_command.hpp"

namespace {

using platform::ad_notice;

TEST(ad_command, every_notice_name_reads_back_and_bad_arguments_are_refused) {
  // The cast from an index relies on the notice values running from 0 without gaps, so a new
  // notice is covered once the count includes it.
  for (std::size_t i = 0; i < platform::ad_notice_count; ++i) {
    const auto n = static_cast<ad_notice>(i);
    EXPECT_EQ(platform::ad_notice_from_name(platform::ad_notice_name(n)), n);
  }

  const auto parsed = ludo::parse_ad_notice({"rewarded_show_failed", "-3", "Video is gone"});
  ASSERT_TRUE(std::holds_alternative<platform::ad_event>(parsed));
  const auto& e = std::get<platform::ad_event>(parsed);
  EXPECT_EQ(e.notice, ad_notice::rewarded_show_failed);
  EXPECT_EQ(e.error.code, -3);
  EXPECT_EQ(e.error.description, "Video is gone");

  // The cases cover a missing or unknown name, an availability that is absent or not true or
  // false, an argument where none belongs, a missing description, a code with a letter o in it,
  // and descriptions split into too many words.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"rewarded_nonsense"},
      {"rewarded_availability"},
      {"rewarded_availability", "yes"},
      {"interstitial_ready", "1"},
      {"interstitial_load_failed", "509"},
      {"interstitial_load_failed", "5o9", "No fill"},
      {"interstitial_show_failed", "509", "No", "fill"},
      {"rewarded_reward", "a", "b"},
  };
  for (const auto& words : bad) {
    std::string line;
    for (const auto& w : words) line += w + " ";
    EXPECT_TRUE(std::holds_alternative<std::string>(ludo::parse_ad_notice(words))) << line;
  }
}

// Expects one JSON value per line and keeps the state of the last dump. Without a dump the result
// is null, and a line that is not JSON makes parse throw.
nlohmann::json last_dump(const std::string& out) {
  std::istringstream lines(out);
  nlohmann::json dump;
  for (std::string l; std::getline(lines, l);) {
    auto j = nlohmann::json::parse(l);
    if (j.contains("dump")) dump = j["dump"]["state"];
  }
  return dump;
}

TEST(ad_command, scripts_raise_notices_and_the_dump_shows_the_services_and_the_calls) {
  ludo_test::ad_fixture f;
  // What the launcher does when the user answers the consent question.
  f.t.eng.ads().set_consent(false);

  std::ostringstream out;
  platform::script_runner runner(f.t.eng, out, 60);
  ludo::add_ad_command(runner, &f.sdk);
  // The quotes keep the two words of the description together as one argument; without them the
  // parser would count one too many.
  std::istringstream script(
      "ad rewarded_availability true\n"
      "ad interstitial_load_failed 509 \"No fill\"\n"
      "ad rewarded_reward\n"
      "dump\n");
  ASSERT_EQ(runner.run(script, false), 0) << out.str();

  const auto state = last_dump(out.str());
  EXPECT_EQ(state["IS_ad"]["is_rewarded_ad_loaded"], true);
  EXPECT_EQ(state["IS_ad"]["reward_user"], true);
  EXPECT_EQ(state["interstitial_ad"]["interstitialRetryAttempt"], 1);
  // The consent call was made before the runner existed, so finding it here shows that the dump
  // covers calls made outside the script.
  const auto& calls = state["ad_sdk_calls"]["calls"];
  EXPECT_NE(std::find(calls.begin(), calls.end(), "set_consent false"), calls.end()) << calls;

  std::istringstream bad("ad interstitial_show_failed 509\n");
  EXPECT_EQ(runner.run(bad, false), 2);
}

TEST(ad_command, is_a_script_error_without_the_scripted_sdk) {
  ludo_test::test_engine t;
  std::ostringstream out;
  platform::script_runner runner(t.eng, out, 60);
  ludo::add_ad_command(runner, nullptr);
  std::istringstream script("ad interstitial_ready\n");
  EXPECT_EQ(runner.run(script, false), 2);
  EXPECT_NE(out.str().find("--ads scripted"), std::string::npos) << out.str();
}

}  // namespace
