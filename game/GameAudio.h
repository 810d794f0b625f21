#pragma once
#include <string>

namespace Kestrune::Engine {
class Collider2D;
class GameObject;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

/// What the game has sounds for.
enum class Sfx { Button, Launch, Pin, Wheel, Cup, Exit, Buff, Layout, GameOver, Reward, Coin, Stage, Unlock, Piece };

/// Cup notes, each a step higher: a combo climbs them.
constexpr int kCupTakes = 8;

/// The name under which a sound plays (and its file, sounds/NAME.wav). A pin has
/// three takes and the cup kCupTakes, `take` picks one (the cup's from the lowest,
/// staying on the highest).
std::string SfxName(Sfx sfx, int take = 0);

/// The player's settings, kept in the prefs as 1 or 0 ("SoundOn", "MusicOn",
/// "HapticsOn"); a missing key reads as on. Sound is every sound of the game,
/// music the loop under it (heard only while sound is on).
class GameSettings {
public:
    static bool SoundOn();
    static void SetSoundOn(bool on);
    static bool MusicOn();
    static void SetMusicOn(bool on);
    static bool HapticsOn();
    static void SetHapticsOn(bool on);
};

/// The game's sounds, played through the engine's audio service, and the music
/// loop. Everything is silent while sound is off.
class GameSounds {
public:
    /// Reads every sound from the packaged assets into the audio service (a file
    /// that is missing or broken: an error line, and that sound stays silent) and
    /// starts the music when it is on. Nothing is read when no device plays.
    static void Load();
    /// Plays a sound at `volume` (0 to 1).
    static void Play(Sfx sfx, float volume = 1.f);
    /// Plays take `take` of a sound from where it happened on the field: `x` in
    /// world units, left wall to right wall going from the left speaker towards
    /// the right one.
    static void PlayAt(Sfx sfx, int take, float volume, float x);
    /// The speaker placement of a field position, -1 to 1 (kept off the very edges).
    static float PanOf(float x);
    /// A ball met `other` at `speed` metres a second: pins tick and wheels and bars
    /// knock, louder for harder hits; a soft touch is silent, and a hit of the same
    /// kind that comes sooner than 50 ms after the last one is dropped, so a shower
    /// of balls does not become noise.
    static void BallHit(const Engine::GameObject& other, float speed);
    /// Starts or stops the music after a change of the settings.
    static void ApplySettings();
    /// Forgets the rate limits (a new host starts its clock at 0).
    static void Reset();
};

} // namespace Kestrune::Game
