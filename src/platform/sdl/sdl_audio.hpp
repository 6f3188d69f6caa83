#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace platform {

// Sound through the mixer: clips are WAVs by name from the assets folder, loaded once. With
// no sound device the game goes on silently.
class sdl_audio {
 public:
  using log_fn = std::function<void(const std::string&)>;
  sdl_audio(std::filesystem::path asset_dir, log_fn log);
  sdl_audio(const sdl_audio&) = delete;
  sdl_audio& operator=(const sdl_audio&) = delete;
  ~sdl_audio();

  bool open() const { return m_open; }
  // Plays a clip once on a free channel; returns the channel, or -1.
  int play(std::string_view clip);
  void stop(int channel);
  // Every channel at volume 0 (those playing too), or back at full volume.
  void set_muted(bool muted);

 private:
  std::filesystem::path m_dir;
  log_fn m_log;
  bool m_open = false;
  std::map<std::string, Mix_Chunk*, std::less<>> m_clips;
};

}  // namespace platform
