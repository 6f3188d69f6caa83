#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/ad_sdk.hpp"

// Build settings of the house network; CMake passes them in (see src/ads/sources.cmake).
#ifndef LUDO_HOUSE_AD_FILL_DELAY
#define LUDO_HOUSE_AD_FILL_DELAY 1.5
#endif
#ifndef LUDO_HOUSE_AD_FAILURE_RATE
#define LUDO_HOUSE_AD_FAILURE_RATE 0.2
#endif
#ifndef LUDO_HOUSE_AD_VIDEO_SECONDS
#define LUDO_HOUSE_AD_VIDEO_SECONDS 5
#endif

namespace platform {
class image;
class object;
class text_label;
}  // namespace platform

namespace ludo {

struct house_ad_options {
  // Seconds from a load request to its result.
  float fill_delay = static_cast<float>(LUDO_HOUSE_AD_FILL_DELAY);
  // Share of loads (banner, interstitial, rewarded) that fail, 0 to 1.
  float failure_rate = static_cast<float>(LUDO_HOUSE_AD_FAILURE_RATE);
  // Length of a rewarded video in seconds.
  float video_seconds = static_cast<float>(LUDO_HOUSE_AD_VIDEO_SECONDS);
  // The network fetches its next rewarded video, or retries a banner, after this wait.
  float retry_delay = 5.0f;
  std::uint64_t seed = 1;
};

// The product's own ad network, offline: it fills after a short delay, fails some loads,
// and draws its ads over the scene in persistent objects (`banner`, `ad_overlay` with its
// `ad_close_button`). Its clocks run on unscaled time, since the game may freeze game time
// while an ad shows, and stand still while the application is paused.
class house_ad_sdk final : public platform::ad_sdk {
 public:
  explicit house_ad_sdk(house_ad_options options = {});

  void attach(platform::engine& e) override;

  void validate_integration() override;
  void init(std::string_view app_key) override;
  void set_consent(bool consent) override;
  void on_application_pause(bool is_paused) override;
  bool is_rewarded_video_available() override;
  void show_rewarded_video() override;
  void load_interstitial() override;
  bool is_interstitial_ready() override;
  void show_interstitial() override;
  void load_banner(platform::banner_size size, platform::banner_position position) override;

  // Advances the network's clocks; called once a frame with the unscaled frame time.
  void tick(float seconds);

  const house_ad_options& options() const { return m_options; }
  bool consent() const { return m_consent; }

 private:
  enum class fill { none, loading, ready };
  enum class showing { nothing, interstitial, rewarded };
  struct timer {
    float left;
    std::function<void()> fn;
  };

  void after(float seconds, std::function<void()> fn);
  bool load_fails();
  platform::ad_error load_error();
  void load_rewarded();
  void try_banner();
  void open_overlay(const char* sprite);
  void close_overlay();
  void click_overlay();
  void show_countdown();
  // Draws the rewarded video's moving parts for the time played so far.
  void show_video_frame();

  house_ad_options m_options;
  std::mt19937_64 m_rng;
  platform::engine* m_engine = nullptr;
  platform::object* m_banner = nullptr;
  platform::object* m_overlay = nullptr;
  platform::image* m_overlay_image = nullptr;
  platform::object* m_countdown_obj = nullptr;
  platform::text_label* m_countdown = nullptr;
  platform::text_label* m_caption = nullptr;
  platform::object* m_video = nullptr;
  platform::image* m_video_fill = nullptr;
  platform::object* m_video_pawn = nullptr;
  platform::object* m_video_die = nullptr;
  platform::image* m_video_die_face = nullptr;
  std::vector<timer> m_timers;
  bool m_initialised = false;
  bool m_paused = false;
  bool m_consent = false;
  fill m_rewarded = fill::none;
  fill m_interstitial = fill::none;
  bool m_banner_requested = false;
  platform::banner_position m_banner_position = platform::banner_position::top;
  showing m_showing = showing::nothing;
  float m_video_left = 0.0f;
  bool m_video_done = false;
};

}  // namespace ludo
