#pragma once

#include "platform/component.hpp"

namespace platform {
class text_label;
}

namespace ludo {

// What a roll came to, as far as the player needs telling: nothing could move, or the seat
// rolls again and why.
enum class roll_outcome { none, no_move, six, captured, home };

// The outcome of a roll that has been played or given up: `moved` a pawn moved, `captured`
// it took a rival, `reached_home` it arrived home, `rolls_again` the seat keeps the dice.
roll_outcome outcome_of(bool moved, bool captured, bool reached_home, bool rolls_again);
// "No move", "Six! Roll again", "Captured! Roll again", "Home! Roll again"; "" for none.
const char* outcome_text(roll_outcome o);

// Says for a moment what a roll came to, in both matches: a roll that cannot move would
// otherwise pass the turn in silence, and an extra roll would come without a word. Lives on
// an object of its own, since the caption it shows and hides gets no frames while hidden.
class outcome_caption : public platform::component {
 public:
  // Set with the scene: what is shown and hidden, and the text in it.
  platform::object* shown_obj = nullptr;
  platform::text_label* text = nullptr;

  // Seconds of game time a caption stays, so that it stands still under a pause.
  static constexpr float hold_seconds = 1.6f;

  // Shows the outcome's text, replacing one still shown; none shows nothing.
  void show(roll_outcome o);
  // Takes a caption still shown away at once.
  void hide();
  roll_outcome shown() const { return m_showing ? m_outcome : roll_outcome::none; }

  void start() override;
  void update() override;
  const char* record_name() const override { return "outcome_caption"; }
  void write_record(platform::record_writer& w) const override;

 private:
  roll_outcome m_outcome = roll_outcome::none;
  bool m_showing = false;
  // The game time at which the caption goes. A deadline on the game's clock rather than a
  // countdown, so that a headless run may pass over the frames in between.
  double m_until = 0.0;
};

}  // namespace ludo
