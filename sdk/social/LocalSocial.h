#pragma once
#include "sdk/social/Social.h"

#include <memory>

namespace Kestrune::Sdk {

/// The social platform on the device: initialisation completes on the main thread
/// at the next drain of Engine::MainThread (the host drains between frames), and
/// activations are counted. An activation before the platform is up is refused
/// with a warning, as the real one ignores it.
class LocalSocial : public Social {
public:
    LocalSocial();
    bool IsInitialized() const override;
    void Init(std::function<void()> onInitComplete) override;
    void ActivateApp() override;

    int activations() const;
    int refusedActivations() const;
    int initCalls() const;

private:
    struct State {
        bool initialized = false;
        int activations = 0;
        int refused = 0;
        int initCalls = 0;
    };
    // Shared with the posted completion, which may run after this object is gone.
    std::shared_ptr<State> _state;
};

} // namespace Kestrune::Sdk
