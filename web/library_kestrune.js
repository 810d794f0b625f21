// SDL's own page code (its audio, which starts when the page is first touched) calls
// helpers of the runtime that a prebuilt SDL does not ask for; this entry pulls them in.
mergeInto(LibraryManager.library, {
  kestrune_web_runtime_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  kestrune_web_runtime_helpers: function () {},
});
