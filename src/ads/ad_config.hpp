#pragma once

#include <string_view>

// Values fixed with the build. CMake passes them in (see sources.cmake); the defaults here
// keep a plain compile of a single file working.
#ifndef LUDO_AD_APP_KEY
#define LUDO_AD_APP_KEY "b7e3c1d9a"
#endif
#ifndef LUDO_INTERSTITIAL_MIN_PLAY_SECONDS
#define LUDO_INTERSTITIAL_MIN_PLAY_SECONDS 180
#endif

namespace ludo {

// Identifies the game to the ad network.
inline constexpr std::string_view ad_app_key = LUDO_AD_APP_KEY;
static_assert(ad_app_key.size() == 9, "the ad network's application key has 9 characters");

// A full-screen ad on every way out of a match is one too many: at most one in this many
// seconds of play in matches.
inline constexpr float interstitial_min_play_seconds = LUDO_INTERSTITIAL_MIN_PLAY_SECONDS;
static_assert(interstitial_min_play_seconds >= 0.0f, "the interstitial cap is a length of time");

}  // namespace ludo
