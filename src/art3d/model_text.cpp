/*
 * Turns the text of model and clip files into lists of parts, shapes and key frames, one line at a
 * time. Both parsers split a line into words, hand them to a reader that keeps the line's first
 * fault, and store what the line says only if it had none. State carries over from line to line
 * (the open part, or the current clip and track), so the order of lines matters. Faults go to the
 * caller's parse_errors and reading goes on with the next line.
 */
#include "art3d/model_text.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>

#include "art3d/palette.hpp"

namespace ludo::art3d {

namespace {

// The words are views into `line`, so the text must outlive them. A '#' cuts the line even inside
// a word: "box#1 red" gives just "box". '\r' counts as space, so a line ending in "\r\n" reads
// like any other. No word returned is empty, which line_reader relies on.
std::vector<std::string_view> split_words(std::string_view line) {
  if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Calls `fn(number, line, words)` for each line of `text` that holds words once its comment
// is cut, numbering lines from 1; returns how many lines the text has.
template <class F>
int for_each_line(std::string_view text, F&& fn) {
  int number = 0;
  while (!text.empty()) {
    // On a last line without a newline `eol` is npos: substr then takes all that is left, and
    // `text` is emptied to end the loop. A closing newline starts no further line, so "a\nb\n"
    // counts as two.
    const auto eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    // Counted before the test for words, so blank and comment lines keep the numbers in step with
    // the file.
    ++number;
    std::vector<std::string_view> words = split_words(line);
    if (!words.empty()) fn(number, line, std::move(words));
  }
  return number;
}

// The number in `word`, or nothing unless the whole word is one: "1.5x" is refused, not read as
// 1.5. The copy is there because strtof needs a terminated string, which a view into the text is
// not.
std::optional<float> to_number(std::string_view word) {
  const std::string s(word);
  char* end = nullptr;
  // strtof sets errno when a value is out of range but does not clear it otherwise, so a stale
  // ERANGE would make a good number fail.
  errno = 0;
  const float v = std::strtof(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || errno == ERANGE) return std::nullopt;
  return v;
}

// Reads one line's words left to right and collects what is wrong with them.
class line_reader {
 public:
  line_reader(std::string_view file, int line, std::vector<std::string_view> words,
              parse_errors& errors)
      : m_file(file), m_line(line), m_words(std::move(words)), m_errors(errors) {}

  bool done() const { return m_next >= m_words.size(); }
  // Empty at the end of the line, so callers can compare it with a keyword without testing done()
  // first.
  std::string_view peek() const { return done() ? std::string_view() : m_words[m_next]; }
  // Takes the next word. At the end of the line it records a fault and returns an empty word,
  // which cannot be mistaken for a real one. Callers may read on after a fault and test failed()
  // once, before they store anything.
  std::string_view word(std::string_view what) {
    if (done()) {
      fail("expected " + std::string(what) + " at the end of the line");
      return {};
    }
    return m_words[m_next++];
  }
  // Gives 0 on a fault, which is also a valid value, so only failed() tells the two apart. An
  // empty word has already been reported by word().
  float number(std::string_view what) {
    const std::string_view w = word(what);
    if (w.empty()) return 0.0f;
    const std::optional<float> v = to_number(w);
    if (!v) fail("expected " + std::string(what) + ", found '" + std::string(w) + "'");
    return v.value_or(0.0f);
  }
  glm::vec3 vector(std::string_view what) {
    glm::vec3 v;
    for (int i = 0; i < 3; ++i) v[i] = number(std::string(what) + " (3 numbers)");
    return v;
  }
  void fail(const std::string& message) {
    // One message a line: the first fault is the one to fix, the rest follow from it.
    if (m_failed) return;
    m_failed = true;
    m_errors.messages.push_back(std::string(m_file) + ":" + std::to_string(m_line) + ": " +
                                message);
  }
  bool failed() const { return m_failed; }
  int line() const { return m_line; }

 private:
  // The file name and words are views and the errors a reference: a reader must not outlive what
  // it was made from.
  std::string_view m_file;
  int m_line;
  std::vector<std::string_view> m_words;
  std::size_t m_next = 0;
  parse_errors& m_errors;
  bool m_failed = false;
};

struct shape_name {
  std::string_view word;
  shape_kind kind;
  int default_segments;
};
// A rounded box's edges take one facet per face by default: the round then shows as two
// facets between faces, which at the size a character is seen reads the same as more, at a
// third of the triangles.
constexpr std::array<shape_name, 8> shape_names{{
    {"box", shape_kind::box, 1},
    {"rbox", shape_kind::rounded_box, 1},
    {"cylinder", shape_kind::cylinder, 8},
    {"cone", shape_kind::cone, 8},
    {"sphere", shape_kind::sphere, 8},
    {"capsule", shape_kind::capsule, 8},
    {"wedge", shape_kind::wedge, 1},
    {"gem", shape_kind::gem, 1},
}};

// Names accepted beside the palette's. They are stored as written, since their actual colour
// depends on a seat that is not known while parsing.
bool is_seat_tone(std::string_view name) {
  return name == "seat" || name == "seat_dark" || name == "seat_light";
}

// Builds one model. A part stays in m_open while its shapes are read and moves to m_model when the
// next part line or the end of the text closes it. run() moves the model out, so a parser serves
// for one text.
class model_parser {
 public:
  model_parser(std::string_view file, parse_errors& errors) : m_file(file), m_errors(errors) {}

  model_desc run(std::string_view text) {
    // The model is named after the file, without directories and from the first dot on:
    // "models/hero.model" gives "hero".
    std::string_view name = m_file;
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos)
      name = name.substr(slash + 1);
    m_model.name = std::string(name.substr(0, name.find('.')));
    for_each_line(text, [&](int number, std::string_view, std::vector<std::string_view> words) {
      line_reader r(m_file, number, std::move(words), m_errors);
      read_line(r);
    });
    // No part line follows the last part, so without this it would be lost.
    close_part();
    return std::move(m_model);
  }

 private:
  void read_line(line_reader& r) {
    const std::string_view head = r.word("a keyword");
    if (head == "color" || head == "colour") return read_alias(r);
    if (head == "part") return read_part(r);
    for (const shape_name& s : shape_names)
      if (head == s.word) return read_shape(r, s);
    r.fail("unknown keyword '" + std::string(head) +
           "' (expected color, part or a shape: box, rbox, cylinder, cone, sphere, capsule, "
           "wedge, gem)");
  }

  // Reads NAME or NAME*FACTOR. Returns nothing exactly when it has recorded a fault.
  std::optional<colour_ref> colour(line_reader& r) {
    const std::string_view w = r.word("a colour");
    if (w.empty()) return std::nullopt;
    colour_ref c;
    std::string_view name = w;
    if (const auto star = w.find('*'); star != std::string_view::npos) {
      name = w.substr(0, star);
      const std::optional<float> f = to_number(w.substr(star + 1));
      if (!f || *f < 0.0f) {
        r.fail("bad colour factor in '" + std::string(w) + "' (expected name*number)");
        return std::nullopt;
      }
      c.factor = *f;
    }
    // Aliases are looked up first, so one may take over a palette name. The factors multiply: with
    // "color dim grey*0.5", the word "dim*0.5" becomes grey with factor 0.25.
    if (const auto alias = m_aliases.find(std::string(name)); alias != m_aliases.end()) {
      c.name = alias->second.name;
      c.factor *= alias->second.factor;
      return c;
    }
    if (!palette_colour(name) && !is_seat_tone(name)) {
      r.fail("unknown colour '" + std::string(name) +
             "' (expected a palette name from assets/README.md, seat, seat_dark, seat_light or "
             "a name given by color)");
      return std::nullopt;
    }
    c.name = std::string(name);
    return c;
  }

  // The colour is resolved before it is stored, so an alias holds a palette name or seat tone, not
  // another alias. Giving a name again replaces it for the lines below; shapes already read keep
  // their colour.
  void read_alias(line_reader& r) {
    const std::string name(r.word("the colour's new name"));
    const std::optional<colour_ref> c = colour(r);
    if (!r.done()) r.fail("unexpected '" + std::string(r.peek()) + "' after the colour");
    if (r.failed() || !c) return;
    m_aliases[name] = *c;
  }

  void read_part(line_reader& r) {
    // Done before anything can fail: after a bad part line no part is open, so the shapes under it
    // are reported instead of landing in the part above. It also puts the previous part where
    // has_part and the parent check find it.
    close_part();
    part_desc p;
    p.line = r.line();
    p.name = std::string(r.word("the part's name"));
    const std::string_view parent = r.word("the parent's name (- for the model's root)");
    p.parent = parent == "-" ? std::string() : std::string(parent);
    p.pivot = r.vector("the pivot");
    std::string mirror;
    // Options come in any order, and a repeated one overrides the earlier. The sort key is read as
    // a float and cut to a whole number, so 2.9 becomes 2.
    while (!r.done() && !r.failed()) {
      const std::string_view option = r.word("an option");
      if (option == "rot")
        p.rotation = r.vector("the rotation");
      else if (option == "mirror")
        mirror = std::string(r.word("the mirrored part's name"));
      else if (option == "sort")
        p.sort_key = static_cast<int>(r.number("the sort key"));
      else
        r.fail("unknown part option '" + std::string(option) + "' (expected rot, mirror or sort)");
    }
    if (r.failed()) return;
    // Both names must be new and differ from each other, because parents and tracks find a part by
    // name alone.
    if (has_part(p.name) || (!mirror.empty() && has_part(mirror)) || p.name == mirror) {
      r.fail("part '" + (has_part(p.name) ? p.name : mirror) + "' is declared twice");
      return;
    }
    // This keeps parents ahead of their children in the model's list. A mirrored part counts as
    // declared too, so it can be named as a parent.
    if (!p.parent.empty() && !has_part(p.parent)) {
      r.fail("part '" + p.name + "': its parent '" + p.parent + "' is not declared above it");
      return;
    }
    m_open = std::move(p);
    m_open_mirror = mirror;
  }

  void read_shape(line_reader& r, const shape_name& kind) {
    shape_desc s;
    s.line = r.line();
    s.kind = kind.kind;
    s.segments = kind.default_segments;
    // Set before the options are read, so an explicit "taper" still wins over the cone's point.
    if (kind.kind == shape_kind::cone) s.taper = 0.0f;
    const std::optional<colour_ref> c = colour(r);
    if (c) s.colour = *c;
    s.size = r.vector("the size");
    bool bevel_given = false;
    while (!r.done() && !r.failed()) {
      const std::string_view option = r.word("an option");
      if (option == "at") {
        s.offset = r.vector("the offset");
      } else if (option == "rot") {
        s.rotation = r.vector("the rotation");
      } else if (option == "bevel") {
        s.bevel = r.number("the bevel radius");
        bevel_given = true;
      } else if (option == "taper") {
        s.taper = r.number("the taper");
      } else if (option == "seg") {
        const float n = r.number("the segment count");
        if (n < 1.0f || n > 64.0f) r.fail("segment count must lie between 1 and 64");
        s.segments = static_cast<int>(n);
      } else if (option == "glow") {
        s.glow = true;
      } else {
        r.fail("unknown shape option '" + std::string(option) +
               "' (expected at, rot, bevel, taper, seg or glow)");
      }
    }
    // A line's own faults are reported ahead of a missing part, since only the first message is
    // kept.
    if (r.failed()) return;
    if (s.size.x <= 0.0f || s.size.y <= 0.0f || s.size.z <= 0.0f) {
      r.fail("a shape's size must be positive in x, y and z");
      return;
    }
    if (!m_open) {
      r.fail("a shape before any part (start with: part NAME PARENT X Y Z)");
      return;
    }
    // An unstated bevel is a fifth of the shortest side: size 1 0.5 2 gives 0.1. The flag, rather
    // than a test for 0, lets "bevel 0" stand as written.
    if (kind.kind == shape_kind::rounded_box && !bevel_given)
      s.bevel = std::min({s.size.x, s.size.y, s.size.z}) * 0.2f;
    m_open->shapes.push_back(s);
  }

  bool has_part(const std::string& name) const {
    if (m_open && m_open->name == name) return true;
    return std::any_of(m_model.parts.begin(), m_model.parts.end(),
                       [&](const part_desc& p) { return p.name == name; });
  }

  // Ends the part being read; its mirror image (x turned over) follows it.
  void close_part() {
    if (!m_open) return;
    part_desc p = std::move(*m_open);
    // Moving from an optional leaves it engaged, so it has to be reset for m_open to read as
    // empty.
    m_open.reset();
    if (!m_open_mirror.empty()) {
      // The copy takes over the shapes, colours, sort key and line; only what changes under a flip
      // of x is altered below.
      part_desc m = p;
      m.name = m_open_mirror;
      // If the parent has a mirror image, the copy hangs from that: with arm_l mirrored as arm_r,
      // a hand_l under arm_l gets its twin under arm_r. Otherwise both share the one parent.
      if (const auto it = m_mirrors.find(p.parent); it != m_mirrors.end()) m.parent = it->second;
      // Flipping x reverses turns about y and z but not about x, so rot 10 20 30 becomes 10 -20
      // -30. The shapes' offsets and rotations, being in the part's own space, flip the same way.
      m.pivot.x = -m.pivot.x;
      m.rotation.y = -m.rotation.y;
      m.rotation.z = -m.rotation.z;
      for (shape_desc& s : m.shapes) {
        s.offset.x = -s.offset.x;
        s.rotation.y = -s.rotation.y;
        s.rotation.z = -s.rotation.z;
      }
      // Must come before the moves below, which empty both names.
      m_mirrors[p.name] = m.name;
      m_model.parts.push_back(std::move(p));
      m_model.parts.push_back(std::move(m));
    } else {
      m_model.parts.push_back(std::move(p));
    }
    m_open_mirror.clear();
  }

  std::string_view m_file;
  parse_errors& m_errors;
  model_desc m_model;
  // Empty before the first good part line and after a bad one.
  std::optional<part_desc> m_open;
  std::string m_open_mirror;
  // From a part's name to its mirror image's, for parts already closed.
  std::map<std::string, std::string> m_mirrors;
  std::map<std::string, colour_ref> m_aliases;
};

}  // namespace

// The pointer leads into `parts` and holds only until that vector changes; null when no part has
// the name.
const part_desc* model_desc::find(std::string_view part) const {
  for (const part_desc& p : parts)
    if (p.name == part) return &p;
  return nullptr;
}

model_desc parse_model(std::string_view file, std::string_view text, parse_errors& errors) {
  return model_parser(file, errors).run(text);
}

std::vector<clip_desc> parse_clips(std::string_view file, std::string_view text,
                                   parse_errors& errors) {
  std::vector<clip_desc> clips;
  // Both point into vectors that grow, so each is set anew after a push_back. `track` is set only
  // while `clip` is, and is cleared whenever `clip` changes.
  clip_desc* clip = nullptr;
  track_desc* track = nullptr;
  // Reports a track left without keys, including one whose keys were all refused. The line given
  // is where the track ended: the next clip or track line, or the text's last line.
  auto close_track = [&](int line) {
    if (track && track->keys.empty())
      errors.messages.push_back(std::string(file) + ":" + std::to_string(line) + ": track '" +
                                track->part + "' has no keys");
  };
  const int lines = for_each_line(text, [&](int number, std::string_view line,
                                            std::vector<std::string_view> words) {
    line_reader r(file, number, std::move(words), errors);
    const std::string_view head = r.peek();
    if (head == "clip") {
      r.word("clip");
      clip_desc c;
      c.line = number;
      c.name = std::string(r.word("the clip's name"));
      c.duration = r.number("the clip's length in seconds");
      // The mode may be left out, in which case the clip loops: "clip run 0.8 stride 3.2" is
      // valid.
      if (!r.done() && r.peek() != "stride") {
        const std::string_view mode = r.word("loop or once");
        if (mode == "once")
          c.loop = false;
        else if (mode != "loop")
          r.fail("expected loop or once, found '" + std::string(mode) + "'");
      }
      if (!r.failed() && r.peek() == "stride") {
        r.word("stride");
        c.stride = r.number("the stride in units");
        if (!r.failed() && c.stride <= 0.0f) r.fail("a clip's stride must be positive");
      }
      if (!r.failed() && !r.done()) r.fail("unexpected '" + std::string(r.peek()) + "'");
      if (!r.failed() && c.duration <= 0.0f) r.fail("a clip's length must be positive");
      if (!r.failed() && std::any_of(clips.begin(), clips.end(),
                                     [&](const clip_desc& o) { return o.name == c.name; }))
        r.fail("clip '" + c.name + "' is declared twice");
      // The old track is checked while its pointer still holds, before push_back can move the
      // clips. Clearing both pointers even on a fault keeps the tracks and keys below a bad clip
      // line out of the clip above.
      close_track(number);
      track = nullptr;
      clip = nullptr;
      if (r.failed()) return;
      clips.push_back(std::move(c));
      clip = &clips.back();
    } else if (head == "track") {
      r.word("track");
      const std::string part(r.word("the part's name"));
      if (!r.failed() && !r.done()) r.fail("unexpected '" + std::string(r.peek()) + "'");
      // Has to precede the search for a second track: the fault it records is what keeps that
      // search from following a null `clip`.
      if (!r.failed() && !clip) r.fail("a track outside a clip (start with: clip NAME SECONDS)");
      if (!r.failed() && std::any_of(clip->tracks.begin(), clip->tracks.end(),
                                     [&](const track_desc& t) { return t.part == part; }))
        r.fail("part '" + part + "' has two tracks in clip '" + clip->name + "'");
      close_track(number);
      track = nullptr;
      if (r.failed()) return;
      clip->tracks.push_back({part, {}, number});
      track = &clip->tracks.back();
    } else {
      // Whatever is not "clip" or "track" is read as a key, so a misspelt keyword is reported as a
      // bad time. Options left out keep the rest pose: no offset, no turn, scale 1.
      key_desc k;
      k.line = number;
      k.time = r.number("a key's time (or clip, track)");
      while (!r.done() && !r.failed()) {
        const std::string_view option = r.word("pos, rot or scale");
        if (option == "pos")
          k.offset = r.vector("the position");
        else if (option == "rot")
          k.rotation = r.vector("the rotation");
        else if (option == "scale")
          k.scale = r.vector("the scale");
        else
          r.fail("unknown key option '" + std::string(option) + "' (expected pos, rot or scale)");
      }
      if (r.failed()) return;
      // A track implies a clip, so the branches below may use `clip` once this test has passed.
      // The end of the clip has a small tolerance for rounding: with length 0.5, a key at 0.50005
      // is kept and one at 0.51 is not.
      if (!track) {
        r.fail("a key outside a track (start with: track PART)");
      } else if (k.time < 0.0f || k.time > clip->duration + 1e-4f) {
        // The words were moved into the reader, so the line is split again to quote the time as it
        // was written. It has at least one word, or this function would not have been called.
        r.fail("key time " + std::string(split_words(line)[0]) + " lies outside clip '" +
               clip->name + "' (0 to its length)");
      } else if (!track->keys.empty() && k.time <= track->keys.back().time) {
        // Equal times are refused as well. The comparison is with the last key kept, so a refused
        // key does not affect the next.
        r.fail("key times of a track must increase");
      } else {
        track->keys.push_back(k);
      }
    }
  });
  // The last track has no line after it to close it.
  close_track(lines);
  return clips;
}

// Needs both files parsed, as a clip file does not say which model it is for. It only adds
// messages and leaves the clips as they are; a part missing from the model is reported once for
// each clip that moves it.
void check_clip_parts(std::string_view file, const std::vector<clip_desc>& clips,
                      const model_desc& model, parse_errors& errors) {
  for (const clip_desc& c : clips)
    for (const track_desc& t : c.tracks)
      if (!model.find(t.part))
        errors.messages.push_back(std::string(file) + ":" + std::to_string(t.line) + ": clip '" +
                                  c.name + "' moves part '" + t.part + "', which model '" +
                                  model.name + "' does not have");
}

}  // namespace ludo::art3d
