# The ad SDK stand-ins and the game's ad services.
set(LUDO_AD_APP_KEY "b7e3c1d9a" CACHE STRING "The ad network's application key (9 characters)")
set(LUDO_INTERSTITIAL_MIN_PLAY_SECONDS "180" CACHE STRING
  "Seconds of play in matches between two interstitials")
set(LUDO_HOUSE_AD_FILL_DELAY "1.5" CACHE STRING "House ad network: seconds from a load request to its result")
set(LUDO_HOUSE_AD_FAILURE_RATE "0.2" CACHE STRING "House ad network: share of loads that fail (0 to 1)")
set(LUDO_HOUSE_AD_VIDEO_SECONDS "5" CACHE STRING "House ad network: length of a rewarded video in seconds")

add_library(ludo_ads STATIC
  ${CMAKE_CURRENT_LIST_DIR}/IS_ad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ad_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/banner_ad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interstitial_ad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rewarded_ad.cpp
  ${CMAKE_SOURCE_DIR}/src/ads_sdk/ad_command.cpp
  ${CMAKE_SOURCE_DIR}/src/ads_sdk/ad_sdk_calls.cpp
  ${CMAKE_SOURCE_DIR}/src/ads_sdk/house_ad_driver.cpp
  ${CMAKE_SOURCE_DIR}/src/ads_sdk/house_ad_sdk.cpp
  ${CMAKE_SOURCE_DIR}/src/ads_sdk/scripted_ad_sdk.cpp
)
target_link_libraries(ludo_ads PUBLIC ludo_platform)
# The reward dice reads and writes the 2D match's records; CMake links the mutual
# dependency of the static libraries by repeating them.
target_link_libraries(ludo_ads PUBLIC ludo_board)
target_compile_definitions(ludo_ads PUBLIC
  LUDO_AD_APP_KEY="${LUDO_AD_APP_KEY}"
  LUDO_INTERSTITIAL_MIN_PLAY_SECONDS=${LUDO_INTERSTITIAL_MIN_PLAY_SECONDS}
  LUDO_HOUSE_AD_FILL_DELAY=${LUDO_HOUSE_AD_FILL_DELAY}
  LUDO_HOUSE_AD_FAILURE_RATE=${LUDO_HOUSE_AD_FAILURE_RATE}
  LUDO_HOUSE_AD_VIDEO_SECONDS=${LUDO_HOUSE_AD_VIDEO_SECONDS})
