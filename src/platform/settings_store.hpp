#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace platform {

// A small persistent map from text keys to signed 32-bit integers. The game reads a key with
// a default and writes a key; it never deletes, enumerates or flushes, so that is all the
// interface offers.
class settings_store {
 public:
  virtual ~settings_store() = default;

  // The stored value, or default_value when the key was never written.
  virtual std::int32_t get_int(std::string_view key, std::int32_t default_value) = 0;

  // Replaces the value at once (durable when it returns, as far as the medium allows).
  virtual void set_int(std::string_view key, std::int32_t value) = 0;

  // Takes a value that another writer has already put into the store's file, in the same
  // transaction as the match kept for Continue: it reads like any other, and is not written
  // a second time.
  virtual void adopt(std::string_view key, std::int32_t value) = 0;
};

// Settings that live only as long as the object: for tests, the headless runner, and as the
// model the disk-backed store must behave like.
class memory_settings_store final : public settings_store {
 public:
  std::int32_t get_int(std::string_view key, std::int32_t default_value) override {
    const auto it = m_values.find(key);
    return it == m_values.end() ? default_value : it->second;
  }

  void set_int(std::string_view key, std::int32_t value) override {
    m_values.insert_or_assign(std::string(key), value);
  }
  void adopt(std::string_view key, std::int32_t value) override { set_int(key, value); }

 private:
  // std::less<> lets a string_view look up a key without building a std::string.
  std::map<std::string, std::int32_t, std::less<>> m_values;
};

}  // namespace platform
