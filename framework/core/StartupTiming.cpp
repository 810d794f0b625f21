#include "framework/core/StartupTiming.h"

#include "engine/core/SceneManager.h"
#include "engine/loop/Time.h"
#include "engine/platform/RealClock.h"

#include <cstdio>

namespace Kestrune::Core {

void StartupTiming::AfterFrame() {
    if (!_askedAt || _reported) return;
    const long long frame = Engine::Time::frameCount() - 1; // the frame that just ran
    if (frame == _askedFrame) {
        _builtAt = Engine::RealClock::Seconds(); // the rest of that frame and the scene's build
        return;
    }
    if (Engine::SceneManager::activeSceneBuildIndex() != _timedScene) return;
    _reported = true;
    const auto now = Engine::RealClock::Seconds();
    auto ms = [](double a, double b) { return (b - a) * 1000.0; };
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
    _askedAt = Engine::RealClock::Seconds();
    _askedFrame = Engine::Time::frameCount();
}

} // namespace Kestrune::Core
