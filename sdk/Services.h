#pragma once
#include "sdk/analytics/AppAnalytics.h"
#include "sdk/analytics/GameAnalytics.h"
#include "sdk/haptics/Haptics.h"
#include "sdk/review/Review.h"
#include "sdk/social/Social.h"

#include <memory>

namespace Kestrune::Sdk {

/// Where the app reaches the outside services. Each one is the local stand-in
/// unless a test (or a platform build) puts another implementation in its place.
/// A local service is made on first use and keeps the data directory of that
/// moment. Everything here runs on the main thread, except AppAnalytics(), which
/// the log listener may reach from any thread.
///
/// The services belong to the environment of the current context (see
/// Engine::HostContext): hosts on two threads in two environments have their own.
/// Those of the main thread's standby environment live for the process; what they
/// still buffer is written at app pause (OnApplicationPause), on Flush and at exit
/// (or when their environment goes).
class Services {
public:
    static Sdk::AppAnalytics& AppAnalytics();
    static Sdk::GameAnalytics& GameAnalytics();
    static Sdk::Social& Social();
    static Sdk::Review& Review();
    static Sdk::Haptics& Haptics();

    /// Replaces a service; the old one is flushed and destroyed. Null goes back to
    /// the local stand-in, made afresh on next use. Replace app analytics only
    /// while no other thread can be logging (start-up, tests).
    static void SetAppAnalytics(std::unique_ptr<Sdk::AppAnalytics> service);
    static void SetGameAnalytics(std::unique_ptr<Sdk::GameAnalytics> service);
    static void SetSocial(std::unique_ptr<Sdk::Social> service);
    static void SetReview(std::unique_ptr<Sdk::Review> service);
    static void SetHaptics(std::unique_ptr<Sdk::Haptics> service);

    /// The app's pause handler calls this: a paused app may be killed without
    /// another word, so buffered events go to disk now.
    static void OnApplicationPause(bool paused);
    /// Writes what every service still buffers.
    static void Flush();
    /// Every service back to a fresh local stand-in (tests).
    static void Reset();
};

} // namespace Kestrune::Sdk
