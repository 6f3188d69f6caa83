#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// Work made ahead on a few worker threads, one result for each key, handed over once to
// whoever asks for its key: the pictures and texts of a screen prepared while the window
// opens. A key asked for before a worker came to it is left to the one who asked, who gets
// it sooner by making it itself; one being made is waited for.
template <class Key, class Result>
class prefetch_queue {
 public:
  using make_fn = std::function<Result(const Key&)>;
  using free_fn = std::function<void(Result&)>;

  // `make` runs on the workers, which start at once (one per key, up to `most_workers`);
  // `make_worker` gives each worker its own `make` (a worker's own fonts, say), and `release`
  // frees a result that nobody took.
  prefetch_queue(std::vector<Key> keys, std::size_t most_workers,
                 std::function<make_fn()> make_worker, free_fn release)
      : m_release(std::move(release)) {
    for (auto& k : keys)
      if (std::none_of(m_slots.begin(), m_slots.end(), [&](const slot& s) { return s.key == k; }))
        m_slots.push_back(slot{std::move(k), {}, false, false});
#ifdef __EMSCRIPTEN__
    // The browser build has no threads (a page with them needs headers many hosts cannot
    // send): each result is made on the main thread, when it is first asked for.
    (void)most_workers;
    m_make_here = make_worker();
#else
    const std::size_t workers = std::min(most_workers, m_slots.size());
    for (std::size_t i = 0; i < workers; ++i)
      m_workers.emplace_back([this, make = make_worker()] { work(make); });
#endif
  }
  prefetch_queue(const prefetch_queue&) = delete;
  prefetch_queue& operator=(const prefetch_queue&) = delete;
  // Keys not started yet are not made at all; what nobody took is freed.
  ~prefetch_queue() {
    {
      std::lock_guard lock(m_mutex);
      m_next = m_slots.size();
    }
    for (auto& w : m_workers) w.join();
    for (auto& s : m_slots)
      if (s.done && !s.taken) m_release(s.result);
  }

  // The result for that key, waiting for it while it is being made. Nothing when the key
  // is not among them, was taken already or was not started yet.
  std::optional<Result> take(const Key& key) {
    std::unique_lock lock(m_mutex);
    const auto it = std::find_if(m_slots.begin(), m_slots.end(),
                                 [&](const slot& s) { return s.key == key; });
    if (it == m_slots.end() || it->taken) return std::nullopt;
#ifdef __EMSCRIPTEN__
    it->taken = true;
    it->done = true;
    return m_make_here(it->key);
#endif
    const std::size_t i = static_cast<std::size_t>(it - m_slots.begin());
    if (i >= m_next) {
      it->taken = true;
      it->done = true;
      return std::nullopt;
    }
    m_ready.wait(lock, [&] { return m_slots[i].done; });
    it->taken = true;
    return std::exchange(it->result, Result{});
  }

  // Waits until every key not taken yet has been made.
  void wait_all() {
#ifdef __EMSCRIPTEN__
    // Nothing is made ahead without threads; a key is made when it is taken.
    return;
#endif
    std::unique_lock lock(m_mutex);
    m_ready.wait(lock, [&] {
      return std::all_of(m_slots.begin(), m_slots.end(), [](const slot& s) { return s.done; });
    });
  }

 private:
  struct slot {
    Key key;
    Result result;
    bool done = false;
    bool taken = false;
  };

  void work(const make_fn& make) {
    for (;;) {
      std::size_t i = 0;
      {
        std::lock_guard lock(m_mutex);
        while (m_next < m_slots.size() && m_slots[m_next].taken) ++m_next;
        if (m_next >= m_slots.size()) return;
        i = m_next++;
      }
      Result r = make(m_slots[i].key);
      std::lock_guard lock(m_mutex);
      m_slots[i].result = std::move(r);
      m_slots[i].done = true;
      m_ready.notify_all();
    }
  }

  free_fn m_release;
#ifdef __EMSCRIPTEN__
  make_fn m_make_here;
#endif
  std::vector<slot> m_slots;
  std::size_t m_next = 0;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::vector<std::thread> m_workers;
};

}  // namespace platform
