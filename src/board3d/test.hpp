#pragma once

#include "platform/component.hpp"

namespace ludo {

// Brings one object of the canvas in front of its siblings when the scene starts.
class test : public platform::component {
 public:
  platform::object* players_obj = nullptr;

  void start() override;
  const char* record_name() const override { return "test"; }
  void write_record(platform::record_writer& w) const override;
};

}  // namespace ludo
