#include "engine/audio/AudioService.h"

#include "engine/platform/HostContext.h"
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

// Per environment, like the other services: a host on a worker thread plays
// into its own (silent) service, never into the device of the app's.
struct ServiceSlot {
    std::unique_ptr<AudioService> service;
};
constinit ContextLocal<ServiceSlot, ContextScope::Environment> gSlot;
std::unique_ptr<AudioService>& Slot() { return gSlot.Get().service; }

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
