#pragma once
#include "engine/core/Component.h"

namespace Kestrune::Core {

/// Marks a menu object in a scene; it carries no data and does nothing.
class Menu : public Engine::Behaviour {};

} // namespace Kestrune::Core
