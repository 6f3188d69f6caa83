/*
 * Queues ad notices from any thread and runs their handlers on the thread that calls
 * deliver_pending. A constant table gives each notice its name and argument kind; registration
 * wraps each typed handler in one that takes the whole event and passes on the argument it needs.
 * The mutex guards the queue alone, not the handler lists, so registration and delivery belong on
 * the same thread.
 */
#include "platform/ad_sdk.hpp"

#include <cassert>

namespace platform {

namespace {
// One table row; the argument kind is what the add overloads assert against.
struct notice_info {
  ad_notice notice;
  std::string_view name;
  ad_argument argument;
};

// In the order of the enumeration, so that a notice's value indexes its entry.
constexpr std::array<notice_info, ad_notice_count> notices{{
    {ad_notice::rewarded_opened, "rewarded_opened", ad_argument::none},
    {ad_notice::rewarded_clicked, "rewarded_clicked", ad_argument::placement},
    {ad_notice::rewarded_closed, "rewarded_closed", ad_argument::none},
    {ad_notice::rewarded_availability, "rewarded_availability", ad_argument::available},
    {ad_notice::rewarded_started, "rewarded_started", ad_argument::none},
    {ad_notice::rewarded_ended, "rewarded_ended", ad_argument::none},
    {ad_notice::rewarded_reward, "rewarded_reward", ad_argument::placement},
    {ad_notice::rewarded_show_failed, "rewarded_show_failed", ad_argument::error},
    {ad_notice::interstitial_ready, "interstitial_ready", ad_argument::none},
    {ad_notice::interstitial_load_failed, "interstitial_load_failed", ad_argument::error},
    {ad_notice::interstitial_show_succeeded, "interstitial_show_succeeded", ad_argument::none},
    {ad_notice::interstitial_show_failed, "interstitial_show_failed", ad_argument::error},
    {ad_notice::interstitial_clicked, "interstitial_clicked", ad_argument::none},
    {ad_notice::interstitial_opened, "interstitial_opened", ad_argument::none},
    {ad_notice::interstitial_closed, "interstitial_closed", ad_argument::none},
    {ad_notice::banner_loaded, "banner_loaded", ad_argument::none},
    {ad_notice::banner_load_failed, "banner_load_failed", ad_argument::error},
    {ad_notice::banner_clicked, "banner_clicked", ad_argument::none},
    {ad_notice::banner_screen_presented, "banner_screen_presented", ad_argument::none},
    {ad_notice::banner_screen_dismissed, "banner_screen_dismissed", ad_argument::none},
    {ad_notice::banner_left_application, "banner_left_application", ad_argument::none},
}};

// Entry i must hold the notice of value i, or the lookups by index would return another notice's
// data. Two swapped rows stop the build, and so does a row left out at the end, since it is
// zero-filled and holds value 0.
constexpr bool table_in_order() {
  for (std::size_t i = 0; i < notices.size(); ++i)
    if (static_cast<std::size_t>(notices[i].notice) != i) return false;
  return true;
}
static_assert(table_in_order());

// The same position serves the table and m_handlers.
std::size_t index(ad_notice n) { return static_cast<std::size_t>(n); }
}  // namespace

std::string_view ad_notice_name(ad_notice n) { return notices[index(n)].name; }

// Compares exactly, including case, and gives nullopt for an unknown name.
std::optional<ad_notice> ad_notice_from_name(std::string_view name) {
  for (const notice_info& i : notices)
    if (i.name == name) return i.notice;
  return std::nullopt;
}

ad_argument ad_argument_of(ad_notice n) { return notices[index(n)].argument; }

void ad_sdk::on_rewarded_availability(availability_handler h) {
  // Wrapped here because no add overload takes an availability handler.
  m_handlers[index(ad_notice::rewarded_availability)].push_back(
      [h = std::move(h)](const ad_event& e) { h(e.available); });
}

void ad_sdk::on_interstitial_load_failed(error_handler h) {
  add(ad_notice::interstitial_load_failed, std::move(h));
}

void ad_sdk::on_interstitial_show_succeeded(handler h) {
  add(ad_notice::interstitial_show_succeeded, std::move(h));
}

void ad_sdk::on_interstitial_show_failed(error_handler h) {
  add(ad_notice::interstitial_show_failed, std::move(h));
}

void ad_sdk::on_banner_screen_presented(handler h) {
  add(ad_notice::banner_screen_presented, std::move(h));
}

void ad_sdk::on_banner_screen_dismissed(handler h) {
  add(ad_notice::banner_screen_dismissed, std::move(h));
}

void ad_sdk::on_banner_left_application(handler h) {
  add(ad_notice::banner_left_application, std::move(h));
}

void ad_sdk::add(ad_notice n, handler h) {
  // With assertions on, this catches a handler registered for a notice whose argument it would
  // never see.
  assert(ad_argument_of(n) == ad_argument::none);
  m_handlers[index(n)].push_back([h = std::move(h)](const ad_event&) { h(); });
}

void ad_sdk::add(ad_notice n, placement_handler h) {
  assert(ad_argument_of(n) == ad_argument::placement);
  // The placement belongs to the event being delivered and is gone after deliver_pending returns,
  // so a handler that needs it later must copy it.
  m_handlers[index(n)].push_back([h = std::move(h)](const ad_event& e) { h(e.placement); });
}

void ad_sdk::add(ad_notice n, error_handler h) {
  assert(ad_argument_of(n) == ad_argument::error);
  m_handlers[index(n)].push_back([h = std::move(h)](const ad_event& e) { h(e.error); });
}

std::size_t ad_sdk::handler_count(ad_notice n) const { return m_handlers[index(n)].size(); }

void ad_sdk::post(ad_event e) {
  std::lock_guard lock(m_queue_mutex);
  m_queue.push_back(std::move(e));
}

void ad_sdk::post(ad_notice n) {
  // The argument members keep their defaults, which suits notices that carry none.
  ad_event e;
  e.notice = n;
  post(std::move(e));
}

void ad_sdk::post_availability(bool available) {
  ad_event e;
  e.notice = ad_notice::rewarded_availability;
  e.available = available;
  post(std::move(e));
}

void ad_sdk::post_error(ad_notice n, ad_error err) {
  ad_event e;
  e.notice = n;
  e.error = std::move(err);
  post(std::move(e));
}

void ad_sdk::post_placement(ad_notice n, ad_placement p) {
  ad_event e;
  e.notice = n;
  e.placement = std::move(p);
  post(std::move(e));
}

void ad_sdk::deliver_pending() {
  // Swapping empties the queue under the lock and leaves the handlers to run outside it. A handler
  // that posts would otherwise lock a mutex its own thread already holds; now its notice lands in
  // m_queue while this loop works through the batch.
  std::vector<ad_event> batch;
  {
    std::lock_guard lock(m_queue_mutex);
    batch.swap(m_queue);
  }
  // Handlers of one notice run in the order they were registered; an event whose notice has none
  // is dropped.
  for (const ad_event& e : batch)
    for (const any_handler& h : m_handlers[index(e.notice)]) h(e);
}

std::size_t ad_sdk::pending_count() const {
  // Locking in a const method is possible because the mutex is mutable. The count may be out of
  // date once returned, as other threads can post.
  std::lock_guard lock(m_queue_mutex);
  return m_queue.size();
}

}  // namespace platform
