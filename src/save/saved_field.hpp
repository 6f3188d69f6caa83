#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <tuple>

namespace ludo {

// One value of a saved match in its stored form: the key it is stored under, the member of
// the record that holds it, and the values a save may give it. A record's stored form is a
// table of these, from which writing it, reading it and checking each value's range follow.
//
// `T` is what the member holds: a whole number or a flag, or a fixed list of either. Whole
// numbers, alone or in a list, lie in [lo, hi]; a flag takes no range.
template <class Record, class T>
struct saved_field {
  const char* key;
  T Record::*member;
  int lo = 0;
  int hi = 0;
  // Saves of the same format written before the key was added lack it; such a save leaves the
  // member as the record read into holds it. Every key added to the format from now on is
  // one of these.
  bool may_be_absent = false;
};

// Whether a key was in the format from its start or was added to it later.
enum class since { format_start, added_later };

template <class Record>
constexpr saved_field<Record, int> number(const char* key, int Record::*member, int lo, int hi,
                                          since s = since::format_start) {
  return {key, member, lo, hi, s == since::added_later};
}

template <class Record>
constexpr saved_field<Record, bool> flag(const char* key, bool Record::*member,
                                         since s = since::format_start) {
  return {key, member, 0, 0, s == since::added_later};
}

template <class Record, std::size_t n>
constexpr saved_field<Record, std::array<int, n>> numbers(const char* key,
                                                          std::array<int, n> Record::*member,
                                                          int lo, int hi,
                                                          since s = since::format_start) {
  return {key, member, lo, hi, s == since::added_later};
}

template <class Record, std::size_t n>
constexpr saved_field<Record, std::array<bool, n>> flags(const char* key,
                                                         std::array<bool, n> Record::*member,
                                                         since s = since::format_start) {
  return {key, member, 0, 0, s == since::added_later};
}

// Calls `fn` on each field of a table, in the table's order.
template <class Table, class Fn>
constexpr void for_each_field(const Table& table, Fn&& fn) {
  std::apply([&fn](const auto&... field) { (fn(field), ...); }, table);
}

// Reading one stored value from the state `j`: its type and range are checked, and what fails
// is said in words that name the key. An empty reason means that the value was read.
std::string read_value(const nlohmann::json& j, const char* key, int& out, int lo, int hi);
std::string read_value(const nlohmann::json& j, const char* key, bool& out, int lo, int hi);
std::string read_list(const nlohmann::json& j, const char* key, std::span<int> out, int lo, int hi);
std::string read_list(const nlohmann::json& j, const char* key, std::span<bool> out, int lo,
                      int hi);
template <class T, std::size_t n>
std::string read_value(const nlohmann::json& j, const char* key, std::array<T, n>& out, int lo,
                       int hi) {
  return read_list(j, key, std::span<T>(out), lo, hi);
}

// One row of a table: the member's value written under its key, or read back from there.
template <class Record, class T>
void write_field(const saved_field<Record, T>& f, const Record& r, nlohmann::json& j) {
  j[f.key] = r.*f.member;
}
template <class Record, class T>
std::string read_field(const saved_field<Record, T>& f, const nlohmann::json& j, Record& out) {
  if (f.may_be_absent && !j.contains(f.key)) return {};
  return read_value(j, f.key, out.*f.member, f.lo, f.hi);
}

// A whole record by its table: written as one object, read in the table's order with the
// first value that fails giving the reason.
template <class Record, class Table>
nlohmann::json write_fields(const Table& table, const Record& r) {
  nlohmann::json j = nlohmann::json::object();
  for_each_field(table, [&](const auto& f) { write_field(f, r, j); });
  return j;
}
template <class Record, class Table>
std::string read_fields(const Table& table, const nlohmann::json& j, Record& out) {
  std::string why;
  for_each_field(table, [&](const auto& f) {
    if (why.empty()) why = read_field(f, j, out);
  });
  return why;
}

}  // namespace ludo
