#include "sdk/Services.h"

#include "engine/platform/HostContext.h"

#include "sdk/analytics/LocalAppAnalytics.h"
#include "sdk/analytics/LocalGameAnalytics.h"
#include "sdk/haptics/LocalHaptics.h"
#include "sdk/review/LocalReview.h"
#include "sdk/social/LocalSocial.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace Kestrune::Sdk {

namespace {

template <typename Base>
void Replace(std::unique_ptr<Base>& slot, std::unique_ptr<Base> service) {
    // The old service is destroyed outside any lock: its last flush may log.
    auto old = std::exchange(slot, std::move(service));
    old.reset();
}

struct Slots {
    ~Slots() {
        // App analytics leaves under its lock (a worker's log line may be reaching
        // for it); each service is destroyed outside any lock, as its last flush may log.
        Replace(haptics, {});
        Replace(review, {});
        Replace(social, {});
        Replace(game, {});
        std::unique_ptr<Sdk::AppAnalytics> old;
        {
            std::lock_guard lock(appMutex);
            old = std::move(app);
        }
    }
    std::mutex appMutex; // only app analytics is reached from other threads
    std::unique_ptr<Sdk::AppAnalytics> app;
    std::unique_ptr<Sdk::GameAnalytics> game;
    std::unique_ptr<Sdk::Social> social;
    std::unique_ptr<Sdk::Review> review;
    std::unique_ptr<Sdk::Haptics> haptics;
};

void FlushAtExit();

// Per environment (see Engine::HostContext): the services write into the data
// folder of the environment that made them. The main thread's environment lives
// for the process, so the log listener may still write a crash line while
// statics go away; its buffers are written by the exit handler. Another
// environment's services are flushed as they are destroyed with it.
constinit Engine::ContextLocal<Slots, Engine::ContextScope::Environment> gSlots;

Slots& State() {
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(FlushAtExit); });
    return gSlots.Get();
}

void FlushAtExit() { Services::Flush(); }

template <typename Base, typename Local>
Base& Get(std::unique_ptr<Base>& slot) {
    if (!slot) slot = std::make_unique<Local>();
    return *slot;
}

} // namespace

Sdk::AppAnalytics& Services::AppAnalytics() {
    auto& s = State();
    std::lock_guard lock(s.appMutex);
    return Get<Sdk::AppAnalytics, LocalAppAnalytics>(s.app);
}

Sdk::GameAnalytics& Services::GameAnalytics() { return Get<Sdk::GameAnalytics, LocalGameAnalytics>(State().game); }
Sdk::Social& Services::Social() { return Get<Sdk::Social, LocalSocial>(State().social); }
Sdk::Review& Services::Review() { return Get<Sdk::Review, LocalReview>(State().review); }
Sdk::Haptics& Services::Haptics() { return Get<Sdk::Haptics, LocalHaptics>(State().haptics); }

void Services::SetAppAnalytics(std::unique_ptr<Sdk::AppAnalytics> service) {
    auto& s = State();
    std::unique_ptr<Sdk::AppAnalytics> old;
    {
        std::lock_guard lock(s.appMutex);
        old = std::exchange(s.app, std::move(service));
    }
    old.reset();
}

void Services::SetGameAnalytics(std::unique_ptr<Sdk::GameAnalytics> service) {
    Replace(State().game, std::move(service));
}
void Services::SetSocial(std::unique_ptr<Sdk::Social> service) { Replace(State().social, std::move(service)); }
void Services::SetReview(std::unique_ptr<Sdk::Review> service) { Replace(State().review, std::move(service)); }
void Services::SetHaptics(std::unique_ptr<Sdk::Haptics> service) { Replace(State().haptics, std::move(service)); }

void Services::OnApplicationPause(bool paused) {
    if (paused) Flush();
}

void Services::Flush() {
    auto& s = State();
    Sdk::AppAnalytics* app = nullptr;
    {
        std::lock_guard lock(s.appMutex);
        app = s.app.get();
    }
    if (app) app->Flush();
    if (s.game) s.game->Flush();
}

void Services::Reset() {
    SetAppAnalytics(nullptr);
    SetGameAnalytics(nullptr);
    SetSocial(nullptr);
    SetReview(nullptr);
    SetHaptics(nullptr);
}

} // namespace Kestrune::Sdk
