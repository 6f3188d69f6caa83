#pragma once

#include <vector>

#include "platform/component.hpp"

namespace ludo {

// Shows the colour-blind marks of a scene while the "colour_marks" option is on and hides
// them while it is off; the option is read every frame, so a switch takes effect at once.
class colour_marks : public platform::component {
 public:
  // The sprite of colour index c (0 red, 1 green, 2 yellow, 3 blue): circle, triangle,
  // square, diamond.
  static const char* sprite(int colour);

  // Every mark of the scene: pictures on the 2D pieces, shapes under the 3D ones.
  std::vector<platform::object*> marks;
  // For a mark that is not a child of its piece: the piece, whose visibility it follows.
  // Parallel to `marks`; shorter, or nullptr, for marks that follow nothing.
  std::vector<platform::object*> follows;

  void start() override;
  void update() override;
  bool shown() const { return m_shown; }

 private:
  void show(bool on);
  bool m_shown = false;
  bool m_started = false;
};

}  // namespace ludo
