#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/audio_source.hpp"
#include "platform/component.hpp"
#include "platform/object.hpp"
#include "platform/record.hpp"

// The 3D match's records name their references in the automation dump: an object by its
// name, a component by the name of the object it is on, a sound by its clip; null when the
// reference is unset.
namespace ludo::record_refs {

inline void ref(platform::record_writer& w, const char* field, const platform::object* o) {
  if (o)
    w.field(field, o->name());
  else
    w.null_field(field);
}

inline void ref(platform::record_writer& w, const char* field, const platform::component* c) {
  if (c)
    w.field(field, c->game_object().name());
  else
    w.null_field(field);
}

inline void sound(platform::record_writer& w, const char* field, const platform::audio_source* a) {
  if (a)
    w.field(field, a->clip);
  else
    w.null_field(field);
}

inline void refs(platform::record_writer& w, const char* field,
                 const std::vector<platform::object*>& list) {
  std::vector<std::string> names;
  names.reserve(list.size());
  for (const platform::object* o : list) names.push_back(o ? o->name() : std::string());
  w.field(field, names);
}

template <class T, std::size_t n>
std::vector<T> values(const std::array<T, n>& a) {
  return std::vector<T>(a.begin(), a.end());
}

}  // namespace ludo::record_refs
