#pragma once
#include "sdk/analytics/ImpressionData.h"

#include <cstddef>
#include <functional>

namespace Kestrune::Sdk {

/// The ad network's impression stream. The ads stand-in publishes every impression
/// here; a service that wants ad revenue (game analytics, once subscribed) listens.
/// Main thread only, like the ad callbacks that feed it.
class ImpressionFeed {
public:
    using Listener = std::function<void(const ImpressionData&)>;

    /// Returns an id for Unsubscribe.
    static std::size_t Subscribe(Listener listener);
    static void Unsubscribe(std::size_t id);
    /// Hands the impression to every listener, in subscription order. A listener may
    /// unsubscribe itself (or others) while it runs.
    static void Publish(const ImpressionData& impression);
    static std::size_t ListenerCount();
};

} // namespace Kestrune::Sdk
