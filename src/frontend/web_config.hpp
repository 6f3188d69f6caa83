#pragma once

// The two web pages the launcher opens in the system browser. They are fixed with the build,
// as the CMake settings LUDO_PRIVACY_PAGE_URL and LUDO_QUIZ_SITE_URL; the values below are
// the defaults of those settings, on a reserved domain, for code compiled without them.

#ifndef LUDO_PRIVACY_PAGE_URL
#define LUDO_PRIVACY_PAGE_URL "https://ludo-offline.example/privacy"
#endif

#ifndef LUDO_QUIZ_SITE_URL
#define LUDO_QUIZ_SITE_URL "https://quiz.ludo-offline.example/"
#endif

namespace ludo::web_config {

inline constexpr const char* privacy_page_url = LUDO_PRIVACY_PAGE_URL;
inline constexpr const char* quiz_site_url = LUDO_QUIZ_SITE_URL;

}  // namespace ludo::web_config
