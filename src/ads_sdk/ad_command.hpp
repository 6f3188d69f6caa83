#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/ad_sdk.hpp"
#include "platform/headless/script_runner.hpp"

namespace ludo {

class scripted_ad_sdk;

// The words after `ad` as a notice: its name, then its argument (true or false for the
// availability, CODE and TEXT for an error, an optional placement name for a placement).
// Anything else gives the reason it is refused.
std::variant<platform::ad_event, std::string> parse_ad_notice(
    const std::vector<std::string>& words);

// Adds the automation command `ad NOTICE ARGS...`, which raises the notice through the
// scripted SDK and delivers it at once (commands run between frames). Without a scripted
// SDK (nullptr) every use of the command is a script error.
void add_ad_command(platform::script_runner& runner, scripted_ad_sdk* sdk);

}  // namespace ludo
