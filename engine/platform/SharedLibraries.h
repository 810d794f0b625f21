#pragma once
#include <span>

namespace Kestrune::Engine::SharedLibraries {

/// The file names under which this platform's loader finds libcurl, most specific
/// first (the versioned name of the ABI we are built against, then the plain one).
std::span<const char* const> Curl();

} // namespace Kestrune::Engine::SharedLibraries
