// JavaScript the module links: functions of emscripten's own library that SDL's sound calls
// by name at run time, which the linker cannot see and would otherwise leave out.
mergeInto(LibraryManager.library, {
  ludo_keep_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  ludo_keep_audio_helpers: function () {},
});
