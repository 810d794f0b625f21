/*
 * Sets up an engine host with an effects system, and optionally a renderer, for tests that step
 * whole frames. The constructor sets the data path and attaches the systems; the destructor
 * detaches them before anything is freed.
 */
#pragma once
#include "engine/fx/FxSystem.h"
#include "engine/loop/Host.h"
#include "engine/platform/Paths.h"
#include "engine/render/RenderSystem.h"
#include "support/TempDir.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kestrune::Tests {

/// A headless host with the effects system (and, when asked for, a software
/// renderer), its data directory in a fresh temp folder.
class FxHost {
public:
    explicit FxHost(bool withRenderer = false, std::uint32_t seed = 1) {
        // Done before the host is made, so the host cannot start with another data path.
        Engine::Paths::SetPersistentDataPath(_data.path());
        Engine::HostConfig config;
        config.seed = seed;
        _host = std::make_unique<Engine::Host>(config);
        if (withRenderer) {
            Engine::RenderConfig rc;
            rc.headless = true;
            rc.width = 100;
            rc.height = 100;
            _render = std::make_unique<Engine::RenderSystem>(rc);
            _host->AddSystem(_render.get());
        }
        _host->AddSystem(&fx);
    }
    ~FxHost() {
        // AddSystem was given raw pointers, so both systems are detached while they and the host
        // still exist.
        _host->RemoveSystem(&fx);
        if (_render) _host->RemoveSystem(_render.get());
        _render.reset();
        _host.reset();
    }
    FxHost(const FxHost&) = delete;
    FxHost& operator=(const FxHost&) = delete;

    Engine::Host& host() { return *_host; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) _host->RunFrame();
    }

    Engine::FxSystem fx;

private:
    Testing::TempDir _data;
    std::unique_ptr<Engine::Host> _host;
    std::unique_ptr<Engine::RenderSystem> _render;
};

} // namespace Kestrune::Tests
