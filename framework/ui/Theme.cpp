#include "framework/ui/Theme.h"

#include "engine/platform/HostContext.h"

namespace Kestrune::UiKit {

namespace {
// Per environment, like the fonts and the generated sprites the theme names.
struct ThemeSlot {
    Theme theme;
};
constinit Engine::ContextLocal<ThemeSlot, Engine::ContextScope::Environment> gTheme;
} // namespace

const Theme& Theme::Current() { return gTheme.Get().theme; }

void Theme::Set(Theme theme) { gTheme.Get().theme = std::move(theme); }

} // namespace Kestrune::UiKit
