#include "sdk/Services.h"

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

struct Slots {
    std::mutex appMutex; // only app analytics is reached from other threads
    std::unique_ptr<Sdk::AppAnalytics> app;
    std::unique_ptr<Sdk::GameAnalytics> game;
    std::unique_ptr<Sdk::Social> social;
    std::unique_ptr<Sdk::Review> review;
    std::unique_ptr<Sdk::Haptics> haptics;
};

void FlushAtExit();

Slots& State() {
    // Never destroyed: the log listener may still write a crash line while other
    // statics go away. The buffers are written by the exit handler instead.
    static Slots* slots = [] {
        auto* s = new Slots();
        std::atexit(FlushAtExit);
        return s;
    }();
    return *slots;
}

void FlushAtExit() { Services::Flush(); }

template <typename Base, typename Local>
Base& Get(std::unique_ptr<Base>& slot) {
    if (!slot) slot = std::make_unique<Local>();
    return *slot;
}

template <typename Base>
void Replace(std::unique_ptr<Base>& slot, std::unique_ptr<Base> service) {
    // The old service is destroyed outside any lock: its last flush may log.
    auto old = std::exchange(slot, std::move(service));
    old.reset();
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

void Services::SetGameAnalytics(std::unique_ptr<Sdk::GameAnalytics> service) { Replace(State().game, std::move(service)); }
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
