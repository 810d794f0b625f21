#pragma once
#include "sdk/social/Social.h"

#include <functional>
#include <vector>

namespace Kestrune::Sdk {

/// Test double: the platform comes up only when the test says so.
class RecordingSocial : public Social {
public:
    bool initialized = false;
    int activations = 0;
    int initCalls = 0;

    bool IsInitialized() const override { return initialized; }
    void Init(std::function<void()> onInitComplete) override {
        ++initCalls;
        _pending.push_back(std::move(onInitComplete));
    }
    void ActivateApp() override { ++activations; }

    /// Marks the platform initialised and runs the held completions; returns how many ran.
    int CompleteInit() {
        initialized = true;
        auto pending = std::move(_pending);
        _pending.clear();
        for (auto& done : pending)
            if (done) done();
        return static_cast<int>(pending.size());
    }

private:
    std::vector<std::function<void()>> _pending;
};

} // namespace Kestrune::Sdk
