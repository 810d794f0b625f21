#include "framework/core/GameSetup.h"

namespace Kestrune::Core {

// Out of line, so that GameState's vtable and type information (AppState::game<T>()
// checks its cast with them) are emitted once, in the framework, rather than in
// every source that includes this header.
GameState::~GameState() = default;

} // namespace Kestrune::Core
