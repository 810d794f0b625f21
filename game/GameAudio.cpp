/*
 * Turns game events into named sounds and keeps the music in step with the player's settings. Load
 * hands the sound files to the audio service and ends in ApplySettings, which starts or stops the
 * music. A ball's hit passes through BallHit, which sorts out what was struck and drops hits that
 * are too soft or too close together, then through PlayAt, which adds the pan and asks SfxName for
 * the file's name. The hit times, the running take number and the music flag are kept per host and
 * shared by these methods.
 */
#include "game/GameAudio.h"

#include "engine/audio/AudioService.h"
#include "engine/core/GameObject.h"
#include "engine/loop/Time.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "game/GameAssets.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Kestrune::Game {

using namespace Engine;

namespace {

constexpr const char* kMusic = "music";
constexpr float kMusicVolume = 0.35f;
// In seconds of game time, kept apart for pins and for wheel parts.
constexpr double kHitInterval = 0.05;
constexpr float kSilentBelow = 0.9f; // m/s: a ball rolling over a pin makes no sound

/// A sound's file: a compressed copy (the page ships Ogg Vorbis) before the WAV.
std::optional<std::string> ReadSound(const std::string& name) {
    if (auto ogg = Resources::ReadAsset("sounds/" + name + ".ogg")) return ogg;
    return Resources::ReadAsset("sounds/" + name + ".wav");
}

// A negative time means there has been no hit of that kind yet. The take number runs on with each
// play that uses it, so pin sounds rotate.
struct HitState {
    double lastPin = -1.0;
    double lastWheel = -1.0;
    int take = 0;
    bool musicPlaying = false; // the music runs on across scenes, never restarted by a change of settings
};
// Per host: the times are its game time, the music is its run's.
constinit ContextLocal<HitState> gHits;
HitState& Hits() { return gHits.Get(); }

// A setting that was never stored counts as on.
bool Flag(const char* key) { return Prefs::GetInt(key, 1) != 0; }

// Pins tick; the parts that turn or sweep knock; walls and floors say nothing.
enum class HitKind { None, Pin, Wheel };
// Goes by the object names that BuildPinGroup gives. Renaming a part there without changing this
// list makes it silent.
HitKind KindOf(const GameObject& o) {
    const std::string& name = o.name;
    if (name == "Pin") return HitKind::Pin;
    if (name == "MovePin" || name == "Spoke" || name == "Hub" || name == "Tip") return HitKind::Wheel;
    return HitKind::None;
}

} // namespace

// The names double as file names and as keys in the audio service. The take matters only for pins
// and cups.
std::string SfxName(Sfx sfx, int take) {
    switch (sfx) {
    case Sfx::Button: return "button";
    case Sfx::Launch: return "launch";
    // The second remainder keeps negative takes in range, because % keeps the sign in C++: take -1
    // gives -1, then 2, so "pin3". Take 4 gives "pin2".
    case Sfx::Pin: return "pin" + std::to_string(1 + ((take % 3) + 3) % 3);
    case Sfx::Wheel: return "wheel";
    // Cups do not wrap as pins do: takes past the end stay on the last sound, and negative ones on
    // the first.
    case Sfx::Cup: return "cup" + std::to_string(1 + std::clamp(take, 0, kCupTakes - 1));
    case Sfx::Exit: return "exit";
    case Sfx::Buff: return "buff";
    case Sfx::Layout: return "layout";
    case Sfx::GameOver: return "gameover";
    case Sfx::Reward: return "reward";
    case Sfx::Coin: return "coin";
    case Sfx::Stage: return "stage";
    case Sfx::Unlock: return "unlock";
    case Sfx::Piece: return "piece";
    }
    return "button";
}

bool GameSettings::SoundOn() { return Flag("SoundOn"); }
// Only stores the choice. New sounds follow it at once because they read it on each play, but
// music already running changes only with ApplySettings.
void GameSettings::SetSoundOn(bool on) { Prefs::SetInt("SoundOn", on ? 1 : 0); }
bool GameSettings::MusicOn() { return Flag("MusicOn"); }
void GameSettings::SetMusicOn(bool on) { Prefs::SetInt("MusicOn", on ? 1 : 0); }
bool GameSettings::HapticsOn() { return Flag("HapticsOn"); }
void GameSettings::SetHapticsOn(bool on) { Prefs::SetInt("HapticsOn", on ? 1 : 0); }

void GameSounds::Load() {
    AudioService& audio = Audio::Get();
    if (!audio.audible()) return;
    // A sound must be listed here to be loaded, so a new Sfx value needs an entry in this list as
    // well as a name in SfxName.
    std::vector<std::string> names = {
        SfxName(Sfx::Button), SfxName(Sfx::Launch), SfxName(Sfx::Pin, 0), SfxName(Sfx::Pin, 1), SfxName(Sfx::Pin, 2),
        SfxName(Sfx::Wheel),  SfxName(Sfx::Exit),   SfxName(Sfx::Buff),   SfxName(Sfx::Layout), SfxName(Sfx::GameOver),
        SfxName(Sfx::Reward), SfxName(Sfx::Coin),   SfxName(Sfx::Stage),  SfxName(Sfx::Unlock), SfxName(Sfx::Piece)};
    for (int take = 0; take < kCupTakes; ++take) names.push_back(SfxName(Sfx::Cup, take));
    for (const std::string& name : names) {
        auto bytes = ReadSound(name);
        if (!bytes) {
            Log::Error("[GameSounds] sounds/" + name + ".wav (or .ogg) is missing; that sound stays silent");
            continue;
        }
        audio.LoadSound(name, *bytes);
    }
    if (auto music = ReadSound(kMusic))
        audio.LoadMusic(kMusic, std::move(*music));
    else
        Log::Error("[GameSounds] sounds/music.wav (or .ogg) is missing; no music");
    Hits().musicPlaying = false; // a new device plays nothing yet
    // Relies on the flag just cleared: were it still set, the music would count as running and
    // would not be started.
    ApplySettings();
}

void GameSounds::Play(Sfx sfx, float volume) {
    if (!GameSettings::SoundOn()) return;
    const int take = Hits().take++;
    // A cup played this way gets the first cup sound rather than one picked by the running number.
    Audio::Get().PlaySound(SfxName(sfx, sfx == Sfx::Cup ? 0 : take), volume);
}

// Takes x in metres from the field's centre: 2.7 gives 0.35, and the wall or anything beyond it
// gives 0.7.
float GameSounds::PanOf(float x) {
    // Never fully on one side: a sound at the wall still reaches both ears a little.
    return std::clamp(x / Field::HalfWidth, -1.f, 1.f) * 0.7f;
}

void GameSounds::PlayAt(Sfx sfx, int take, float volume, float x) {
    if (!GameSettings::SoundOn()) return;
    // For pins the caller's take is ignored and the shared running number is used, so quick hits
    // do not repeat one sound.
    if (sfx == Sfx::Pin) take = Hits().take++;
    Audio::Get().PlaySoundAt(SfxName(sfx, take), volume, PanOf(x));
}

void GameSounds::BallHit(const GameObject& other, float speed) {
    const HitKind kind = KindOf(other);
    if (kind == HitKind::None || speed < kSilentBelow) return;
    HitState& h = Hits();
    // Separate clocks, so a pin's tick does not swallow a wheel's knock in the same moment.
    double& last = kind == HitKind::Pin ? h.lastPin : h.lastWheel;
    const double now = Time::timeAsDouble();
    // After a hit at 1.00 s, one at 1.03 s is dropped and one at 1.06 s plays. A dropped hit does
    // not move the time, so a steady stream still sounds at intervals.
    if (last >= 0.0 && now - last < kHitInterval) return;
    last = now;
    // Grows with the speed between two limits: 0.9 m/s gives 0.2, 5.4 m/s gives 0.7, and from 7.2
    // m/s on it stays at 0.9.
    const float volume = std::clamp(0.2f + (speed - kSilentBelow) / 9.f, 0.2f, 0.9f);
    PlayAt(kind == HitKind::Pin ? Sfx::Pin : Sfx::Wheel, 0, volume, other.transform.position().x);
}

// May be called again at any time: the flag makes sure the music is started or stopped only when
// the state really changes. Music needs both settings on, while switching off only the music
// leaves the other sounds playing.
void GameSounds::ApplySettings() {
    AudioService& audio = Audio::Get();
    bool& playing = Hits().musicPlaying;
    if (GameSettings::SoundOn() && GameSettings::MusicOn()) {
        if (!playing) audio.PlayMusic(kMusic, kMusicVolume);
        playing = true;
    } else {
        if (playing) audio.StopMusic();
        playing = false;
        if (!GameSettings::SoundOn()) audio.StopSounds();
    }
}

// Clears the record without stopping anything itself. As the music flag is cleared too, the next
// ApplySettings starts the music again if the settings allow it.
void GameSounds::Reset() { Hits() = HitState{}; }

} // namespace Kestrune::Game
