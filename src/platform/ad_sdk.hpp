#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class engine;

// What the ad SDK passes with a failure.
struct ad_error {
  int code = 0;
  std::string description;
};

// The placement a rewarded video was shown for, and the reward it stands for.
struct ad_placement {
  std::string name = "DefaultRewardedVideo";
  std::string reward_name = "Reward";
  int reward_amount = 1;
};

enum class banner_size { standard };
enum class banner_position { top, bottom };

// Every notice the SDK can raise. The names double as the words of the automation `ad`
// command.
enum class ad_notice {
  rewarded_opened,
  rewarded_clicked,  // placement
  rewarded_closed,
  rewarded_availability,  // available
  rewarded_started,
  rewarded_ended,
  rewarded_reward,       // placement
  rewarded_show_failed,  // error
  interstitial_ready,
  interstitial_load_failed,  // error
  interstitial_show_succeeded,
  interstitial_show_failed,  // error
  interstitial_clicked,
  interstitial_opened,
  interstitial_closed,
  banner_loaded,
  banner_load_failed,  // error
  banner_clicked,
  banner_screen_presented,
  banner_screen_dismissed,
  banner_left_application,
};
inline constexpr std::size_t ad_notice_count = 21;

// Which argument a notice carries.
enum class ad_argument { none, placement, available, error };

// One raised notice with its argument; only the member named by its argument kind counts.
struct ad_event {
  ad_notice notice = ad_notice::rewarded_opened;
  bool available = false;
  ad_placement placement;
  ad_error error;
};

std::string_view ad_notice_name(ad_notice n);
std::optional<ad_notice> ad_notice_from_name(std::string_view name);
ad_argument ad_argument_of(ad_notice n);

// The advertising SDK as the game sees it: calls, and notices delivered to the handlers the
// ad services register.
//
// Notices may be raised on any thread (`post`); they wait in a queue and reach the handlers
// on the game thread between frames, when the engine calls `deliver_pending` at the start
// of every frame. Handlers are never removed: the services that register them live for the
// whole run.
class ad_sdk {
 public:
  using handler = std::function<void()>;
  using placement_handler = std::function<void(const ad_placement&)>;
  using availability_handler = std::function<void(bool)>;
  using error_handler = std::function<void(const ad_error&)>;

  ad_sdk() = default;
  ad_sdk(const ad_sdk&) = delete;
  ad_sdk& operator=(const ad_sdk&) = delete;
  virtual ~ad_sdk() = default;

  // The engine hands itself over once, when the SDK becomes the run's SDK (an SDK that
  // draws creates its persistent objects here).
  virtual void attach(engine& /*e*/) {}

  // Start-up and application state.
  virtual void validate_integration() = 0;
  virtual void init(std::string_view app_key) = 0;
  virtual void set_consent(bool consent) = 0;
  virtual void on_application_pause(bool is_paused) = 0;

  // Rewarded video.
  virtual bool is_rewarded_video_available() = 0;
  virtual void show_rewarded_video() = 0;

  // Interstitial.
  virtual void load_interstitial() = 0;
  virtual bool is_interstitial_ready() = 0;
  virtual void show_interstitial() = 0;

  // Banner.
  virtual void load_banner(banner_size size, banner_position position) = 0;

  // Handler registration, one per notice.
  void on_rewarded_opened(handler h) { add(ad_notice::rewarded_opened, std::move(h)); }
  void on_rewarded_clicked(placement_handler h) { add(ad_notice::rewarded_clicked, std::move(h)); }
  void on_rewarded_closed(handler h) { add(ad_notice::rewarded_closed, std::move(h)); }
  void on_rewarded_availability(availability_handler h);
  void on_rewarded_started(handler h) { add(ad_notice::rewarded_started, std::move(h)); }
  void on_rewarded_ended(handler h) { add(ad_notice::rewarded_ended, std::move(h)); }
  void on_rewarded_reward(placement_handler h) { add(ad_notice::rewarded_reward, std::move(h)); }
  void on_rewarded_show_failed(error_handler h) {
    add(ad_notice::rewarded_show_failed, std::move(h));
  }
  void on_interstitial_ready(handler h) { add(ad_notice::interstitial_ready, std::move(h)); }
  void on_interstitial_load_failed(error_handler h);
  void on_interstitial_show_succeeded(handler h);
  void on_interstitial_show_failed(error_handler h);
  void on_interstitial_clicked(handler h) { add(ad_notice::interstitial_clicked, std::move(h)); }
  void on_interstitial_opened(handler h) { add(ad_notice::interstitial_opened, std::move(h)); }
  void on_interstitial_closed(handler h) { add(ad_notice::interstitial_closed, std::move(h)); }
  void on_banner_loaded(handler h) { add(ad_notice::banner_loaded, std::move(h)); }
  void on_banner_load_failed(error_handler h) { add(ad_notice::banner_load_failed, std::move(h)); }
  void on_banner_clicked(handler h) { add(ad_notice::banner_clicked, std::move(h)); }
  void on_banner_screen_presented(handler h);
  void on_banner_screen_dismissed(handler h);
  void on_banner_left_application(handler h);

  // How many handlers are registered for a notice (the services register one each).
  std::size_t handler_count(ad_notice n) const;

  // Queues a notice; safe from any thread.
  void post(ad_event e);
  void post(ad_notice n);
  void post_availability(bool available);
  void post_error(ad_notice n, ad_error e);
  void post_placement(ad_notice n, ad_placement p);

  // Game thread, between frames: hands every queued notice to its handlers, in the order
  // they were raised. Notices raised by the handlers themselves wait for the next delivery.
  void deliver_pending();
  std::size_t pending_count() const;

 private:
  using any_handler = std::function<void(const ad_event&)>;
  void add(ad_notice n, handler h);
  void add(ad_notice n, placement_handler h);
  void add(ad_notice n, error_handler h);

  std::array<std::vector<any_handler>, ad_notice_count> m_handlers;
  mutable std::mutex m_queue_mutex;
  std::vector<ad_event> m_queue;
};

// An SDK that has nothing to show and never raises a notice, for tests and runs that do not
// care about ads.
class null_ad_sdk final : public ad_sdk {
 public:
  void validate_integration() override {}
  void init(std::string_view) override {}
  void set_consent(bool) override {}
  void on_application_pause(bool) override {}
  bool is_rewarded_video_available() override { return false; }
  void show_rewarded_video() override {}
  void load_interstitial() override {}
  bool is_interstitial_ready() override { return false; }
  void show_interstitial() override {}
  void load_banner(banner_size, banner_position) override {}
};

}  // namespace platform
