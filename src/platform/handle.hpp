#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Names an entry of a slot_map: the slot it occupies and the generation of that slot. A slot
// is used again once its entry is gone, with the next generation, so a handle kept past its
// entry is found out instead of reaching the slot's next entry. The default handle names
// nothing. `Tag` keeps the handles of different maps apart.
template <class Tag>
struct handle {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  bool operator==(const handle&) const = default;
};

// Entries in slots that are used again, reached by generation-checked handles. Pointers to
// entries stay good until the next insert.
template <class T, class Tag>
class slot_map {
 public:
  using id = handle<Tag>;

  id insert(T value) {
    std::uint32_t slot;
    if (!m_free.empty()) {
      slot = m_free.back();
      m_free.pop_back();
    } else {
      slot = static_cast<std::uint32_t>(m_slots.size());
      m_slots.emplace_back();
    }
    entry& e = m_slots[slot];
    e.value = std::move(value);
    e.live = true;
    return {slot, e.generation};
  }

  // Frees the entry's slot for the next insert; false for a stale handle.
  bool erase(id h) {
    if (!valid(h)) return false;
    entry& e = m_slots[h.slot];
    e.value = T{};
    e.live = false;
    // Generation 0 is the default handle's, which names nothing.
    e.generation = e.generation + 1 == 0 ? 1 : e.generation + 1;
    m_free.push_back(h.slot);
    return true;
  }

  bool valid(id h) const {
    return h.slot < m_slots.size() && m_slots[h.slot].live &&
           m_slots[h.slot].generation == h.generation;
  }
  T* get(id h) { return valid(h) ? &m_slots[h.slot].value : nullptr; }
  const T* get(id h) const { return valid(h) ? &m_slots[h.slot].value : nullptr; }

  // Calls f(handle, entry) for every live entry, in slot order.
  template <class F>
  void for_each(F&& f) {
    for (std::uint32_t i = 0; i < m_slots.size(); ++i)
      if (m_slots[i].live) f(id{i, m_slots[i].generation}, m_slots[i].value);
  }

 private:
  struct entry {
    T value{};
    std::uint32_t generation = 1;
    bool live = false;
  };
  std::vector<entry> m_slots;
  std::vector<std::uint32_t> m_free;
};

// The log line for a command or question refused because its handle is stale.
template <class Tag>
std::string stale_handle_line(const char* service, const char* what, const char* kind,
                              handle<Tag> h) {
  char line[200];
  std::snprintf(line, sizeof line,
                "%s: %s refused for a stale %s handle (slot %u, generation %u): its %s was removed",
                service, what, kind, h.slot, h.generation, kind);
  return line;
}

}  // namespace platform
