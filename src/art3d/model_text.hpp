#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

// The text formats of assets/models (described in assets/README.md, "3D models"): a
// `.model` file lists parts with pivots and the shapes that make each part, a `.clips`
// file lists animation clips as key frames of parts. Reading never stops at a bad line: it
// reports "file:line: message" and goes on without that line.
namespace ludo::art3d {

enum class shape_kind { box, rounded_box, cylinder, cone, sphere, capsule, wedge, gem };

// A colour as written: a palette name or one of the seat's tones ("seat", "seat_dark",
// "seat_light"), made brighter or darker by a factor ("grey*0.5").
struct colour_ref {
  std::string name;
  float factor = 1.0f;
};

struct shape_desc {
  shape_kind kind = shape_kind::box;
  colour_ref colour;
  glm::vec3 size{1.0f};
  glm::vec3 offset{0.0f};
  glm::vec3 rotation{0.0f};
  // Rounded box: the rounding radius; cylinder: the top's radius over the bottom's.
  float bevel = 0.0f;
  float taper = 1.0f;
  int segments = 0;  // 0 = the kind's default
  // Drawn unlit and glowing (a staff's tip, eyes), in a mesh of its own.
  bool glow = false;
  int line = 0;
};

struct part_desc {
  std::string name;
  std::string parent;  // empty: the model's root
  glm::vec3 pivot{0.0f};
  glm::vec3 rotation{0.0f};
  std::vector<shape_desc> shapes;
  // The meshes' sort key (platform::material::sort_key).
  int sort_key = 0;
  int line = 0;
};

struct model_desc {
  std::string name;
  // Parents come before their children.
  std::vector<part_desc> parts;
  const part_desc* find(std::string_view part) const;
};

// A key relative to the part's rest pose: its position is added to the pivot, its
// rotation to the rest rotation; its scale multiplies.
struct key_desc {
  float time = 0.0f;
  glm::vec3 offset{0.0f};
  glm::vec3 rotation{0.0f};
  glm::vec3 scale{1.0f};
  int line = 0;
};

struct track_desc {
  std::string part;
  std::vector<key_desc> keys;
  int line = 0;
};

struct clip_desc {
  std::string name;
  float duration = 1.0f;
  bool loop = true;
  // How far the model moves over one play of a clip made to travel (a run cycle), in its
  // own units: its feet keep still on the ground only at stride / duration units a second.
  // 0 for a clip played in place.
  float stride = 0.0f;
  std::vector<track_desc> tracks;
  int line = 0;
};

struct parse_errors {
  std::vector<std::string> messages;
  bool empty() const { return messages.empty(); }
};

// `file` names the source in messages.
model_desc parse_model(std::string_view file, std::string_view text, parse_errors& errors);
std::vector<clip_desc> parse_clips(std::string_view file, std::string_view text,
                                   parse_errors& errors);
// Reports every track of the clips that names a part the model does not have.
void check_clip_parts(std::string_view file, const std::vector<clip_desc>& clips,
                      const model_desc& model, parse_errors& errors);

}  // namespace ludo::art3d
