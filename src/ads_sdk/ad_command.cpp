/*
 * Turns the words of an automation command into an ad notice and sends it through the scripted
 * SDK. The parser looks up the notice name first, because the name decides which arguments may
 * follow, and hands back either a filled event or the text of the refusal. The command passes a
 * refusal on as its own error, so nothing is raised for a malformed line.
 */
#include "ads_sdk/ad_command.hpp"

#include <charconv>

#include "ads_sdk/scripted_ad_sdk.hpp"

namespace ludo {

std::variant<platform::ad_event, std::string> parse_ad_notice(
    const std::vector<std::string>& words) {
  if (words.empty()) return std::string("ad needs a notice name, e.g. ad interstitial_ready");
  const auto notice = platform::ad_notice_from_name(words[0]);
  if (!notice) return "unknown ad notice '" + words[0] + "'";
  platform::ad_event e;
  e.notice = *notice;
  const std::size_t args = words.size() - 1;
  switch (platform::ad_argument_of(*notice)) {
    case platform::ad_argument::none:
      if (args != 0) return "ad " + words[0] + " takes no arguments";
      break;
    case platform::ad_argument::available:
      if (args != 1 || (words[1] != "true" && words[1] != "false"))
        return "ad " + words[0] + " needs true or false";
      e.available = words[1] == "true";
      break;
    case platform::ad_argument::error: {
      if (args != 2) return "ad " + words[0] + " needs CODE and \"TEXT\"";
      const std::string& code = words[1];
      // The whole word must be consumed: "509" passes, while "12x" stops at the x, "+5" has a sign
      // from_chars does not take, and a number too large sets ec.
      const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), e.error.code);
      if (ec != std::errc() || end != code.data() + code.size())
        return "ad " + words[0] + ": the code '" + code + "' is not an integer";
      e.error.description = words[2];
      break;
    }
    case platform::ad_argument::placement:
      // Without a name the event keeps its default placement.
      if (args > 1) return "ad " + words[0] + " takes at most a placement name";
      if (args == 1) e.placement.name = words[1];
      break;
  }
  return e;
}

void add_ad_command(platform::script_runner& runner, scripted_ad_sdk* sdk) {
  runner.add_command("ad",
                     [sdk](const std::vector<std::string>& words) -> std::optional<std::string> {
                       if (!sdk)
                         return std::string("ad needs the scripted ad SDK (--ads scripted)");
                       auto parsed = parse_ad_notice(words);
                       if (auto* error = std::get_if<std::string>(&parsed)) return *error;
                       sdk->raise(std::get<platform::ad_event>(parsed));
                       // Raising only queues the notice, so it is delivered here, before the
                       // script's next command runs.
                       sdk->deliver_pending();
                       return std::nullopt;
                     });
}

}  // namespace ludo
