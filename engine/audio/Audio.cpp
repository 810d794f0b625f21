#include "engine/audio/AudioService.h"

#include "engine/platform/Log.h"

namespace Kestrune::Engine {

namespace {

// No device: everything is accepted and nothing is heard.
class SilentAudio : public AudioService {
public:
    bool audible() const override { return false; }
    bool LoadSound(const std::string&, const std::string&) override { return true; }
    bool LoadMusic(const std::string&, std::string) override { return true; }
    void PlaySound(const std::string&, float) override {}
    void PlayMusic(const std::string&, float) override {}
    void StopMusic() override {}
    void StopSounds() override {}
    void SetPaused(bool) override {}
};

std::unique_ptr<AudioService>& Slot() {
    static std::unique_ptr<AudioService> service;
    return service;
}

} // namespace

AudioService& Audio::Get() {
    auto& s = Slot();
    if (!s) s = std::make_unique<SilentAudio>();
    return *s;
}

void Audio::Set(std::unique_ptr<AudioService> service) { Slot() = std::move(service); }

bool Audio::OpenDevice() {
    std::string error;
    auto device = OpenSdlMixerAudio(error);
    if (!device) {
        Log::Warning("[Audio] no sound device (" + error + "); the game plays silently");
        Set(nullptr);
        return false;
    }
    Set(std::move(device));
    return true;
}

} // namespace Kestrune::Engine
