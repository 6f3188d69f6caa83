ludo_test_program(ads_tests
  ads/ad_fixture.hpp
  ads/ad_notice_test.cpp
  ads/house_ad_sdk_test.cpp
  ads/interstitial_ad_test.cpp
  ads/services_test.cpp
)
target_link_libraries(ads_tests PRIVATE ludo_ads)
