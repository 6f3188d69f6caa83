/*
 * Writes named values into a JSON object that the caller owns and must keep alive, since the
 * writer holds only an untyped pointer to it. Each write goes through operator[], so a repeated
 * name replaces the earlier value.
 */
#include "platform/record.hpp"

#include <nlohmann/json.hpp>

namespace platform {
namespace {
nlohmann::json& j(void* p) { return *static_cast<nlohmann::json*>(p); }
}  // namespace

void record_writer::field(std::string_view n, bool v) { j(m_json)[std::string(n)] = v; }
void record_writer::field(std::string_view n, int v) { j(m_json)[std::string(n)] = v; }
void record_writer::field(std::string_view n, std::int64_t v) { j(m_json)[std::string(n)] = v; }
void record_writer::field(std::string_view n, float v) { j(m_json)[std::string(n)] = v; }
void record_writer::field(std::string_view n, double v) { j(m_json)[std::string(n)] = v; }
void record_writer::field(std::string_view n, const char* v) {
  // `v` must not be null, as std::string cannot be built from a null pointer.
  j(m_json)[std::string(n)] = std::string(v);
}
void record_writer::field(std::string_view n, const std::string& v) {
  j(m_json)[std::string(n)] = v;
}
void record_writer::field(std::string_view n, const std::vector<bool>& v) {
  j(m_json)[std::string(n)] = v;
}
void record_writer::field(std::string_view n, const std::vector<int>& v) {
  j(m_json)[std::string(n)] = v;
}
void record_writer::field(std::string_view n, const std::vector<float>& v) {
  j(m_json)[std::string(n)] = v;
}
void record_writer::field(std::string_view n, const std::vector<std::string>& v) {
  j(m_json)[std::string(n)] = v;
}
void record_writer::field(std::string_view n, const std::vector<std::vector<int>>& v) {
  j(m_json)[std::string(n)] = v;
}
void record_writer::null_field(std::string_view n) { j(m_json)[std::string(n)] = nullptr; }

record_writer record_writer::child(std::string_view n) {
  nlohmann::json& c = j(m_json)[std::string(n)];
  // An object already under this name is kept, so a second child(n) adds to it; any other value is
  // replaced. The returned writer points into the parent's element and is usable only while that
  // element exists.
  if (!c.is_object()) c = nlohmann::json::object();
  return record_writer(&c);
}

}  // namespace platform
