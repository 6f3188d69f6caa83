#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animator.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"
#include "art3d/model_text.hpp"

// The models and clips of assets/models, read once from the copies compiled into the game,
// and what is made from them: meshes (one a part and seat, shared by every object that
// shows it), object trees and animation clips.
namespace ludo::art3d {

// Every model and clip file compiled in, and what was wrong in them (empty when all is
// well; a bad line is left out and the rest still works).
const std::vector<std::string>& library_errors();
// The model of that name (the file name without ".model"); an empty model when unknown.
const model_desc& find_model(std::string_view name);
// The clips that a model plays: those of each named clip file in turn, a later clip
// replacing an earlier one of the same name ("humanoid" then "berserk", for instance).
std::vector<clip_desc> find_clips(const std::vector<std::string>& files);
std::vector<std::string> model_names();
std::vector<std::string> clip_file_names();

glm::vec4 resolve_colour(const colour_ref& c, int seat);
// The mesh of one part's shapes: the lit ones, or the glowing ones. Null when it has none.
// Made once and shared for the whole game; once the renderer has a mesh on the card its
// arrays are gone (they come back only for another upload), so a maker that wants a part's
// triangles for a mesh of its own reads them before the part is first shown, or builds them.
std::shared_ptr<const platform::mesh_data> part_mesh(const model_desc& model, const part_desc& part,
                                                     int seat, bool glow);

// Makes an object per part under `parent` (named as the parts), with mesh displays.
void build_model(platform::scene& s, platform::object& parent, const model_desc& model, int seat);

// The clips as the animator plays them: keys in the parts' own local transforms. Every
// part that any of the clips moves gets a track in each, so a cross-fade never leaves a
// limb where another clip put it.
std::vector<std::shared_ptr<const platform::animation_clip>> make_clips(
    const std::vector<clip_desc>& clips, const model_desc& model);

}  // namespace ludo::art3d
