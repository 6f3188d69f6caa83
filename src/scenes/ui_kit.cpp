/*
 * Builds the scenes' UI objects in layers: group creates and places a bare object, picture and
 * label add one component to it, and button puts a clickable component and an optional caption on
 * a picture. Callers get back either the object or the component they go on to wire. Only sound
 * bypasses group, as it sets no position or size.
 */
#include "scenes/ui_kit.hpp"

namespace ludo::ui {

platform::object& group(platform::scene& s, std::string name, platform::object* parent,
                        glm::vec2 pos, glm::vec2 size) {
  platform::object& o = s.create(std::move(name), parent);
  o.local_position = {pos, 0.0f};
  o.size = size;
  return o;
}

platform::object& picture(platform::scene& s, std::string name, platform::object* parent,
                          std::string sprite, glm::vec2 pos, glm::vec2 size, bool takes_pointer) {
  platform::object& o = group(s, std::move(name), parent, pos, size);
  o.add<platform::image>(std::move(sprite), takes_pointer);
  return o;
}

platform::object& cover(platform::scene& s, std::string name, platform::object* parent,
                        float opacity) {
  // A cover lies over the whole canvas whatever its parent's position.
  platform::object& o = group(s, std::move(name), parent, screen_centre, screen_size);
  // group has stored the screen centre relative to the parent, so a parent at (100, 0) would push
  // the cover 100 units to the right; setting the world position undoes that shift.
  if (parent) o.set_world_position({screen_centre, 0.0f});
  auto& im = o.add<platform::image>("cover_dim", true);
  im.color.a = opacity;
  return o;
}

platform::object& label(platform::scene& s, std::string name, platform::object* parent,
                        std::string text, glm::vec2 pos, glm::vec2 size, float font_size,
                        glm::vec4 color) {
  platform::object& o = group(s, std::move(name), parent, pos, size);
  o.add<platform::text_label>(std::move(text), font_size, color);
  return o;
}

platform::button& button(platform::scene& s, std::string name, platform::object* parent,
                         std::string sprite, glm::vec2 pos, glm::vec2 size, std::string caption,
                         float font_size) {
  // The name is copied here rather than moved, because the caption's name is still to be built
  // from it.
  platform::object& o = picture(s, name, parent, std::move(sprite), pos, size, true);
  auto& b = o.add<platform::button>();
  if (!caption.empty()) {
    // The caption has the button's full size and sits 4 units above its centre; as a child it
    // follows the button.
    auto& t = label(s, name + "_text", &o, std::move(caption), {0, 4}, size, font_size);
    t.get<platform::text_label>()->outline = 2.0f;
  }
  return b;
}

platform::progress_bar& bar(platform::scene& s, std::string name, platform::object* parent,
                            glm::vec2 pos, glm::vec2 size) {
  platform::object& o = group(s, std::move(name), parent, pos, size);
  auto& b = o.add<platform::progress_bar>();
  b.track_sprite = "progress_track";
  b.fill_sprite = "progress_fill";
  return b;
}

platform::audio_source& sound(platform::scene& s, std::string name, platform::object* parent,
                              std::string clip) {
  return s.create(std::move(name), parent).add<platform::audio_source>(std::move(clip));
}

}  // namespace ludo::ui
