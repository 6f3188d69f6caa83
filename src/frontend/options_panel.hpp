#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/component.hpp"

namespace platform {
class image;
class text_label;
}  // namespace platform

namespace ludo {

class bot_level_choice;
class dice_stats;

// The options panel, the same on the launcher and in both matches: sound, fast moves and
// colour-blind marks as switches, and the dice statistics panel over it. It also keeps the
// engine's sound in step with the "sound_on" setting every frame, whoever changed it.
//
// It runs before every other component of the scene, so that a back key while one of its
// panels is open closes that panel (the statistics first) and nothing else sees the key.
class options_panel : public platform::component {
 public:
  // The switches: the picture that shows on or off, and the word beside it.
  struct toggle_parts {
    platform::image* look = nullptr;
    platform::text_label* state = nullptr;
  };
  // One row of figures: a name and seven cells (six faces and the rolls in all).
  struct row_parts {
    platform::object* row = nullptr;
    platform::text_label* name = nullptr;
    // A seat's pawn in its colour before the name (this match's rows only).
    platform::image* chip = nullptr;
    std::array<platform::text_label*, 7> cells{};
  };

  platform::object* panel = nullptr;
  platform::object* stats_panel = nullptr;
  toggle_parts sound, fast, marks;
  // The Bots choice, shown again from the settings whenever the panel opens.
  bot_level_choice* bots = nullptr;
  // This match's seats, then the device's figures by kind (human, bot).
  std::array<row_parts, 4> match_rows{};
  platform::text_label* match_note = nullptr;
  std::array<row_parts, 2> device_rows{};
  platform::text_label* device_note = nullptr;
  // Set with the scene: the line on the 3D dice's forced sixes, and whether this is the 3D
  // match (where it always shows, for this match's rolls; elsewhere only once the device's
  // figures hold forced sixes).
  platform::text_label* forced_note = nullptr;
  bool in_3d_match = false;

  void open();
  void close();
  void toggle_sound();
  void toggle_fast();
  void toggle_marks();
  void open_stats();
  void close_stats();

  bool is_open() const;
  bool stats_open() const;

  void start() override;
  void update() override;
  int execution_order() const override;
  const char* record_name() const override { return "options"; }
  void write_record(platform::record_writer& w) const override;

 private:
  void flip(const char* key, bool now_on);
  void show_switches();
  void show_stats();
  void click();

  dice_stats* m_stats = nullptr;
  std::uint64_t m_shown_version = UINT64_MAX;
};

}  // namespace ludo
