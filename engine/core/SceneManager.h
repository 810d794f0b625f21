#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Kestrune::Engine {

/// Scenes by build index. A scene is a builder that makes its objects; loading one
/// happens at the end of the frame: every object not kept alive is destroyed, then
/// the new scene is built. The registry belongs to the environment of the current
/// context (see HostContext), the pending and active scene to the running host.
class SceneManager {
public:
    using Builder = std::function<void()>;
    static void Register(int buildIndex, std::string name, Builder builder);
    static void ClearRegistry();
    static bool IsRegistered(int buildIndex);
    /// Asks for a load at the end of this frame. An unknown index logs an error and
    /// changes nothing.
    static void LoadScene(int buildIndex);
    static int activeSceneBuildIndex();
    static std::string activeSceneName();

    // The host's side.
    static std::optional<int> TakePendingLoad();
    static const Builder* BuilderOf(int buildIndex);
    static void SetActive(int buildIndex);
    static void Reset();
};

} // namespace Kestrune::Engine
