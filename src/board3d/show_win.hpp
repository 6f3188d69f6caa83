#pragma once

#include "platform/audio_source.hpp"
#include "platform/component.hpp"

namespace ludo {

class player_variables;

// Firework sounds at random moments for as long as the winner presentation lasts.
class show_win : public platform::component {
 public:
  platform::object* player_variable_object = nullptr;
  player_variables* script = nullptr;
  platform::audio_source* fire_work_audio = nullptr;
  float t = 0.1f;

  void start() override;
  void update() override;
  // Its clock or countdown moves on in every frame it runs.
  bool keeps_time() const override { return true; }
  const char* record_name() const override { return "show_win"; }
  void write_record(platform::record_writer& w) const override;
};

}  // namespace ludo
