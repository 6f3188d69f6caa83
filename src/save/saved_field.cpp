/*
 * Reads single values and fixed-length lists out of a JSON object, checking each before it is
 * stored and returning an empty string or the reason for refusal. A single value is left untouched
 * on failure, while a list keeps the elements stored before the bad one, so a caller should drop
 * the record when a reason comes back.
 */
#include "save/saved_field.hpp"

#include <cstdint>

namespace ludo {

namespace {

using json = nlohmann::json;

std::string quoted(const char* key) { return std::string("\"") + key + "\""; }

// The list under `key`, when it is one of `n` values.
const json* list_of(const json& j, const char* key, std::size_t n) {
  // The pointer refers into `j` and is valid only as long as `j` is unchanged.
  const auto it = j.find(key);
  return it == j.end() || !it->is_array() || it->size() != n ? nullptr : &*it;
}

}  // namespace

std::string read_value(const json& j, const char* key, int& out, int lo, int hi) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer())
    return quoted(key) + " is missing or not a whole number";
  // Compared as 64 bits before narrowing: 4294967297 cast to a 32-bit int first would become 1 and
  // could pass the range.
  const auto v = it->get<std::int64_t>();
  if (v < lo || v > hi)
    return quoted(key) + " is " + std::to_string(v) + ", outside " + std::to_string(lo) + " to " +
           std::to_string(hi);
  out = static_cast<int>(v);
  return {};
}

// The unused range keeps the signature equal to the int overload, so read_field can call either.
std::string read_value(const json& j, const char* key, bool& out, int, int) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_boolean()) return quoted(key) + " is missing or not true or false";
  out = it->get<bool>();
  return {};
}

std::string read_list(const json& j, const char* key, std::span<int> out, int lo, int hi) {
  const json* list = list_of(j, key, out.size());
  if (!list) return quoted(key) + " is not a list of " + std::to_string(out.size());
  // The length already matches, so each index exists in both lists.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const json& v = (*list)[i];
    if (!v.is_number_integer() || v.get<std::int64_t>() < lo || v.get<std::int64_t>() > hi)
      return quoted(key) + "[" + std::to_string(i) + "] is not a whole number from " +
             std::to_string(lo) + " to " + std::to_string(hi);
    out[i] = v.get<int>();
  }
  return {};
}

std::string read_list(const json& j, const char* key, std::span<bool> out, int, int) {
  const json* list = list_of(j, key, out.size());
  if (!list) return quoted(key) + " is not a list of " + std::to_string(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const json& v = (*list)[i];
    if (!v.is_boolean()) return quoted(key) + "[" + std::to_string(i) + "] is not true or false";
    out[i] = v.get<bool>();
  }
  return {};
}

}  // namespace ludo
