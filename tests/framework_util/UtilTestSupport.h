#pragma once
#include "engine/loop/Host.h"
#include "engine/platform/Paths.h"
#include "engine/render/RenderSystem.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace Kestrune::Tests {

/// A fresh folder under the system's temp dir, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrune_util_XXXXXX").string();
        if (mkdtemp(pattern.data())) _path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

/// A headless host with its data directory in a temp folder and, when asked for,
/// a software renderer of `width` x `height`.
class TestHost {
public:
    explicit TestHost(bool withRenderer = false, int width = 540, int height = 960) {
        Engine::Paths::SetPersistentDataPath(_data.path());
        _host = std::make_unique<Engine::Host>(Engine::HostConfig{});
        if (withRenderer) {
            Engine::RenderConfig config;
            config.headless = true;
            config.width = width;
            config.height = height;
            _render = std::make_unique<Engine::RenderSystem>(config);
            _host->AddSystem(_render.get());
        }
    }
    ~TestHost() {
        if (_render) _host->RemoveSystem(_render.get());
        _render.reset();
        _host.reset();
    }
    Engine::Host& host() { return *_host; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) _host->RunFrame();
    }

private:
    TempDir _data;
    std::unique_ptr<Engine::Host> _host;
    std::unique_ptr<Engine::RenderSystem> _render;
};

} // namespace Kestrune::Tests
