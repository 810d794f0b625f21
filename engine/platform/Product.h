#pragma once
#include <string>
#include <string_view>

namespace Kestrune::Engine {

/// The one identity of the running product. Everything that must differ between
/// two games built on the engine is derived from it, so two games never share a
/// file: the per-user data folder (`organisation/name`), the packaged settings
/// folder under Resources/ (`name/...`), the window title and the HTTP user agent.
/// Set it once, first thing in `main`, through Application::SetProduct. Until then
/// it is the engine's own game, "Kestrune" 0.1.0 by the organisation "Kestrune".
/// Environment state (HostContext): every host made in an environment shares it.
class Product {
public:
    /// Sets the identity; an empty `organisation` means the name itself. A name or
    /// organisation that cannot be a folder name (empty, ".", "..", a slash, a
    /// backslash, a control character) is refused with an error line and the old
    /// identity is kept. Returns whether it was taken.
    static bool Set(std::string name, std::string version, std::string organisation = {});

    static std::string Name();
    static std::string Version();
    /// The organisation given, or the name when none was.
    static std::string Organisation();

    /// A packaged settings resource of this product: "<name>/<file>".
    static std::string Resource(std::string_view file);
    /// "<name>/<version>".
    static std::string UserAgent();
    /// A change counter of the environment's identity: a cache of something derived
    /// from the identity compares it.
    static unsigned Generation();

    /// True when `part` may be one folder name of a path (see Set).
    static bool IsFolderName(std::string_view part);
};

} // namespace Kestrune::Engine
