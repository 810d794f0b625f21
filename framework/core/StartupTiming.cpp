#include "framework/core/StartupTiming.h"

#include "engine/core/SceneManager.h"
#include "engine/loop/Time.h"

#include <cstdio>

namespace Kestrune::Core {

void StartupTiming::AfterFrame() {
    using Clock = std::chrono::steady_clock;
    if (!_askedAt || _reported) return;
    const long long frame = Engine::Time::frameCount() - 1; // the frame that just ran
    if (frame == _askedFrame) {
        _builtAt = Clock::now(); // the rest of that frame and the scene's build
        return;
    }
    if (Engine::SceneManager::activeSceneBuildIndex() != _timedScene) return;
    _reported = true;
    const auto now = Clock::now();
    auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::fprintf(stderr,
                 "startup-timing: game scene first frame %.3f ms after the loader switched "
                 "(switch frame and scene build %.3f ms, first game frame %.3f ms)\n",
                 ms(*_askedAt, now), ms(*_askedAt, _builtAt), ms(_builtAt, now));
}

void StartupTiming::Look() {
    if (_askedAt) return;
    // The scene manager has no way to peek, so take the request and put it back.
    std::optional<int> pending = Engine::SceneManager::TakePendingLoad();
    if (!pending) return;
    Engine::SceneManager::LoadScene(*pending);
    if (*pending != _timedScene) return;
    _askedAt = std::chrono::steady_clock::now();
    _askedFrame = Engine::Time::frameCount();
}

} // namespace Kestrune::Core
