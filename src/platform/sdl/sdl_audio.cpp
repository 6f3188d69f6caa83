#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace platform {

namespace {

constexpr int channels = 16;

#if defined(__linux__)
extern "C" void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own lines on stderr for every step of a failed device search (eight of
// them on a machine without a sound card), before SDL hands the game the reason, which the
// game reports in one line. ALSA is loaded here first, with those lines turned off; SDL's own
// load of it later gets the same library, with the same quiet handler. Where there is no ALSA
// at all nothing changes.
void quiet_alsa_errors() {
  using error_handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using set_handler_fn = int (*)(error_handler);
  static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  if (auto set = reinterpret_cast<set_handler_fn>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(ignore_alsa_error);
}
#else
void quiet_alsa_errors() {}
#endif

bool open_device() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

}  // namespace

sdl_audio::sdl_audio(std::filesystem::path asset_dir, log_fn log)
    : m_dir(std::move(asset_dir)), m_log(std::move(log)) {
  quiet_alsa_errors();
  m_open = open_device();
  if (!m_open) {
    // A machine without a sound card still runs the game: the dummy driver takes the
    // sound and plays it nowhere.
    const std::string why = Mix_GetError();
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    m_open = open_device();
    m_log(m_open ? "No sound device (" + why + "); playing without sound."
                 : "No sound device (" + why + "), and no silent one either; sounds are off.");
  }
  if (m_open) Mix_AllocateChannels(channels);
}

sdl_audio::~sdl_audio() {
  if (!m_open) return;
  Mix_HaltChannel(-1);
  for (auto& [name, chunk] : m_clips)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int sdl_audio::play(std::string_view clip) {
  if (!m_open) return -1;
  auto it = m_clips.find(clip);
  if (it == m_clips.end()) {
    const auto file = m_dir / (std::string(clip) + ".wav");
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk)
      m_log("Sound '" + std::string(clip) + "' couldn't be loaded from " + file.string() + ": " +
            Mix_GetError());
    it = m_clips.emplace(std::string(clip), chunk).first;
  }
  if (!it->second) return -1;
  return Mix_PlayChannel(-1, it->second, 0);
}

void sdl_audio::stop(int channel) {
  if (m_open && channel >= 0) Mix_HaltChannel(channel);
}

void sdl_audio::set_muted(bool muted) {
  if (m_open) Mix_Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
}

}  // namespace platform
