#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.hpp"

namespace platform {

// A picture drawn in the object's rectangle. A visible image that is a pointer target takes
// taps, so a full-screen image works as a cover over the controls under it.
class image : public component {
 public:
  static constexpr std::uint32_t kind = component_kind::image;
  image() : component(true) {}
  explicit image(std::string sprite_name, bool takes_pointer = true)
      : component(true), sprite(std::move(sprite_name)), raycast_target(takes_pointer) {}
  std::string sprite;
  glm::vec4 color{1.0f};
  bool raycast_target = true;
  // Fraction of the picture drawn from the left edge (for filled bars), 1 = whole.
  float fill = 1.0f;
};

enum class text_align { left, center, right };

class text_label : public component {
 public:
  static constexpr std::uint32_t kind = component_kind::text_label;
  text_label() : component(true) {}
  text_label(std::string t, float size_px, glm::vec4 c = glm::vec4(1.0f))
      : component(true), text(std::move(t)), font_size(size_px), color(c) {}
  std::string text;
  float font_size = 32.0f;
  glm::vec4 color{1.0f};
  text_align align = text_align::center;
  bool bold = true;
  // Pixels of dark outline, for text over busy pictures.
  float outline = 0.0f;
};

// A control that fires its operations when the pointer is released over it, while enabled.
class button : public component {
 public:
  static constexpr std::uint32_t kind = component_kind::button;
  button() : component(true) {}
  void on_click(std::function<void()> fn) { m_listeners.push_back(std::move(fn)); }
  void remove_all_listeners() { m_listeners.clear(); }
  void set_enabled(bool e) { m_interactable = e; }
  bool is_enabled() const { return m_interactable; }
  // Runs the bound operations (the engine calls it on a release over the button).
  void click();

 private:
  bool m_interactable = true;
  std::vector<std::function<void()>> m_listeners;
};

// A horizontal bar; the value is clamped to [min_value, max_value].
class progress_bar : public component {
 public:
  static constexpr std::uint32_t kind = component_kind::progress_bar;
  progress_bar() : component(true) {}
  float min_value = 0.0f;
  float max_value = 1.0f;
  void set_value(float v);
  float value() const { return m_value; }
  float fraction() const;
  std::string track_sprite;
  std::string fill_sprite;

 private:
  float m_value = 0.0f;
};

// A point where a tap reaches the button of the canvas object `o`: its centre when nothing
// else takes the tap there, else the first of a few spots across its rectangle that reaches
// it, as a person taps the part of a pawn that another pawn half hides. Nothing when `o` has
// no button or something covers every spot.
std::optional<glm::vec2> reachable_control_point(const engine& e, const object& o);

}  // namespace platform
