#pragma once
#include <memory>
#include <string>

namespace Kestrune::Engine {

/// The sound device as the engine sees it: named sound effects and music tracks,
/// loaded from the bytes of WAV (or Ogg Vorbis) files, played by name. Implementations: the
/// SDL_mixer device (OpenSdlMixerAudio), the silent one (no device), and the
/// recording double of the tests (RecordingAudio). Main thread only.
class AudioService {
public:
    virtual ~AudioService() = default;

    /// Whether sound reaches a device (false: everything plays silently).
    virtual bool audible() const = 0;

    /// Decodes a sound effect from a WAV file's bytes and keeps it under `name`,
    /// replacing one of that name; false with an error line when the bytes are not
    /// a sound. The silent service accepts anything.
    virtual bool LoadSound(const std::string& name, const std::string& wavBytes) = 0;
    /// Keeps a music track (a WAV file's bytes) under `name`; false with an error
    /// line when it cannot be played.
    virtual bool LoadMusic(const std::string& name, std::string wavBytes) = 0;

    /// Plays a loaded effect once at `volume` (0 to 1) on a free channel; nothing
    /// for an unknown name, or when every channel is busy.
    virtual void PlaySound(const std::string& name, float volume = 1.f) = 0;
    /// The same, placed between the speakers: `pan` -1 is left, 0 the middle, 1
    /// right (equal power, so a sound keeps its loudness as it moves). A service
    /// without stereo plays it in the middle.
    virtual void PlaySoundAt(const std::string& name, float volume, float pan) {
        (void)pan;
        PlaySound(name, volume);
    }
    /// Loops a loaded track from its start at `volume` (0 to 1), in place of what
    /// played before; nothing for an unknown name.
    virtual void PlayMusic(const std::string& name, float volume) = 0;
    virtual void StopMusic() = 0;
    /// Silences every effect that is playing.
    virtual void StopSounds() = 0;
    /// Holds what plays (effects and music) where it is, or lets it go on. Effects
    /// started while paused play (a pause menu's clicks).
    virtual void SetPaused(bool paused) = 0;
};

/// Where the engine reaches the sound device: the silent service until the app
/// opens the device or a test installs a double. One per environment (see
/// HostContext).
class Audio {
public:
    static AudioService& Get();
    /// Replaces the service (null: the silent one).
    static void Set(std::unique_ptr<AudioService> service);
    /// Opens the default sound device through SDL_mixer. Without one (no sound
    /// card, no sound server, a machine without a desktop) it writes one warning
    /// line, installs the silent service and returns false.
    static bool OpenDevice();
};

/// The SDL_mixer device; null with the reason in `error` when none opens.
std::unique_ptr<AudioService> OpenSdlMixerAudio(std::string& error);

} // namespace Kestrune::Engine
