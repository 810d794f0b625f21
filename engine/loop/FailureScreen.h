#pragma once
#include <string>

namespace Kestrune::Engine {

/// Builds, in the current scene, a plain screen that says a scene could not be
/// built and why (`reason`), in place of a half-made scene that must not run.
void BuildFailureScreen(const std::string& reason);

} // namespace Kestrune::Engine
