/*
 * Plays sound effects and music through SDL_mixer behind the AudioService interface.
 * OpenSdlMixerAudio opens the device first and only then makes the object, whose destructor closes
 * it again. Sounds are decoded whole and kept by name, and each play takes a free mixer channel;
 * music streams from bytes held in its map entry, one track at a time. The pause flag is shared by
 * SetPaused and PlayMusic, so that a track started during a pause stays silent.
 */
#include "engine/audio/AudioService.h"

#include "engine/platform/Log.h"
#include "engine/platform/QuietStandardError.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace Kestrune::Engine {

namespace {

constexpr int kChannels = 24;

// Out-of-range volumes are clamped first; with MIX_MAX_VOLUME at 128, 0.5 gives 64 and 1.7 gives
// 128.
int MixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)); }

class SdlMixerAudio : public AudioService {
public:
    // Playback stops before the chunks and tracks it reads are freed, and they are freed while the
    // device is still open.
    ~SdlMixerAudio() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [name, chunk] : _sounds) Mix_FreeChunk(chunk);
        for (auto& [name, track] : _music) Mix_FreeMusic(track.music);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool audible() const override { return true; }

    bool LoadSound(const std::string& name, const std::string& bytes) override {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // The 1 makes the mixer close rw, on failure too.
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr; // decoded into the chunk: the bytes may go
        if (!chunk) {
            Log::Error("[Audio] the sound " + name + " cannot be read: " + Mix_GetError());
            return false;
        }
        // The new chunk is already decoded here, so a failed reload keeps the old sound.
        if (auto it = _sounds.find(name); it != _sounds.end()) {
            Mix_HaltChannel(-1); // a channel may still play the old chunk
            Mix_FreeChunk(it->second);
        }
        _sounds[name] = chunk;
        return true;
    }

    bool LoadMusic(const std::string& name, std::string bytes) override {
        // Unlike in LoadSound, the old track goes first: after a failed load the name has no
        // music.
        if (auto it = _music.find(name); it != _music.end()) {
            if (_playing == name) StopMusic();
            Mix_FreeMusic(it->second.music);
            _music.erase(it);
        }
        // The track streams from its bytes while it plays, so they are kept with it.
        Track& track = _music[name];
        track.bytes = std::move(bytes);
        // Map entries stay put when others are added, so this pointer into the bytes holds until
        // the entry is erased.
        SDL_RWops* rw = SDL_RWFromConstMem(track.bytes.data(), static_cast<int>(track.bytes.size()));
        track.music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (!track.music) {
            Log::Error("[Audio] the music " + name + " cannot be read: " + Mix_GetError());
            _music.erase(name);
            return false;
        }
        return true;
    }

    void PlaySound(const std::string& name, float volume) override { PlaySoundAt(name, volume, 0.f); }

    void PlaySoundAt(const std::string& name, float volume, float pan) override {
        auto it = _sounds.find(name);
        if (it == _sounds.end()) return;
        // Volume and place go on a free channel before it starts, so no sample plays
        // louder or from the last sound's side.
        // Equal power, scaled so that the middle plays both sides at full volume.
        const float angle = (std::clamp(pan, -1.f, 1.f) + 1.f) * 0.25f * 3.14159265f;
        // Pan 0 gives 255 on both sides, pan 0.5 gives 138 left and 255 right, pan -1 gives 255
        // and 0.
        auto side = [](float g) { return static_cast<Uint8>(std::lround(255.f * std::min(g * 1.41421356f, 1.f))); };
        const Uint8 left = side(std::cos(angle)), right = side(std::sin(angle));
        // With every channel busy the new sound is dropped; none is cut off.
        for (int channel = 0; channel < kChannels; ++channel) {
            if (Mix_Playing(channel)) continue;
            Mix_Volume(channel, MixerVolume(volume));
            Mix_SetPanning(channel, left, right);
            Mix_PlayChannel(channel, it->second, 0);
            return;
        }
    }

    void PlayMusic(const std::string& name, float volume) override {
        auto it = _music.find(name);
        if (it == _music.end()) return;
        Mix_VolumeMusic(MixerVolume(volume));
        // -1 loops the track until it is stopped or replaced.
        if (Mix_PlayMusic(it->second.music, -1) != 0) {
            Log::Warning("[Audio] the music " + name + " cannot play: " + Mix_GetError());
            return;
        }
        _playing = name;
        // A newly started track runs even if the previous one was paused, so the pause is applied
        // again.
        if (_paused) Mix_PauseMusic();
    }

    void StopMusic() override {
        Mix_HaltMusic();
        _playing.clear();
    }

    void StopSounds() override { Mix_HaltChannel(-1); }

    void SetPaused(bool paused) override {
        if (paused == _paused) return;
        _paused = paused;
        if (paused) {
            Mix_Pause(-1);
            Mix_PauseMusic();
        } else {
            Mix_Resume(-1);
            Mix_ResumeMusic();
        }
    }

private:
    // Does not free its music: Mix_FreeMusic must come before the entry is erased.
    struct Track {
        std::string bytes;
        Mix_Music* music = nullptr;
    };
    std::map<std::string, Mix_Chunk*> _sounds;
    std::map<std::string, Track> _music;
    std::string _playing;
    bool _paused = false;
};

} // namespace

std::unique_ptr<AudioService> OpenSdlMixerAudio(std::string& error) {
    bool opened = false;
    {
        // Sound systems print lines of their own for every device they try.
        QuietStandardError quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
        } else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            error = Mix_GetError();
            // No object exists yet whose destructor would undo the init.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            opened = true;
        }
    }
    if (!opened) return nullptr;
    Mix_AllocateChannels(kChannels);
    return std::make_unique<SdlMixerAudio>();
}

} // namespace Kestrune::Engine
