#pragma once
#include <string_view>

namespace Kestrune::Engine {

/// Reports a broken engine invariant: an assert line in the log (with the place and
/// a stack trace), then the process stops. Debug builds only, through KESTRUNE_ASSERT.
[[noreturn]] void AssertionFailed(std::string_view condition, std::string_view why, const char* file, int line);

} // namespace Kestrune::Engine

/// Checks one of the engine's own invariants in debug builds (a release build
/// does not evaluate `condition`). Failing means a bug in the engine, never bad
/// input: input errors are logged and answered with a neutral value instead.
#ifdef NDEBUG
#define KESTRUNE_ASSERT(condition, why) ((void)0)
#else
#define KESTRUNE_ASSERT(condition, why)                                                                                \
    ((condition) ? (void)0 : ::Kestrune::Engine::AssertionFailed(#condition, why, __FILE__, __LINE__))
#endif
