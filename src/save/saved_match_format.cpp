/*
 * Turns a match into a version, a kind and a JSON text, and back, using one field table per kind
 * for both directions. Reading checks the version, the text, the kind, the fields and then the
 * rules, and the first failure comes back as a reason string in place of a match.
 */
#include "save/saved_match_format.hpp"

#include "save/saved_match_rules.hpp"

namespace ludo {

namespace {

using json = nlohmann::json;

// Written into saves, so changing either string makes existing saves of that kind unreadable.
constexpr const char* kind_2d = "2D";
constexpr const char* kind_3d = "3D";

// The record a stored state holds: its values read by the table over `m`, then the match they
// make checked against the rules.
template <class Table, class Record>
std::variant<saved_match, std::string> decode(const Table& table, const json& j, Record m) {
  // `m` arrives holding the defaults; the rules see it only once its fields have been read without
  // fault.
  std::string why = read_fields(table, j, m);
  if (why.empty()) why = rule_fault(m);
  if (!why.empty()) return why;
  return saved_match{m};
}

}  // namespace

platform::stored_match encode_saved_match(const saved_match& m) {
  platform::stored_match s;
  s.format_version = saved_match_format_version;
  if (const auto* a = std::get_if<saved_match_2d>(&m)) {
    s.kind = kind_2d;
    s.state = write_fields(saved_fields_2d, *a).dump();
  } else {
    s.kind = kind_3d;
    s.state = write_fields(saved_fields_3d, std::get<saved_match_3d>(m)).dump();
  }
  return s;
}

std::variant<saved_match, std::string> decode_saved_match(const platform::stored_match& s,
                                                          const saved_match_2d& defaults_2d,
                                                          const saved_match_3d& defaults_3d) {
  if (s.format_version != saved_match_format_version)
    return "it was written in format " + std::to_string(s.format_version) +
           ", which this version does not read";
  // With exceptions off, damaged text gives a discarded value. Valid JSON such as [1] is refused
  // too, not being an object.
  const json j = json::parse(s.state, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::string("its state is not readable");
  if (s.kind == kind_2d) return decode(saved_fields_2d, j, defaults_2d);
  if (s.kind == kind_3d) return decode(saved_fields_3d, j, defaults_3d);
  return "it is of a kind this game does not know (\"" + s.kind + "\")";
}

}  // namespace ludo
