// Runtime functions that SDL's inline JavaScript calls (sound resumed on the first touch, its audio
// callback); the linker cannot see those calls, so this entry brings them in.
mergeInto(LibraryManager.library, {
  ss_web_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  ss_web_runtime: function () {},
});
