#pragma once
#include "engine/audio/AudioService.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Kestrune::Engine {

/// Test double: keeps what was loaded and lists, in order, every effect that was
/// played (with its volume) and what the music did.
class RecordingAudio : public AudioService {
public:
    struct Played {
        std::string name;
        float volume;
        float pan = 0.f;
    };
    std::vector<Played> played;
    std::vector<std::string> musicCalls; ///< "play NAME", "stop"
    std::set<std::string> loadedSounds;
    std::set<std::string> loadedMusic;
    std::map<std::string, std::string> loadedBytes; ///< the file's bytes, by sound or music name
    bool paused = false;

    /// The names of the effects played, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& p : played) out.push_back(p.name);
        return out;
    }

    bool audible() const override { return true; }
    bool LoadSound(const std::string& name, const std::string& bytes) override {
        loadedSounds.insert(name);
        loadedBytes[name] = bytes;
        return true;
    }
    bool LoadMusic(const std::string& name, std::string bytes) override {
        loadedMusic.insert(name);
        loadedBytes[name] = std::move(bytes);
        return true;
    }
    void PlaySound(const std::string& name, float volume) override { played.push_back({name, volume, 0.f}); }
    void PlaySoundAt(const std::string& name, float volume, float pan) override {
        played.push_back({name, volume, pan});
    }
    void PlayMusic(const std::string& name, float) override { musicCalls.push_back("play " + name); }
    void StopMusic() override { musicCalls.push_back("stop"); }
    void StopSounds() override {}
    void SetPaused(bool p) override { paused = p; }
};

} // namespace Kestrune::Engine
