#include "art3d/art3d.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <set>
#include <string>

#include "art3d/board_art.hpp"
#include "art3d/mesh_shapes.hpp"
#include "art3d/model_library.hpp"
#include "art3d/palette.hpp"
#include "art3d/tuning.hpp"
#include "board3d/board_layout.hpp"
#include "platform/scene.hpp"
#include "support/mesh_winding.hpp"
#include "support/test_engine.hpp"

namespace art = ludo::art3d;
namespace layout = ludo::board3d_layout;

namespace {

constexpr std::array<art::character_kind, 4> all_kinds{
    art::character_kind::arthur, art::character_kind::chaos_knight, art::character_kind::ekard,
    art::character_kind::berserk};

// The transform of a clip's track at time t, interpolated as the animator does.
platform::transform_key sample(const platform::part_track& track, float t) {
  const auto& k = track.keys;
  if (t <= k.front().time) return k.front();
  for (std::size_t i = 0; i + 1 < k.size(); ++i)
    if (t <= k[i + 1].time) {
      const float f = (t - k[i].time) / (k[i + 1].time - k[i].time);
      platform::transform_key out;
      out.position = glm::mix(k[i].position, k[i + 1].position, f);
      out.rotation = glm::mix(k[i].rotation, k[i + 1].rotation, f);
      out.scale = glm::mix(k[i].scale, k[i + 1].scale, f);
      return out;
    }
  return k.back();
}

glm::mat4 local(const glm::vec3& position, const glm::vec3& rotation, const glm::vec3& scale) {
  return art::placement(position, rotation) * glm::scale(glm::mat4(1.0f), scale);
}

// Each part's matrix in the model's space for a clip at time t (the rest pose without one).
std::map<std::string, glm::mat4> pose(const art::model_desc& model,
                                      const platform::animation_clip* clip, float t) {
  std::map<std::string, glm::mat4> out;
  for (const art::part_desc& p : model.parts) {
    glm::mat4 m = local(p.pivot, p.rotation, glm::vec3(1.0f));
    if (clip)
      for (const platform::part_track& track : clip->tracks)
        if (track.part == p.name) {
          const platform::transform_key k = sample(track, t);
          m = local(k.position, k.rotation, k.scale);
        }
    out[p.name] = p.parent.empty() ? m : out.at(p.parent) * m;
  }
  return out;
}

struct box3 {
  glm::vec3 lo{1e9f}, hi{-1e9f};
};

// The bounds of every shape of a model in a pose.
box3 posed_bounds(const art::model_desc& model, const std::map<std::string, glm::mat4>& poses,
                  int seat) {
  box3 b;
  for (const art::part_desc& p : model.parts)
    for (bool glow : {false, true})
      if (auto mesh = art::part_mesh(model, p, seat, glow))
        for (const platform::mesh_vertex& v : mesh->vertices) {
          const glm::vec3 w = glm::vec3(poses.at(p.name) * glm::vec4(v.position, 1.0f));
          b.lo = glm::min(b.lo, w);
          b.hi = glm::max(b.hi, w);
        }
  return b;
}

const platform::animation_clip& clip_of(const platform::animator_controller& c,
                                        std::string_view state) {
  for (const platform::animator_state& s : c.states)
    if (s.name == state) return *s.clip;
  ADD_FAILURE() << "no state " << state;
  return *c.states.front().clip;
}

const art::model_desc& model_for(art::character_kind kind) {
  return art::find_model(art::model_of(kind));
}

}  // namespace

TEST(Art3dText, EveryEmbeddedFileReadsWithoutErrors) {
  for (const std::string& e : art::library_errors()) ADD_FAILURE() << e;
  const std::vector<std::string> models = art::model_names();
  for (const char* name : {"arthur", "chaos_knight", "ekard", "berserk", "die", "stage"}) {
    EXPECT_NE(std::find(models.begin(), models.end(), name), models.end()) << name;
    EXPECT_FALSE(art::find_model(name).parts.empty()) << name;
  }
}

TEST(Art3dText, EveryClipMovesPartsItsModelHas) {
  for (art::character_kind kind : all_kinds) {
    const auto controller = art::character_controller(kind);
    art::parse_errors errors;
    std::vector<std::string> files{"humanoid", art::model_of(kind)};
    art::check_clip_parts(art::model_of(kind), art::find_clips(files), model_for(kind), errors);
    for (const std::string& e : errors.messages) ADD_FAILURE() << e;
  }
  art::parse_errors errors;
  art::check_clip_parts("die", art::find_clips({"die"}), art::find_model("die"), errors);
  EXPECT_TRUE(errors.empty());
}

TEST(Art3dText, BadModelLinesGiveTheLineAndTheFault) {
  struct bad_case {
    const char* text;
    const char* message;
  };
  const bad_case cases[] = {
      {"part a - 0 1 0\nboxx red 1 1 1", "m.model:2: unknown keyword 'boxx'"},
      {"part a - 0 1 0\nbox reed 1 1 1", "m.model:2: unknown colour 'reed'"},
      {"part a - 0 1 0\nbox red 1 1", "m.model:2: expected the size (3 numbers) at the end"},
      {"part a - 0 1 0\nbox red 1 x 1", "m.model:2: expected the size (3 numbers), found 'x'"},
      {"part a - 0 1 0\nbox red 1 0 1", "m.model:2: a shape's size must be positive"},
      {"box red 1 1 1", "m.model:1: a shape before any part"},
      {"part a b 0 1 0", "m.model:1: part 'a': its parent 'b' is not declared above it"},
      {"part a - 0 1 0\n\npart a - 0 0 0", "m.model:3: part 'a' is declared twice"},
      {"part a - 0 1 0 mirror a", "m.model:1: part 'a' is declared twice"},
      {"part a - 0 1 0\nbox red 1 1 1 at 0 0", "m.model:2: expected the offset (3 numbers)"},
      {"part a - 0 1 0\nbox red 1 1 1 spin 3", "m.model:2: unknown shape option 'spin'"},
      {"part a - 0 1 0\nbox red*x 1 1 1", "m.model:2: bad colour factor in 'red*x'"},
      {"part a - 0 1 0 rot 1 2", "m.model:1: expected the rotation (3 numbers)"},
  };
  for (const bad_case& c : cases) {
    art::parse_errors errors;
    art::parse_model("m.model", c.text, errors);
    ASSERT_EQ(errors.messages.size(), 1u) << c.text;
    EXPECT_NE(errors.messages[0].find(c.message), std::string::npos)
        << "got: " << errors.messages[0] << "\nwanted: " << c.message;
  }
}

TEST(Art3dText, BadClipLinesGiveTheLineAndTheFault) {
  struct bad_case {
    const char* text;
    const char* message;
  };
  const bad_case cases[] = {
      {"track a", "c.clips:1: a track outside a clip"},
      {"clip x 1\n0 rot 1 2 3", "c.clips:2: a key outside a track"},
      {"clip x 0", "c.clips:1: a clip's length must be positive"},
      {"clip x 1 forever", "c.clips:1: expected loop or once, found 'forever'"},
      {"clip x 1\ntrack a\n0 rot 0 0 0\n2 rot 0 0 0", "c.clips:4: key time 2 lies outside"},
      {"clip x 1\ntrack a\n0.5 rot 0 0 0\n0.2 rot 0 0 0", "c.clips:4: key times of a track"},
      {"clip x 1\ntrack a\n0 pos 0 0 0\n1 turn 0 0 0", "c.clips:4: unknown key option 'turn'"},
      {"clip x 1\ntrack a\nclip y 1", "c.clips:3: track 'a' has no keys"},
      {"clip x 1\ntrack a\n0 pos 0 0 0\n1 pos 1\n", "c.clips:4: expected the position (3 numbers)"},
      {"clip x 1\nclip x 2", "c.clips:2: clip 'x' is declared twice"},
      {"clip x 1 loop stride 0", "c.clips:1: a clip's stride must be positive"},
      {"clip x 1 stride", "c.clips:1: expected the stride in units at the end"},
      {"clip x 1 once stride 2 far", "c.clips:1: unexpected 'far'"},
  };
  for (const bad_case& c : cases) {
    art::parse_errors errors;
    art::parse_clips("c.clips", c.text, errors);
    ASSERT_EQ(errors.messages.size(), 1u) << c.text;
    EXPECT_NE(errors.messages[0].find(c.message), std::string::npos)
        << "got: " << errors.messages[0] << "\nwanted: " << c.message;
  }
  art::parse_errors errors;
  const auto clips = art::parse_clips("c.clips", "clip x 1\ntrack nose\n0 rot 0 0 0", errors);
  art::check_clip_parts("c.clips", clips, art::find_model("arthur"), errors);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_NE(errors.messages[0].find("c.clips:2: clip 'x' moves part 'nose'"), std::string::npos);
}

TEST(Art3dText, MirrorTurnsAPartOverToTheOtherSide) {
  art::parse_errors errors;
  const art::model_desc m = art::parse_model("m.model",
                                             "part body - 0 1 0\n"
                                             "part arm_r body 0.5 0 0 rot 10 20 30 mirror arm_l\n"
                                             "  box red 1 1 1 at 0.2 0 0 rot 0 0 15\n"
                                             "part hand_r arm_r 0 -1 0 mirror hand_l\n",
                                             errors);
  ASSERT_TRUE(errors.empty()) << errors.messages[0];
  const art::part_desc* arm = m.find("arm_l");
  ASSERT_NE(arm, nullptr);
  EXPECT_EQ(arm->pivot, glm::vec3(-0.5f, 0, 0));
  EXPECT_EQ(arm->rotation, glm::vec3(10, -20, -30));
  EXPECT_EQ(arm->shapes.at(0).offset.x, -0.2f);
  EXPECT_EQ(arm->shapes.at(0).rotation.z, -15.0f);
  ASSERT_NE(m.find("hand_l"), nullptr);
  EXPECT_EQ(m.find("hand_l")->parent, "arm_l");
}

TEST(Art3dCharacters, StandOnTheGroundAboutTheAgreedSizeAndFootprint) {
  for (art::character_kind kind : all_kinds) {
    const art::model_desc& m = model_for(kind);
    const box3 b = posed_bounds(m, pose(m, nullptr, 0), static_cast<int>(kind));
    SCOPED_TRACE(m.name);
    EXPECT_NEAR(b.lo.y, 0.0f, 0.02f);
    EXPECT_GT(b.hi.y, 2.35f);
    EXPECT_LT(b.hi.y, 2.85f);
    EXPECT_LE(std::max(-b.lo.x, b.hi.x), 1.0f);
    EXPECT_LE(std::max(-b.lo.z, b.hi.z), 1.0f);
  }
}

TEST(Art3dCharacters, EachWearsItsSeatColourAndNoTwoLookTheSame) {
  // The share of each character's surface in its seat's colours (plain, dark, light), and
  // the colour that covers most of it.
  std::set<std::tuple<int, int, int>> dominant;
  for (art::character_kind kind : all_kinds) {
    const int seat = static_cast<int>(kind);
    const art::model_desc& m = model_for(kind);
    std::map<std::tuple<int, int, int>, float> area;
    float total = 0, seat_area = 0;
    for (const art::part_desc& p : m.parts)
      for (bool glow : {false, true})
        if (auto mesh = art::part_mesh(m, p, seat, glow))
          for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            const auto& v = mesh->vertices;
            const auto& k = mesh->indices;
            const float a = glm::length(glm::cross(v[k[i + 1]].position - v[k[i]].position,
                                                   v[k[i + 2]].position - v[k[i]].position)) /
                            2;
            const glm::vec4 c = v[k[i]].color;
            total += a;
            area[{int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)}] += a;
            for (const glm::vec4& s : {art::seat_colour(seat), art::seat_colour_dark(seat),
                                       art::seat_colour_light(seat)})
              if (glm::length(glm::vec3(c - s)) < 0.02f) seat_area += a;
          }
    SCOPED_TRACE(m.name);
    EXPECT_GT(seat_area / total, 0.12f);
    const auto top = std::max_element(area.begin(), area.end(),
                                      [](auto& x, auto& y) { return x.second < y.second; });
    dominant.insert(top->first);
  }
  EXPECT_EQ(dominant.size(), 4u);
}

TEST(Art3dCharacters, ShadowStandInsAreCoarserAndKeepThePartsShape) {
  // What casts a part's shadow: fewer triangles, filling the part's own box to less than a
  // texel of the shadow map each way (a stand-in poking out further would shadow the lit
  // part itself; one falling short would shrink the shadow or lose an arm of it).
  std::vector<std::string> names = {"die"};
  for (art::character_kind kind : all_kinds) names.push_back(art::model_of(kind));
  for (const std::string& name : names) {
    const art::model_desc& m = art::find_model(name);
    std::size_t full = 0, coarse = 0;
    for (const art::part_desc& p : m.parts) {
      SCOPED_TRACE(name + "/" + p.name);
      if (const auto glow = art::part_mesh(m, p, 0, true)) {
        EXPECT_EQ(glow->shadow_proxy, nullptr);
      }
      const auto mesh = art::part_mesh(m, p, 0, false);
      if (!mesh) continue;
      full += mesh->indices.size();
      if (!mesh->shadow_proxy) {
        coarse += mesh->indices.size();
        continue;
      }
      const platform::mesh_data& proxy = *mesh->shadow_proxy;
      coarse += proxy.indices.size();
      EXPECT_LT(proxy.indices.size(), mesh->indices.size());
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(proxy.bounds_min[a], mesh->bounds_min[a], 0.045f) << a;
        EXPECT_NEAR(proxy.bounds_max[a], mesh->bounds_max[a], 0.045f) << a;
      }
    }
    SCOPED_TRACE(name);
    EXPECT_LT(coarse, full * 3 / 4);
  }
}

// How bright a mesh looks on the board: the game's sun (diffuse and its faint highlight
// of the 24th power) on each face, weighted by the area the board camera sees of it, from
// above at the camera's slope and from each of the four sides a seat faces.
float board_shade(const platform::mesh_data& m) {
  const glm::vec3 sun = glm::normalize(glm::vec3(0.35f, 1.0f, -0.45f));
  float lit = 0.0f, seen = 0.0f;
  for (float turn : {0.0f, 90.0f, 180.0f, 270.0f}) {
    const float a = glm::radians(turn);
    const glm::vec3 eye = glm::normalize(glm::vec3(0.6f * std::sin(a), 0.8f, 0.6f * std::cos(a)));
    const glm::vec3 half = glm::normalize(sun + eye);
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const glm::vec3 p = m.vertices[m.indices[i]].position;
      const glm::vec3 e = glm::cross(m.vertices[m.indices[i + 1]].position - p,
                                     m.vertices[m.indices[i + 2]].position - p);
      const float area = glm::length(e);
      if (area <= 0.0f) continue;
      const glm::vec3 n = m.vertices[m.indices[i]].normal;
      const float w = area * std::max(glm::dot(n, eye), 0.0f);
      const float shine = 0.2f * std::pow(std::max(glm::dot(n, half), 0.0f), 24.0f);
      lit += w * (std::max(glm::dot(n, sun), 0.0f) + shine);
      seen += w;
    }
  }
  return seen > 0.0f ? lit / seen : 0.0f;
}

TEST(Art3dCharacters, CoarseCopiesShadeAsBrightAsTheFullModelSeenFromTheBoard) {
  // A coarse face leans otherwise than the faces it stands for: a rounded box's bevel cut to
  // one facet, a limb made a square rod. Each part's copy must catch the sun and its
  // highlight as the full part does, or the figure reads darker across the board.
  for (art::character_kind kind : all_kinds) {
    const art::model_desc& m = art::find_model(art::model_of(kind));
    for (const art::part_desc& p : m.parts) {
      const auto mesh = art::part_mesh(m, p, 1, false);
      if (!mesh || !mesh->coarse_copy) continue;
      const float full = board_shade(*mesh), far = board_shade(*mesh->coarse_copy);
      EXPECT_NEAR(far, full, 0.025f) << m.name << "/" << p.name;
    }
  }
}

TEST(Art3dCharacters, CoarseCopiesAreCoarserWithTheSameColoursAndOutline) {
  // What a part is drawn with when it is small on screen: fewer triangles, only the part's
  // own colours (a far character must still be told apart by them), and its box within a
  // small margin of the part's, so that it does not shrink or grow when the copy swaps in.
  for (art::character_kind kind : all_kinds) {
    const art::model_desc& m = art::find_model(art::model_of(kind));
    std::size_t full = 0, far = 0;
    for (const art::part_desc& p : m.parts) {
      const auto mesh = art::part_mesh(m, p, 2, false);
      if (!mesh) continue;
      SCOPED_TRACE(m.name + "/" + p.name);
      full += mesh->indices.size();
      if (!mesh->coarse_copy) {
        far += mesh->indices.size();
        continue;
      }
      const platform::mesh_data& copy = *mesh->coarse_copy;
      far += copy.indices.size();
      EXPECT_LT(copy.indices.size() * 4, mesh->indices.size() * 3);
      EXPECT_EQ(copy.shadow_proxy, nullptr);
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(copy.bounds_min[a], mesh->bounds_min[a], 0.08f) << a;
        EXPECT_NEAR(copy.bounds_max[a], mesh->bounds_max[a], 0.08f) << a;
      }
      std::set<std::array<float, 4>> colours;
      for (const platform::mesh_vertex& v : mesh->vertices)
        colours.insert({v.color.r, v.color.g, v.color.b, v.color.a});
      for (const platform::mesh_vertex& v : copy.vertices)
        EXPECT_TRUE(colours.count({v.color.r, v.color.g, v.color.b, v.color.a}));
    }
    // The rounded boxes and the larger round shapes keep their facets (see the shading test
    // below), so a figure saves about a quarter of its triangles, not a third.
    SCOPED_TRACE(m.name);
    EXPECT_LT(far * 5, full * 4);
  }
}

TEST(Art3dCharacters, TheRunCycleKeepsAGroundedFootInPlace) {
  // The character moves at the clip's run speed (its stride over its length); a foot on the
  // ground (the lower ankle, near the ground) must then stay where it is in the board's space.
  for (art::character_kind kind : all_kinds) {
    const art::model_desc& m = model_for(kind);
    const auto controller = art::character_controller(kind);
    const platform::animation_clip& walk = clip_of(*controller, "walk");
    const float run_speed = art::run_speed(kind);
    SCOPED_TRACE(m.name);
    EXPECT_GT(run_speed, 0.0f) << "the walk clip has no stride";
    int grounded_samples = 0;
    for (const char* foot : {"foot_r", "foot_l"}) {
      std::optional<float> planted_z;
      for (int i = 0; i <= 200; ++i) {
        const float t = walk.duration * static_cast<float>(i) / 200.0f;
        const glm::vec3 ankle = glm::vec3(pose(m, &walk, t).at(foot)[3]);
        const float world_z = ankle.z + run_speed * t;
        if (ankle.y < 0.09f) {
          ++grounded_samples;
          if (!planted_z) planted_z = world_z;
          EXPECT_NEAR(world_z, *planted_z, 0.06f) << foot << " at " << t;
        } else {
          planted_z.reset();
        }
        EXPECT_GT(ankle.y, 0.06f) << foot << " sinks into the board at " << t;
      }
    }
    // Each foot is down for about a quarter of the cycle.
    EXPECT_GT(grounded_samples, 60);
  }
}

TEST(Art3dCharacters, AtFullSpeedTheRunIsQuickShortStepsNotSlowLongStrides) {
  // Played at the pace that keeps its feet planted, the run cycle shows the steps it was made
  // with at the speed the agent really carries a character of the board's size. A person
  // jogging at that speed, for the character's size, takes between two and three and a half
  // steps a second, each shorter than the leg: a cycle made for a faster run is slowed down
  // to long, floating strides.
  const float ground_speed = art::tuning::agent_speed / art::tuning::character_scale;
  const float leg = 0.94f;  // hip joint to the ground, the same skeleton for every character
  for (art::character_kind kind : all_kinds) {
    const platform::animation_clip& walk = clip_of(*art::character_controller(kind), "walk");
    SCOPED_TRACE(model_for(kind).name);
    const float pace = ground_speed / art::run_speed(kind);
    const float steps_a_second = 2.0f * pace / walk.duration;
    const float step = art::run_speed(kind) * walk.duration / 2.0f;
    EXPECT_GE(steps_a_second, 2.0f);
    EXPECT_LE(steps_a_second, 3.5f);
    EXPECT_LT(step, leg);
  }
}

TEST(Art3dCharacters, ClipsLoopSeamlesslyAndTheFallEndsLyingDown) {
  for (art::character_kind kind : all_kinds) {
    const art::model_desc& m = model_for(kind);
    const auto controller = art::character_controller(kind);
    SCOPED_TRACE(m.name);
    for (const platform::animator_state& s : controller->states) {
      const platform::animation_clip& c = *s.clip;
      EXPECT_EQ(c.loop, s.name != "killed" && s.name != "get_up") << s.name;
      for (const platform::part_track& t : c.tracks) {
        ASSERT_FALSE(t.keys.empty());
        EXPECT_NEAR(t.keys.back().time, c.duration, 1e-4f) << s.name << " " << t.part;
        if (c.loop) {
          EXPECT_EQ(t.keys.front().position, t.keys.back().position) << s.name << " " << t.part;
          EXPECT_EQ(t.keys.front().rotation, t.keys.back().rotation) << s.name << " " << t.part;
        }
      }
    }
    const platform::animation_clip& killed = clip_of(*controller, "killed");
    const platform::animation_clip& get_up = clip_of(*controller, "get_up");
    const auto lying = pose(m, &killed, killed.duration);
    const glm::vec3 head = glm::vec3(lying.at("head")[3]);
    EXPECT_LT(head.y, 0.5f);
    const box3 b = posed_bounds(m, lying, static_cast<int>(kind));
    EXPECT_GT(b.lo.y, -0.08f);
    EXPECT_LT(b.hi.y, 1.3f);
    // Getting up starts from where the fall ended and ends at rest.
    const auto start = pose(m, &get_up, 0.0f);
    const auto rest = pose(m, nullptr, 0.0f);
    const auto end = pose(m, &get_up, get_up.duration);
    for (const art::part_desc& p : m.parts)
      for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 3; ++row) {
          EXPECT_NEAR(start.at(p.name)[col][row], lying.at(p.name)[col][row], 1e-3f) << p.name;
          EXPECT_NEAR(end.at(p.name)[col][row], rest.at(p.name)[col][row], 1e-3f) << p.name;
        }
  }
}

TEST(Art3dCharacters, ControllerHasTheStatesAndTransitionsTheGameDrives) {
  for (art::character_kind kind : all_kinds) {
    const auto c = art::character_controller(kind);
    EXPECT_EQ(c, art::character_controller(kind));
    EXPECT_EQ(c->entry, "idle");
    std::set<std::string> states;
    for (const auto& s : c->states) states.insert(s.name);
    EXPECT_EQ(states, (std::set<std::string>{"idle", "walk", "attack", "killed", "get_up"}));
    for (const auto& t : c->transitions) {
      EXPECT_TRUE(t.from.empty() || states.count(t.from)) << t.from;
      EXPECT_TRUE(states.count(t.to)) << t.to;
      for (const auto& cond : t.conditions)
        EXPECT_NE(std::find(c->parameters.begin(), c->parameters.end(), cond.parameter),
                  c->parameters.end());
    }
    const auto to_idle = std::find_if(c->transitions.begin(), c->transitions.end(),
                                      [](auto& t) { return t.from == "get_up" && t.to == "idle"; });
    ASSERT_NE(to_idle, c->transitions.end());
    EXPECT_TRUE(to_idle->conditions.empty());
    // Being killed is looked at before anything else.
    EXPECT_EQ(c->transitions.front().to, "killed");
    EXPECT_TRUE(c->transitions.front().from.empty());
  }
}

TEST(Art3dCharacters, MadeUnderAModelChildAndSharingMeshesWithinASeat) {
  ludo_test::test_engine te;
  platform::scene s(te.eng, "art");
  platform::object& a = s.create("red_1");
  platform::object& b = s.create("red_2");
  platform::object& model = art::make_character(s, a, art::character_kind::arthur);
  art::make_character(s, b, art::character_kind::arthur);
  EXPECT_EQ(&model, a.find_child("red_1_model"));
  EXPECT_EQ(model.parent(), &a);
  for (const char* part :
       {"hips", "torso", "head", "arm_r", "forearm_l", "leg_l", "foot_r", "sword", "shield"}) {
    platform::object* pa = model.find_child(part);
    platform::object* pb = b.find_child(part);
    ASSERT_NE(pa, nullptr) << part;
    ASSERT_NE(pb, nullptr) << part;
    ASSERT_NE(pa->get<platform::mesh_display>(), nullptr) << part;
    EXPECT_EQ(pa->get<platform::mesh_display>()->mesh, pb->get<platform::mesh_display>()->mesh);
  }
  EXPECT_EQ(model.find_child("forearm_r")->parent(), model.find_child("arm_r"));
}

namespace {

// The colour of the board's uppermost surface straight above (x, z).
std::optional<glm::vec4> top_colour(const platform::mesh_data& m, float x, float z) {
  std::optional<glm::vec4> best;
  float best_y = -1e9f;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const auto& a = m.vertices[m.indices[i]];
    const auto& b = m.vertices[m.indices[i + 1]];
    const auto& c = m.vertices[m.indices[i + 2]];
    if (a.normal.y < 0.99f) continue;
    const glm::vec2 p(x, z), pa(a.position.x, a.position.z), pb(b.position.x, b.position.z),
        pc(c.position.x, c.position.z);
    auto side = [](glm::vec2 u, glm::vec2 v, glm::vec2 w) {
      return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
    };
    const float d1 = side(pa, pb, p), d2 = side(pb, pc, p), d3 = side(pc, pa, p);
    const bool inside = (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
    if (inside && a.position.y > best_y) {
      best_y = a.position.y;
      best = a.color;
    }
  }
  return best;
}

void expect_colour(const platform::mesh_data& m, glm::vec2 at, glm::vec4 want,
                   const std::string& what) {
  const std::optional<glm::vec4> got = top_colour(m, at.x, at.y);
  ASSERT_TRUE(got) << what;
  EXPECT_LT(glm::length(*got - want), 0.01f) << what << " at (" << at.x << ", " << at.y << "): got "
                                             << got->r << " " << got->g << " " << got->b;
}

}  // namespace

TEST(Art3dMeshes, FinishingMergesOnlyAlikeCornersAndKeepsEveryTriangle) {
  // Shapes with flat faces of many triangles, round ones, and a mesh already indexed.
  platform::mesh_data m;
  art::add_box(m, art::placement({1, 0, 0}, {0, 30, 0}), {2, 1, 3}, {1, 0, 0, 1});
  art::add_rounded_box(m, glm::mat4(1.0f), {2, 2, 2}, 0.4f, 3, {0, 1, 0, 1});
  art::add_sphere(m, art::placement({0, 3, 0}), {1, 1, 1}, 12, {0, 0, 1, 1});
  art::add_disc(m, glm::mat4(1.0f), 2.0f, 0.5f, 16, {1, 1, 0, 1});
  const platform::mesh_data before = m;
  art::finish_mesh(m);

  // Every triangle keeps its three corners, byte for byte: position, normal (the flat
  // shading), colour and texture point.
  ASSERT_EQ(m.indices.size(), before.indices.size());
  for (std::size_t i = 0; i < m.indices.size(); ++i) {
    const platform::mesh_vertex& now = m.vertices.at(m.indices[i]);
    const platform::mesh_vertex& was = before.vertices.at(before.indices[i]);
    ASSERT_EQ(std::memcmp(&now, &was, sizeof now), 0) << "corner " << i;
  }
  EXPECT_LT(m.vertices.size(), before.vertices.size());
  EXPECT_EQ(m.vertices.capacity(), m.vertices.size());
  platform::mesh_data bounds = before;
  art::update_bounds(bounds);
  EXPECT_EQ(m.bounds_min, bounds.bounds_min);
  EXPECT_EQ(m.bounds_max, bounds.bounds_max);
}

// The renderer lets the arrays of these shared meshes go once they are on the card, and takes
// them back to upload them again (a world renderer made anew on a new GL context): what comes
// back must be what was made, byte for byte, or the world would look different afterwards.
TEST(Art3dMeshes, ArraysLetGoAfterUploadComeBackAsTheyWereMade) {
  std::vector<std::shared_ptr<const platform::mesh_data>> shared{art::board_top_mesh()};
  for (const std::string& name : art::model_names()) {
    const art::model_desc& model = art::find_model(name);
    for (const art::part_desc& p : model.parts)
      for (bool glow : {false, true})
        if (auto mesh = art::part_mesh(model, p, 2, glow))
          for (const auto& m : {mesh, mesh->shadow_proxy, mesh->coarse_copy})
            if (m) shared.push_back(m);
  }
  for (const auto& m : shared) {
    const std::vector<platform::mesh_vertex> vertices = m->vertices;
    const std::vector<std::uint32_t> indices = m->indices;
    ASSERT_TRUE(m->let_arrays_go());
    EXPECT_TRUE(m->vertices.empty() && m->indices.empty());
    EXPECT_EQ(m->index_count(), indices.size());
    m->take_arrays_back();
    ASSERT_EQ(m->vertices.size(), vertices.size());
    EXPECT_EQ(std::memcmp(m->vertices.data(), vertices.data(),
                          vertices.size() * sizeof(platform::mesh_vertex)),
              0);
    EXPECT_EQ(m->indices, indices);
  }
  // A mesh its maker cannot make again keeps its arrays.
  platform::mesh_data own;
  art::add_box(own, glm::mat4(1.0f), {1, 1, 1}, {1, 0, 0, 1});
  EXPECT_FALSE(own.let_arrays_go());
  EXPECT_EQ(own.index_count(), 36u);
  EXPECT_EQ(own.indices.size(), 36u);
}

TEST(Art3dBoard, SquaresSitOnTheLayoutTable) {
  const platform::mesh_data& m = *art::board_top_mesh();
  const glm::vec4 white = *art::palette_colour("white");
  const glm::vec4 grout = *art::palette_colour("grey");
  for (int cube = 1; cube <= 72; ++cube) {
    const glm::vec3 p = layout::cube_position(cube);
    glm::vec4 want = white;
    if (cube >= 53) want = art::seat_colour((cube - 53) / 5);
    if (cube <= 52 && (cube - 1) % 13 == 0) want = art::seat_colour((cube - 1) / 13);
    // Beside the square's centre (a star or an arrow may lie on it), then its four edges.
    const std::string name = "cube " + std::to_string(cube);
    expect_colour(m, {p.x + 1.3f, p.z + 1.3f}, want, name);
    for (glm::vec2 edge : {glm::vec2(1.5f, 0.7f), glm::vec2(-1.5f, 0.7f), glm::vec2(0.7f, 1.5f),
                           glm::vec2(0.7f, -1.5f)})
      expect_colour(m, glm::vec2(p.x, p.z) + edge, grout, name + " edge");
  }
  // The safe squares carry a star; the home cubes lie in their seat's triangle.
  for (int cube : layout::safe_cubes) {
    const glm::vec3 p = layout::cube_position(cube);
    const glm::vec4 want = (cube - 1) % 13 == 0 ? white : *art::palette_colour("grey_dark");
    expect_colour(m, {p.x, p.z}, want, "star on cube " + std::to_string(cube));
  }
  for (int seat = 0; seat < 4; ++seat) {
    const glm::vec3 p = layout::cube_position(73 + seat);
    expect_colour(m, {p.x, p.z}, art::seat_colour(seat), "home of seat " + std::to_string(seat));
  }
}

TEST(Art3dBoard, YardsAreInTheSeatColoursWithSpotsOnTheTable) {
  const platform::mesh_data& m = *art::board_top_mesh();
  const std::array<glm::vec2, 4> corner{{{-21, -21}, {-21, 21}, {21, 21}, {21, -21}}};
  for (int seat = 0; seat < 4; ++seat) {
    expect_colour(m, corner[static_cast<std::size_t>(seat)], art::seat_colour(seat),
                  "yard of seat " + std::to_string(seat));
    for (int k = 0; k < 4; ++k) {
      const layout::yard_spot& s = layout::yard_spots[static_cast<std::size_t>(4 * seat + k)];
      expect_colour(m, {s.x, s.z}, art::seat_colour_light(seat), "spot");
      expect_colour(m, {s.x + art::yard_spot_radius - 0.1f, s.z}, art::seat_colour_dark(seat),
                    "spot rim");
      expect_colour(m, {s.x + art::yard_spot_radius + 0.1f, s.z}, *art::palette_colour("white"),
                    "around a spot");
    }
  }
  EXPECT_LT(m.indices.size() / 3, 5000u);
  EXPECT_NEAR(m.bounds_max.y, 2 * art::decal_height, 1e-4f);
  EXPECT_NEAR(m.bounds_max.x, layout::board_half_extent, 1e-4f);
}

TEST(Art3dDie, EachValueTurnsTheFaceWithThatManyPipsUp) {
  // Count the pips on each face of the model, then turn each value's face to the top.
  const art::part_desc* body = art::find_model("die").find("die_body");
  ASSERT_NE(body, nullptr);
  std::map<std::tuple<int, int, int>, int> pips;
  for (const art::shape_desc& s : body->shapes)
    if (s.kind == art::shape_kind::cylinder) {
      const glm::vec3 o = glm::round(s.offset);
      const glm::vec3 n = glm::vec3(std::abs(o.x) == 1 && s.rotation.z != 0 ? o.x : 0,
                                    std::abs(o.y) == 1 && s.rotation == glm::vec3(0) ? o.y : 0,
                                    std::abs(o.z) == 1 && s.rotation.x != 0 ? o.z : 0);
      ++pips[{int(n.x), int(n.y), int(n.z)}];
    }
  ASSERT_EQ(pips.size(), 6u);
  for (const auto& [face, count] : pips) {
    const glm::vec3 n(std::get<0>(face), std::get<1>(face), std::get<2>(face));
    const glm::vec3 up =
        glm::vec3(art::placement(glm::vec3(0), art::die_rotation_for(count)) * glm::vec4(n, 0));
    EXPECT_NEAR(up.y, 1.0f, 1e-4f) << count;
    const glm::vec3 opposite(-n);
    EXPECT_EQ(pips.at({int(opposite.x), int(opposite.y), int(opposite.z)}), 7 - count);
  }
}

TEST(Art3dDie, RollEndsUprightAndSettleRestoresTheBody) {
  ludo_test::test_engine te;
  platform::scene s(te.eng, "art");
  platform::object& die = s.create("die");
  art::make_die(s, die, 2);
  platform::object* body = die.find_child("die_body");
  ASSERT_NE(body, nullptr);
  const auto c = art::die_controller();
  EXPECT_EQ(c->entry, "roll");
  const platform::animation_clip& roll = clip_of(*c, "roll");
  ASSERT_EQ(roll.tracks.size(), 1u);
  const glm::mat4 end =
      local(roll.tracks[0].keys.back().position, roll.tracks[0].keys.back().rotation, glm::vec3(1));
  const glm::mat4 rest = local(body->local_position, body->local_rotation, glm::vec3(1));
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 3; ++row) EXPECT_NEAR(end[col][row], rest[col][row], 1e-4f);
  body->local_position = {0.3f, 1.7f, 0};
  body->local_rotation = {40, 10, 5};
  art::settle_die(die);
  EXPECT_EQ(body->local_position, glm::vec3(0, 1, 0));
  EXPECT_EQ(body->local_rotation, glm::vec3(0));
  const auto& mesh = *body->get<platform::mesh_display>()->mesh;
  EXPECT_NEAR(mesh.bounds_min.y, -1.0f - 0.02f, 1e-3f);
}

TEST(Art3dProps, MarkerStartsHiddenAndGlowsInTheSeatColour) {
  ludo_test::test_engine te;
  platform::scene s(te.eng, "art");
  for (int seat = 0; seat < 4; ++seat) {
    platform::object& o = s.create("marker");
    art::make_marker(s, o, seat);
    const auto* d = o.get<platform::mesh_display>();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->enabled);
    EXPECT_GT(d->mat.emission, 0.0f);
    EXPECT_TRUE(std::any_of(d->mesh->vertices.begin(), d->mesh->vertices.end(),
                            [&](auto& v) { return v.color == art::seat_colour(seat); }));
    platform::object& g = s.create("glow");
    art::make_turn_glow(s, g, seat, 4.0f);
    const auto* gd = g.get<platform::mesh_display>();
    ASSERT_NE(gd, nullptr);
    EXPECT_TRUE(gd->mat.transparent);
    EXPECT_NEAR(gd->mesh->bounds_max.x, 4.0f, 0.01f);
  }
}

TEST(Art3dProps, StagePodiumTopIsAtTheRootAndTheBackdropBehind) {
  const art::model_desc& stage = art::find_model("stage");
  const box3 podium = posed_bounds(stage, pose(stage, nullptr, 0), 0);
  EXPECT_GT(podium.hi.z, 7.5f);
  const art::part_desc* top = stage.find("podium");
  ASSERT_NE(top, nullptr);
  const auto mesh = art::part_mesh(stage, *top, 0, false);
  EXPECT_NEAR(mesh->bounds_max.y, 0.0f, 1e-4f);
  EXPECT_GT(mesh->bounds_max.x, 1.0f);
}

// The board, its frame and table, and the stage's floor and backdrop are drawn after what
// stands on or before them, so that the depth test spares their shading there; the art says
// so through the sort key, and only for those.
TEST(Art3dProps, TheWideSurfacesAloneAreDrawnAfterWhatStandsOnThem) {
  ludo_test::test_engine te;
  platform::scene s(te.eng, "art");
  platform::object& root = s.create("root");
  art::make_board(s, s.create("board", &root));
  art::make_winner_stage(s, s.create("stage", &root));
  art::make_die(s, s.create("die", &root), 1);
  art::make_character(s, s.create("hero", &root), art::character_kind::arthur);
  const std::set<std::string> ground = {"board_top", "board_frame", "board_table", "floor",
                                        "backdrop"};
  std::set<std::string> seen;
  const std::function<void(const platform::object&)> walk = [&](const platform::object& o) {
    if (const auto* d = o.get<platform::mesh_display>()) {
      const bool wide = ground.count(o.name()) > 0;
      EXPECT_EQ(d->mat.sort_key, wide ? platform::ground_sort_key : 0) << o.name();
      if (wide) seen.insert(o.name());
    }
    for (const platform::object* c : o.children()) walk(*c);
  };
  walk(root);
  EXPECT_EQ(seen, ground);
}

TEST(Art3dMeshes, EveryShapeWindsOutwardFromEveryPlacementAlsoAMirroredOne) {
  // Each builder, placed plainly, turned and squashed, and mirrored (a placement with a
  // negative determinant, which turns a winding over unless the builder orients its
  // triangles by their outward side).
  const glm::mat4 turned = art::placement({0.4f, -0.2f, 1.0f}, {25, -40, 70}) *
                           glm::scale(glm::mat4(1.0f), {1.0f, 0.5f, 2.0f});
  const glm::mat4 mirrored =
      art::placement({-1, 0.5f, 0}, {10, 30, 0}) * glm::scale(glm::mat4(1.0f), {-1.0f, 1.0f, 1.0f});
  const glm::vec4 red{1, 0, 0, 1};
  const char* const closed[] = {"box",    "rounded box", "cylinder", "cone",
                                "sphere", "capsule",     "wedge",    "gem"};
  const auto build_closed = [&](std::string_view kind, platform::mesh_data& m,
                                const glm::mat4& at) {
    if (kind == "box") art::add_box(m, at, {1, 2, 0.5f}, red);
    if (kind == "rounded box") art::add_rounded_box(m, at, {1, 2, 0.5f}, 0.2f, 3, red);
    if (kind == "cylinder") art::add_cylinder(m, at, {1, 2, 1}, 0.6f, 8, red);
    if (kind == "cone") art::add_cylinder(m, at, {1, 2, 1}, 0.0f, 5, red);
    if (kind == "sphere") art::add_sphere(m, at, {1, 1.5f, 1}, 10, red);
    if (kind == "capsule") art::add_capsule(m, at, {0.5f, 2, 0.5f}, 8, red);
    if (kind == "wedge") art::add_wedge(m, at, {1, 0.6f, 1.4f}, red);
    if (kind == "gem") art::add_gem(m, at, {0.8f, 1.2f, 0.8f}, red);
  };
  for (const char* kind : closed)
    for (const glm::mat4& at : {glm::mat4(1.0f), turned, mirrored}) {
      platform::mesh_data m;
      build_closed(kind, m, at);
      art::finish_mesh(m);
      const ludo_test::winding_faults f = ludo_test::check_winding(m);
      EXPECT_EQ(f, (ludo_test::winding_faults{.triangles = f.triangles}))
          << kind << ": " << f.describe();
      EXPECT_GT(f.triangles, 0) << kind;
    }
  // The flat ones face the way their placement turns +y (add_polygon: its `outward`).
  const char* const flat[] = {"disc", "ring", "star", "polygon"};
  const auto build_flat = [&](std::string_view kind, platform::mesh_data& m, const glm::mat4& at) {
    if (kind == "disc") art::add_disc(m, at, 1.0f, 0.0f, 12, red);
    if (kind == "ring") art::add_disc(m, at, 1.0f, 0.6f, 12, red);
    if (kind == "star") art::add_star(m, at, 1.0f, 0.4f, red);
    if (kind == "polygon") {
      std::vector<glm::vec3> points;
      for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), glm::vec3(1, 0, 1)})
        points.push_back(glm::vec3(at * glm::vec4(p, 1)));
      art::add_polygon(m, points, red, glm::vec3(at * glm::vec4(0, 1, 0, 0)));
    }
  };
  for (const char* kind : flat)
    for (const glm::mat4& at : {glm::mat4(1.0f), turned, mirrored}) {
      platform::mesh_data m;
      build_flat(kind, m, at);
      art::finish_mesh(m);
      const glm::vec3 up(at * glm::vec4(0, 1, 0, 0));
      const ludo_test::winding_faults f = ludo_test::check_winding(m, up);
      EXPECT_EQ(f.against_normal + f.facing_away + f.inside_out, 0) << kind << ": " << f.describe();
      EXPECT_GT(f.triangles, 0) << kind;
    }
}

TEST(Art3dMeshes, EveryMeshOfTheMatchWindsOutwardSoItsBackFacesCanBeCulled) {
  // Everything the art makes for the match and its winner stage, each mesh with the
  // coarser copies drawn in its place. Only the flat meshes seen from above (the board's
  // top and table, the turn glow) and the sunburst seen from the stage camera (-z) may
  // have open pieces, and those must face that way; nothing is drawn two-sided. A coarse copy
  // is open where it leaves out faces inside other shapes and draws a thin box as its two
  // wide faces; its closed pieces must still wind outward.
  ludo_test::test_engine te;
  platform::scene s(te.eng, "art");
  platform::object& root = s.create("all");
  art::make_board(s, root);
  for (art::character_kind kind : all_kinds) {
    platform::object& c = s.create(art::model_of(kind), &root);
    art::make_character(s, c, kind);
    const int seat = static_cast<int>(kind);
    art::make_die(s, s.create("die" + std::to_string(seat), &root), seat);
    art::make_marker(s, s.create("marker" + std::to_string(seat), &root), seat);
    art::make_turn_glow(s, s.create("glow" + std::to_string(seat), &root), seat, 3.0f);
  }
  art::make_winner_stage(s, s.create("stage", &root));
  art::make_winner_banner(s, s.create("banner", &root));
  art::make_sunburst(s, s.create("sunburst", &root));
  const std::map<std::string, glm::vec3> flat_seen_from = {
      {"board_top", {0, 1, 0}}, {"board_table", {0, 1, 0}}, {"glow0", {0, 1, 0}},
      {"glow1", {0, 1, 0}},     {"glow2", {0, 1, 0}},       {"glow3", {0, 1, 0}},
      {"sunburst", {0, 0, -1}}};
  int meshes = 0;
  for (const platform::mesh_display* d : s.find_all<platform::mesh_display>()) {
    const std::string& name = d->game_object().name();
    const auto flat = flat_seen_from.find(name);
    EXPECT_FALSE(d->mat.two_sided) << name;
    for (const platform::mesh_data* m :
         {d->mesh.get(), d->mesh->coarse_copy.get(), d->mesh->shadow_proxy.get()}) {
      if (!m) continue;
      ++meshes;
      const ludo_test::winding_faults f = ludo_test::check_winding(
          *m, flat == flat_seen_from.end() ? std::nullopt : std::optional(flat->second));
      EXPECT_EQ(f.against_normal + f.inside_out + f.facing_away, 0) << name << ": " << f.describe();
      if (flat == flat_seen_from.end() && m != d->mesh->coarse_copy.get()) {
        EXPECT_EQ(f.open, 0) << name << ": " << f.describe();
      }
    }
  }
  EXPECT_GT(meshes, 100);
}
