#include "platform/sdl/letterbox.hpp"

#include <gtest/gtest.h>

namespace {

using platform::letterbox;

// The canvas keeps its shape in any window: it fills one dimension and is centred in the
// other, and a point goes to the window and back unchanged.
TEST(letterbox, fits_centres_and_maps_points_both_ways) {
  struct fit_case {
    glm::vec2 window;
    float scale;
    glm::vec2 offset;
  } cases[] = {
      {{720, 1280}, 1.0f, {0, 0}},
      {{1440, 2560}, 2.0f, {0, 0}},
      {{1000, 1100}, 1100.0f / 1280.0f, {190, 0}},  // bars left and right
      {{720, 1600}, 1.0f, {0, 160}},                // bars above and below
      {{1280, 720}, 720.0f / 1280.0f, {437, 0}},    // a landscape window
  };
  for (const auto& c : cases) {
    const letterbox box = letterbox::fit(c.window);
    EXPECT_FLOAT_EQ(box.scale, c.scale) << c.window.x << "x" << c.window.y;
    EXPECT_EQ(box.offset, c.offset) << c.window.x << "x" << c.window.y;
    // The canvas's top left corner is the offset; its bottom right the far corner.
    EXPECT_NEAR(glm::distance(box.canvas_to_window({0, platform::canvas_height}), box.offset), 0,
                1e-3);
    EXPECT_NEAR(glm::distance(box.canvas_to_window({platform::canvas_width, 0}),
                              box.offset + box.extent),
                0, 1e-3);
    for (glm::vec2 p : {glm::vec2{0, 0}, glm::vec2{360, 640}, glm::vec2{700.5f, 13.25f}})
      EXPECT_NEAR(glm::distance(box.window_to_canvas(box.canvas_to_window(p)), p), 0, 1e-3);
  }
}

TEST(letterbox, a_window_of_no_size_keeps_the_canvas_as_it_is) {
  const letterbox box = letterbox::fit({0, 0});
  EXPECT_FLOAT_EQ(box.scale, 1.0f);
  EXPECT_EQ(box.window_to_canvas({10, 1270}), glm::vec2(10, 10));
}

}  // namespace
