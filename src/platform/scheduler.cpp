/*
 * Drives coroutines and delayed calls from one list of entries. A sequence runs until it awaits,
 * which adds an entry holding its id; run_due later resumes it, and it must await again to be
 * resumed once more. Cancelling only marks entries dead, because run_due may be walking them, and
 * run_due erases the dead ones at its end. The frame number has to advance between calls to
 * run_due, or new entries do not become eligible.
 */
#include "platform/scheduler.hpp"

#include <algorithm>
#include <cassert>

namespace platform {

void seconds::await_suspend(sequence::handle h) const {
  assert(h.promise().sched);
  h.promise().sched->wait_seconds(h, duration);
}

void next_frame::await_suspend(sequence::handle h) const {
  assert(h.promise().sched);
  h.promise().sched->wait_frame(h);
}

scheduler::~scheduler() {
  for (auto& [id, live] : m_live) live.handle.destroy();
}

sequence_id scheduler::start(sequence s, const void* owner) {
  sequence::handle h = s.release();
  if (!h) return 0;
  const sequence_id id = m_next_id++;
  h.promise().sched = this;
  h.promise().id = id;
  m_live.emplace(id, live_sequence{h, owner});
  // The map entry must exist by now: resume looks the id up, and push_wait takes the owner from
  // it.
  resume(id);
  return id;
}

void scheduler::resume(sequence_id id) {
  auto it = m_live.find(id);
  if (it == m_live.end()) return;
  sequence::handle h = it->second.handle;
  // Resumes nest when a running sequence starts another, so the outer id and stop flag are saved
  // and put back.
  const sequence_id outer = m_running;
  const bool outer_stop = m_stop_running;
  m_running = id;
  m_stop_running = false;
  h.resume();
  const bool finished = h.done() || m_stop_running;
  m_running = outer;
  m_stop_running = outer_stop;
  if (finished) {
    // A sequence stopped from inside itself has just registered its next wait; drop it.
    mark_dead([&](const entry& e) { return e.seq == id; });
    m_live.erase(id);
    h.destroy();
  }
}

void scheduler::stop(sequence_id id) {
  if (id == 0) return;
  if (id == m_running) {
    // The frame is still executing; it is destroyed once it suspends.
    m_stop_running = true;
    return;
  }
  auto it = m_live.find(id);
  if (it == m_live.end()) return;
  mark_dead([&](const entry& e) { return e.seq == id; });
  it->second.handle.destroy();
  m_live.erase(it);
}

void scheduler::invoke(std::string name, float delay, std::function<void()> fn, const void* owner) {
  m_entries.push_back(
      std::make_unique<entry>(entry{m_next_order++, m_game_time + std::max(0.0f, delay), m_frame,
                                    false, 0, std::move(fn), std::move(name), owner}));
}

void scheduler::cancel_invoke(const void* owner, std::string_view name) {
  mark_dead([&](const entry& e) { return e.seq == 0 && e.owner == owner && e.name == name; });
}

bool scheduler::is_invoking(const void* owner, std::string_view name) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& e) {
    return !e->dead && e->seq == 0 && e->owner == owner && e->name == name;
  });
}

void scheduler::stop_owner(const void* owner) {
  // The ids are gathered first because stop can erase from m_live, which would break a loop over
  // it.
  std::vector<sequence_id> ids;
  for (auto& [id, live] : m_live)
    if (live.owner == owner) ids.push_back(id);
  for (sequence_id id : ids) stop(id);
  mark_dead([&](const entry& e) { return e.owner == owner; });
}

void scheduler::push_wait(sequence::handle h, double due, bool every_frame) {
  const sequence_id id = h.promise().id;
  const void* owner = m_live.count(id) ? m_live[id].owner : nullptr;
  m_entries.push_back(
      std::make_unique<entry>(entry{m_next_order++, due, m_frame, every_frame, id, {}, {}, owner}));
}

void scheduler::wait_seconds(sequence::handle h, float s) {
  push_wait(h, m_game_time + std::max(0.0f, s), false);
}

void scheduler::wait_frame(sequence::handle h) { push_wait(h, m_game_time, true); }

bool scheduler::next_due(double& due) const {
  bool any = false;
  for (const auto& e : m_entries) {
    if (e->dead) continue;
    if (e->every_frame) return false;
    if (!any || e->due < due) due = e->due;
    any = true;
  }
  return any;
}

void scheduler::run_due() {
  // Pick what is due now; anything registered from here on belongs to a later frame. The
  // entries stay in place while they run so that a cancellation from an earlier one reaches
  // them.
  std::vector<entry*> due;
  for (auto& e : m_entries) {
    if (e->dead) continue;
    // The small tolerance absorbs rounding in the summed clock. An entry made in frame 5 runs in
    // frame 6 at the earliest, even with zero delay.
    if (e->frame_registered < m_frame && (e->every_frame || e->due <= m_game_time + 1e-9))
      due.push_back(e.get());
  }
  // A next-frame wait carries the time it was registered as its due time, so one made at 2.0 runs
  // before a timer due at 2.01.
  std::sort(due.begin(), due.end(), [](const entry* a, const entry* b) {
    return a->due != b->due ? a->due < b->due : a->order < b->order;
  });
  for (entry* e : due) {
    if (e->dead) continue;
    // Marked before the call, so is_invoking is already false for this entry inside its own
    // callback.
    e->dead = true;
    if (e->seq != 0) {
      resume(e->seq);
    } else {
      auto fn = std::move(e->fn);
      fn();
    }
  }
  std::erase_if(m_entries, [](const auto& e) { return e->dead; });
}

}  // namespace platform
