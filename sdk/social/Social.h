#pragma once
#include <functional>

namespace Kestrune::Sdk {

/// The social platform: it must be initialised once, and is told each time the
/// app becomes active (start-up and every resume). Main thread only.
class Social {
public:
    virtual ~Social() = default;
    virtual bool IsInitialized() const = 0;
    /// `onInitComplete` runs once on the main thread when the platform is up.
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual void ActivateApp() = 0;
};

} // namespace Kestrune::Sdk
