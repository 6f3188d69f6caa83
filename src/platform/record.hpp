#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where a record component writes its fields for the automation `dump`. The names are the
// game's own field names; arrays become JSON arrays and booleans JSON booleans.
class record_writer {
 public:
  explicit record_writer(void* json_object) : m_json(json_object) {}

  void field(std::string_view name, bool v);
  void field(std::string_view name, int v);
  void field(std::string_view name, std::int64_t v);
  void field(std::string_view name, float v);
  void field(std::string_view name, double v);
  void field(std::string_view name, const char* v);
  void field(std::string_view name, const std::string& v);
  void field(std::string_view name, const std::vector<bool>& v);
  void field(std::string_view name, const std::vector<int>& v);
  void field(std::string_view name, const std::vector<float>& v);
  void field(std::string_view name, const std::vector<std::string>& v);
  void field(std::string_view name, const std::vector<std::vector<int>>& v);
  template <std::size_t n>
  void field(std::string_view name, const bool (&v)[n]) {
    field(name, std::vector<bool>(v, v + n));
  }
  template <std::size_t n>
  void field(std::string_view name, const int (&v)[n]) {
    field(name, std::vector<int>(v, v + n));
  }
  // A JSON null, for a reference that names nothing.
  void null_field(std::string_view name);
  // A nested object.
  record_writer child(std::string_view name);

 private:
  void* m_json;  // nlohmann::json*, kept out of the game's headers
};

}  // namespace platform
