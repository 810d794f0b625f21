#pragma once
#include "engine/loop/Host.h"
#include "engine/platform/Paths.h"
#include "engine/render/RenderSystem.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace Kestrune::Tests {

/// One software renderer for the whole test program, made on first use and kept:
/// making a render system again after an earlier one was destroyed trips
/// ThreadSanitizer, and this program runs under it.
inline Engine::RenderSystem& SharedRenderSystem() {
    static Engine::RenderSystem* shared = [] {
        Engine::RenderConfig config;
        config.headless = true;
        return new Engine::RenderSystem(config);
    }();
    return *shared;
}

/// A headless host with its data directory in a temp folder and, when asked for,
/// the shared software renderer.
class TestHost {
public:
    explicit TestHost(bool withRenderer = false) {
        Engine::Paths::SetPersistentDataPath(_data.path());
        _host = std::make_unique<Engine::Host>(Engine::HostConfig{});
        if (withRenderer) {
            _render = &SharedRenderSystem();
            _host->AddSystem(_render);
        }
    }
    ~TestHost() {
        if (_render) _host->RemoveSystem(_render);
        _host.reset();
    }
    Engine::Host& host() { return *_host; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) _host->RunFrame();
    }

private:
    Testing::TempDir _data;
    std::unique_ptr<Engine::Host> _host;
    Engine::RenderSystem* _render = nullptr;
};

} // namespace Kestrune::Tests
