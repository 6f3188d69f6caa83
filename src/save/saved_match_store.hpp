#pragma once

#include <optional>

#include "frontend/dice_stats.hpp"
#include "platform/engine.hpp"
#include "save/saved_match.hpp"

namespace ludo {

// The match the store holds, checked. One that cannot be used is set aside in the store with
// its reason, one log line says so, and none is returned.
std::optional<saved_match> read_saved_match(platform::engine& e);

// Writes the match to the store unless the rules could not have made it (one log line says
// so, once: `reported`), and with it the device's counts of the rolls `stats` has not stored
// yet. True when there is nothing more to do for this state.
bool keep(platform::engine& e, const saved_match& m, bool& reported, dice_stats* stats);

// What a keeper remembers from frame to frame.
template <class Saved>
struct keeper_state {
  bool first_frame = true;
  bool cleared = false;
  // A match that cannot be kept has been logged.
  bool reported = false;
  std::optional<Saved> last_written;
};

// A frame of either keeper: the resume asked for is made at the first frame, a match that is
// over clears the save (the result is given: nothing is left to continue), and each resting
// point that differs from what was written last is written. The keeper gives `capture()`,
// `restore(const Saved&)` and `stats()`.
template <class Saved, class Keeper, class Over>
void keeper_frame(platform::engine& e, Keeper& keeper, keeper_state<Saved>& st, Over over) {
  platform::match_store& store = e.saved_matches();
  if (st.first_frame) {
    st.first_frame = false;
    if (store.resume_requested()) {
      store.request_resume(false);
      if (const auto m = read_saved_match(e))
        if (const auto* saved = std::get_if<Saved>(&*m)) keeper.restore(*saved);
    }
  }
  dice_stats* stats = keeper.stats();
  if (over()) {
    // The match's last rolls reach the device's counts as its save goes: both or neither.
    if (!st.cleared) {
      const platform::setting_rows counts =
          stats ? stats->unsaved_device_counts() : platform::setting_rows{};
      if (store.clear(counts) && stats) stats->device_counts_saved(counts);
    }
    st.cleared = true;
    return;
  }
  const auto now = keeper.capture();
  if (!now || now == st.last_written) return;
  if (keep(e, *now, st.reported, stats)) st.last_written = now;
}

}  // namespace ludo
