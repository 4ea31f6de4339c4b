// Parts of emscripten's own JavaScript library that SDL's sound in the browser calls, brought
// into the program (nothing of ours refers to them).
mergeInto(LibraryManager.library, {
  tiltway_sdl_audio_needs__deps: ['$autoResumeAudioContext', '$dynCall'],
  tiltway_sdl_audio_needs: function () {},
});
