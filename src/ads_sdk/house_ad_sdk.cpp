/*
 * Runs a small offline ad network as a set of fill states, a list of timers and one shared
 * full-screen overlay. A load marks its slot as loading and starts a timer; tick ages the timers,
 * and a due one settles the load and posts the result. Showing an ad uses up a ready fill, opens
 * the overlay and blocks other full-screen ads until the close button is pressed. The attach call
 * must come before anything can fill or show, since it creates both the driver that calls tick and
 * the objects that are drawn.
 */
#include "ads_sdk/house_ad_sdk.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "ads_sdk/house_ad_driver.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace ludo {

namespace {
// Layout of the house art (assets/README.md gives it in picture pixels, y down); here it is
// in canvas units relative to the centre of the picture, y up.
constexpr glm::vec2 banner_size_units{720.0f, 100.0f};
constexpr glm::vec2 banner_headline_offset{-35.0f, 0.0f};
constexpr glm::vec2 banner_headline_size{430.0f, 80.0f};
constexpr glm::vec2 banner_action_offset{266.0f, -1.0f};
constexpr glm::vec2 close_offset{300.0f, 580.0f};
constexpr glm::vec2 close_size{96.0f, 96.0f};
constexpr glm::vec2 countdown_offset{0.0f, 280.0f};
constexpr glm::vec2 caption_offset{0.0f, -445.0f};
// The rewarded video's moving parts over its still backdrop: the bar under the picture, a
// red pawn that hops over the hills towards the resting yellow one, and a die that rolls
// under the picture until the video ends on a six.
constexpr glm::vec2 video_bar_offset{0.0f, -177.0f};
constexpr glm::vec2 video_bar_size{560.0f, 32.0f};
constexpr glm::vec2 video_pawn_size{80.0f, 96.0f};
constexpr float video_pawn_from_x = -250.0f;
constexpr float video_pawn_to_x = 110.0f;
// The pawn's base on the hills, and how high its hops go.
constexpr float video_pawn_ground_y = -22.0f;
constexpr float video_pawn_hop_height = 60.0f;
constexpr float video_hops_per_second = 1.0f;
constexpr glm::vec2 video_die_offset{0.0f, -310.0f};
constexpr glm::vec2 video_die_size{120.0f, 120.0f};
constexpr float video_die_faces_per_second = 8.0f;
constexpr float video_die_turns_per_second = 0.75f;

const platform::ad_error not_initialised{510, "The ad network is not initialised"};
const platform::ad_error nothing_to_show{509, "No ads to show"};
const platform::ad_error already_showing{1036, "An ad is already showing"};

// Positions are relative to the parent; the banner and the overlay have no parent and use canvas
// coordinates.
platform::object& make(platform::scene& s, const char* name, platform::object* parent,
                       glm::vec2 pos, glm::vec2 size) {
  platform::object& o = s.create(name, parent);
  o.local_position = {pos.x, pos.y, 0.0f};
  o.size = size;
  return o;
}

platform::text_label& text(platform::scene& s, const char* name, platform::object* parent,
                           glm::vec2 pos, glm::vec2 size, std::string words, float px) {
  platform::object& o = make(s, name, parent, pos, size);
  auto& t = o.add<platform::text_label>(std::move(words), px);
  t.outline = 2.0f;
  return t;
}
}  // namespace

// One seeded generator decides failures and error choices, so the same seed and the same order of
// loads replay the same results.
house_ad_sdk::house_ad_sdk(house_ad_options options) : m_options(options), m_rng(options.seed) {}

// Builds every object once and leaves the banner and the overlay hidden; later calls only switch,
// move or relabel them. The driver keeps a reference to this object and the button handlers
// capture it, so it must outlive them.
void house_ad_sdk::attach(platform::engine& e) {
  m_engine = &e;
  platform::scene& s = e.persistent_scene();
  s.create("house_ad_network").add<house_ad_driver>(*this);

  // The height of 0 is provisional: try_banner sets the real one before the banner is first shown.
  m_banner = &make(s, "banner", nullptr, {platform::canvas_width / 2, 0.0f}, banner_size_units);
  m_banner->add<platform::image>("ad_banner");
  m_banner->add<platform::button>().on_click([this] { post(platform::ad_notice::banner_clicked); });
  text(s, "banner_headline", m_banner, banner_headline_offset, banner_headline_size,
       "Play Ludo with friends", 26.0f);
  text(s, "banner_action", m_banner, banner_action_offset, {140.0f, 60.0f}, "PLAY", 30.0f);
  m_banner->set_active(false);

  const glm::vec2 centre{platform::canvas_width / 2, platform::canvas_height / 2};
  m_overlay =
      &make(s, "ad_overlay", nullptr, centre, {platform::canvas_width, platform::canvas_height});
  // The full-screen picture takes every tap, so nothing of the scene can be used under it.
  m_overlay_image = &m_overlay->add<platform::image>("ad_interstitial");
  m_overlay->add<platform::button>().on_click([this] { click_overlay(); });
  m_countdown = &text(s, "ad_countdown", m_overlay, countdown_offset, {600.0f, 120.0f}, "", 64.0f);
  m_countdown_obj = &m_countdown->game_object();
  m_caption = &text(s, "ad_caption", m_overlay, caption_offset, {600.0f, 90.0f}, "", 34.0f);
  // An empty parent at the picture's centre, so one switch shows or hides all the moving parts
  // while their offsets stay relative to the picture.
  m_video = &make(s, "ad_video", m_overlay, {0.0f, 0.0f}, {0.0f, 0.0f});
  platform::object& track = make(s, "ad_video_bar", m_video, video_bar_offset, video_bar_size);
  track.add<platform::image>("progress_track", false);
  platform::object& fill = make(s, "ad_video_fill", &track, {0.0f, 0.0f}, video_bar_size);
  m_video_fill = &fill.add<platform::image>("progress_fill", false);
  m_video_pawn =
      &make(s, "ad_video_pawn", m_video, {video_pawn_from_x, video_pawn_ground_y}, video_pawn_size);
  m_video_pawn->add<platform::image>("pawn_red", false);
  m_video_die = &make(s, "ad_video_die", m_video, video_die_offset, video_die_size);
  m_video_die_face = &m_video_die->add<platform::image>("dice_1", false);
  platform::object& close = make(s, "ad_close_button", m_overlay, close_offset, close_size);
  close.add<platform::image>("btn_close");
  close.add<platform::button>().on_click([this] { close_overlay(); });
  m_overlay->set_active(false);
}

void house_ad_sdk::validate_integration() {
  std::ostringstream line;
  line << "house-ads: integration checked (offline network; fill after " << m_options.fill_delay
       << " s, " << m_options.failure_rate * 100.0f << "% of loads fail, videos of "
       << m_options.video_seconds << " s)";
  if (m_engine) m_engine->log(line.str());
}

// Only the first call has an effect. A key of the wrong length is logged but does not stop the
// start, and the first rewarded video begins loading at once, without a request from the game.
void house_ad_sdk::init(std::string_view app_key) {
  if (m_initialised) return;
  if (app_key.size() != 9 && m_engine)
    m_engine->log("house-ads: the application key '" + std::string(app_key) +
                  "' should have 9 characters");
  m_initialised = true;
  load_rewarded();
}

// Stored only for consent() to return; no load or show depends on it.
void house_ad_sdk::set_consent(bool consent) { m_consent = consent; }

// While this is set, tick returns at once, so a video and all timers continue from where they
// stopped.
void house_ad_sdk::on_application_pause(bool is_paused) { m_paused = is_paused; }

bool house_ad_sdk::is_rewarded_video_available() { return m_rewarded == fill::ready; }

// An open ad is checked before the fill, so a second request during a video reports
// already_showing rather than nothing_to_show.
void house_ad_sdk::show_rewarded_video() {
  if (m_showing != showing::nothing) {
    post_error(platform::ad_notice::rewarded_show_failed, already_showing);
    return;
  }
  if (m_rewarded != fill::ready) {
    post_error(platform::ad_notice::rewarded_show_failed, nothing_to_show);
    return;
  }
  // The fill is spent here, and the next load starts only when the overlay closes.
  m_rewarded = fill::none;
  m_showing = showing::rewarded;
  m_video_left = m_options.video_seconds;
  // Must be reset before show_video_frame, or a second video would open with the die already
  // resting on six.
  m_video_done = false;
  open_overlay("ad_rewarded");
  m_countdown_obj->set_active(true);
  m_video->set_active(true);
  show_countdown();
  show_video_frame();
  m_caption->text = "Watch to the end to earn it";
  post(platform::ad_notice::rewarded_opened);
  post(platform::ad_notice::rewarded_started);
  post_availability(false);
}

// Unlike a rewarded video, a failed interstitial is not retried: the slot goes back to none and
// the caller has to ask again.
void house_ad_sdk::load_interstitial() {
  if (!m_initialised) {
    post_error(platform::ad_notice::interstitial_load_failed, not_initialised);
    return;
  }
  // One request at a time; a ready ad stays ready and says so again.
  if (m_interstitial == fill::loading) return;
  if (m_interstitial == fill::ready) {
    post(platform::ad_notice::interstitial_ready);
    return;
  }
  m_interstitial = fill::loading;
  after(m_options.fill_delay, [this] {
    if (load_fails()) {
      m_interstitial = fill::none;
      post_error(platform::ad_notice::interstitial_load_failed, load_error());
    } else {
      m_interstitial = fill::ready;
      post(platform::ad_notice::interstitial_ready);
    }
  });
}

bool house_ad_sdk::is_interstitial_ready() { return m_interstitial == fill::ready; }

// Nothing loads the next interstitial after this one; that takes another load_interstitial call.
void house_ad_sdk::show_interstitial() {
  if (m_showing != showing::nothing) {
    post_error(platform::ad_notice::interstitial_show_failed, already_showing);
    return;
  }
  if (m_interstitial != fill::ready) {
    post_error(platform::ad_notice::interstitial_show_failed, nothing_to_show);
    return;
  }
  m_interstitial = fill::none;
  m_showing = showing::interstitial;
  open_overlay("ad_interstitial");
  // The overlay is shared, so a countdown and video parts left active by an earlier rewarded ad
  // have to be switched off.
  m_countdown_obj->set_active(false);
  m_video->set_active(false);
  m_caption->text = "PLAY NOW";
  post(platform::ad_notice::interstitial_opened);
  post(platform::ad_notice::interstitial_show_succeeded);
}

// The size is ignored, as the banner has one fixed size. The first call after init settles the
// position for good, and later ones return silently; a call before init fails without using up the
// request.
void house_ad_sdk::load_banner(platform::banner_size, platform::banner_position position) {
  if (!m_initialised) {
    post_error(platform::ad_notice::banner_load_failed, not_initialised);
    return;
  }
  if (m_banner_requested) return;
  m_banner_requested = true;
  m_banner_position = position;
  after(m_options.fill_delay, [this] { try_banner(); });
}

// Moves the video first, then the timers. A timer is due once its time is 0 or less: 1.5 seconds
// with ticks of 0.5 runs out on the third tick.
void house_ad_sdk::tick(float seconds) {
  if (m_paused) return;
  if (m_showing == showing::rewarded && !m_video_done) {
    m_video_left -= seconds;
    if (m_video_left <= 0.0f) {
      // Watched to the end: the reward is earned now; closing the ad only ends it.
      // One message says so; the close button beside it is the way on.
      m_video_done = true;
      m_video_left = 0.0f;
      m_countdown->text = "Reward earned!";
      m_caption->text.clear();
      post(platform::ad_notice::rewarded_ended);
      post_placement(platform::ad_notice::rewarded_reward, platform::ad_placement{});
    } else {
      show_countdown();
    }
    // Drawn after m_video_done is settled, so the last frame shows the full bar and the six.
    show_video_frame();
  }
  for (timer& t : m_timers) t.left -= seconds;
  // Due timers run after the list is updated: a timer may start another.
  std::vector<timer> due;
  // The stable split keeps due timers in the order they were started.
  auto split = std::stable_partition(m_timers.begin(), m_timers.end(),
                                     [](const timer& t) { return t.left > 0.0f; });
  std::move(split, m_timers.end(), std::back_inserter(due));
  m_timers.erase(split, m_timers.end());
  // These calls may append to m_timers, which is why they run from a separate list; a timer added
  // here first loses time on the next tick.
  for (timer& t : due) t.fn();
}

void house_ad_sdk::after(float seconds, std::function<void()> fn) {
  m_timers.push_back({seconds, std::move(fn)});
}

// The draw is at least 0 and the comparison is strict, so a rate of 0 never fails; 0.2 fails about
// one load in five.
bool house_ad_sdk::load_fails() {
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_rng) < m_options.failure_rate;
}

platform::ad_error house_ad_sdk::load_error() {
  static const platform::ad_error errors[] = {{509, "No fill"}, {1158, "Load timed out"}};
  return errors[std::uniform_int_distribution<int>(0, 1)(m_rng)];
}

// Called by init, by its own retry and after a video closes. With a fill delay of 1.5 and a retry
// delay of 5 seconds, a failed load gets its second result after 1.5 + 5 + 1.5 = 8 seconds.
void house_ad_sdk::load_rewarded() {
  m_rewarded = fill::loading;
  after(m_options.fill_delay, [this] {
    // A failed video load is the network's own business: it tries again later and the game
    // only ever hears about availability.
    if (load_fails()) {
      m_rewarded = fill::none;
      after(m_options.retry_delay, [this] { load_rewarded(); });
      return;
    }
    m_rewarded = fill::ready;
    post_availability(true);
  });
}

// Each retry draws its result at once, with no new fill delay, and each failure is reported to the
// game.
void house_ad_sdk::try_banner() {
  if (load_fails()) {
    post_error(platform::ad_notice::banner_load_failed, load_error());
    // The game never asks again, so the network refreshes the slot itself.
    after(m_options.retry_delay, [this] { try_banner(); });
    return;
  }
  // The banner is placed by its centre, so half its height, 50 units, keeps it flush with the
  // canvas edge.
  const float half = banner_size_units.y / 2;
  const float y =
      m_banner_position == platform::banner_position::top ? platform::canvas_height - half : half;
  m_banner->local_position = {platform::canvas_width / 2, y, 0.0f};
  m_banner->set_active(true);
  post(platform::ad_notice::banner_loaded);
}

void house_ad_sdk::open_overlay(const char* sprite) {
  m_overlay_image->sprite = sprite;
  m_overlay->set_active(true);
  // Objects made persistent later (the game's own) must not end up drawn over the ad.
  m_overlay->bring_to_front();
}

// The close button also works before the video ends; the reward notice is posted only by tick at
// the end, so closing early earns nothing.
void house_ad_sdk::close_overlay() {
  // Clearing the state first means a repeated call finds nothing showing and posts no second
  // notice.
  const showing was = std::exchange(m_showing, showing::nothing);
  m_overlay->set_active(false);
  if (was == showing::interstitial) {
    post(platform::ad_notice::interstitial_closed);
  } else if (was == showing::rewarded) {
    post(platform::ad_notice::rewarded_closed);
    load_rewarded();
  }
}

void house_ad_sdk::click_overlay() {
  if (m_showing == showing::interstitial)
    post(platform::ad_notice::interstitial_clicked);
  else if (m_showing == showing::rewarded)
    post_placement(platform::ad_notice::rewarded_clicked, platform::ad_placement{});
}

// Everything is derived from the time left, so no animation state is kept. With 3.75 of 5 seconds
// left, 1.25 are played and progress is 0.25: the pawn stands at x = -250 + 360 * 0.25 = -160, and
// the die shows face 1 + 10 % 6 = 5.
void house_ad_sdk::show_video_frame() {
  const float total = m_options.video_seconds;
  const float played = std::clamp(total - m_video_left, 0.0f, total);
  // A video of zero length counts as complete, which avoids dividing by zero.
  const float progress = total > 0.0f ? played / total : 1.0f;
  m_video_fill->fill = progress;
  // The absolute sine repeats every half wave, giving one full hop per second that never dips
  // below the ground.
  const float hop = std::abs(std::sin(std::numbers::pi_v<float> * video_hops_per_second * played));
  m_video_pawn->local_position = {
      video_pawn_from_x + (video_pawn_to_x - video_pawn_from_x) * progress,
      video_pawn_ground_y + video_pawn_hop_height * hop, 0.0f};
  // The die comes to rest upright on a six when the video ends.
  const int face = m_video_done ? 6 : 1 + static_cast<int>(played * video_die_faces_per_second) % 6;
  m_video_die_face->sprite = "dice_" + std::to_string(face);
  m_video_die->set_rotation_z(
      m_video_done ? 0.0f : -360.0f * std::fmod(played * video_die_turns_per_second, 1.0f));
}

// Rounds up, so 4.2 seconds read as 5 and the last moment still reads 1; tick replaces the text
// before 0 could appear.
void house_ad_sdk::show_countdown() {
  m_countdown->text = std::to_string(static_cast<int>(std::ceil(m_video_left)));
}

}  // namespace ludo
