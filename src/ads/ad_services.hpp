#pragma once

#include "platform/scene.hpp"

namespace ludo {

// Creates the objects of the three ad services (banner, interstitial, rewarded video) in the
// launcher scene. The first copies survive every scene load; the copies made when the
// launcher is loaded again destroy themselves.
void add_ad_services(platform::scene& s);

}  // namespace ludo
