#pragma once
#include "engine/core/Math.h"

#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace Kestrune::Engine {

/// The keys the engine reports: the keyboard's letters, digits (the top row and the
/// keypad alike), arrows, function keys and the usual controls. A desktop window
/// feeds them; a phone has none. The names (KeyName) are the ones `--keys` takes.
enum class KeyCode {
    Escape,
    Space,
    Return,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

/// "Escape", "Space", "Return", "Tab", "Backspace", "Up", "Down", "Left", "Right",
/// "A" to "Z", "0" to "9", "F1" to "F12"; empty for Count.
std::string_view KeyName(KeyCode key);
/// The key of a name KeyName gives (exactly as it gives it), or none.
std::optional<KeyCode> KeyNamed(std::string_view name);

/// The primary pointer (the first touch, or the left mouse button), latched once per
/// frame by the host. Positions are in screen pixels, origin at the top left.
/// A window backend feeds raw events; a script feeds presses and releases on given
/// frames (tests, the bot). Run state of the current context: each host has its own pointer.
class Input {
public:
    static bool GetPointerDown(); ///< went down this frame
    static bool GetPointerUp();   ///< went up this frame
    static bool GetPointerHeld(); ///< is down now
    static Vector2 pointerPosition();
    /// Screen position to world position, through the main camera (set by the
    /// render layer); the identity when no camera mapping is set.
    static Vector2 pointerWorldPosition();

    /// The key went down this frame (key repeat does not count again).
    static bool GetKeyDown(KeyCode key);
    /// How many times the key went down this frame: quick presses between two
    /// frames each count (key repeat does not).
    static int GetKeyPresses(KeyCode key);
    /// The key is held now.
    static bool GetKey(KeyCode key);
    /// Any pointer or key event (a move included) came in this frame.
    static bool AnyEventThisFrame();

    // Raw events (window backend). They take effect at the next latch.
    static void FeedDown(Vector2 screen);
    static void FeedUp(Vector2 screen);
    static void FeedMove(Vector2 screen);
    static void FeedKey(KeyCode key, bool down);

    // Scripted input, by frame number.
    static void ScriptPress(long long frame, Vector2 screen);
    static void ScriptRelease(long long frame, Vector2 screen);
    static void ScriptMove(long long frame, Vector2 screen);
    /// A key pressed on that frame and released on the next.
    static void ScriptKey(long long frame, KeyCode key);
    static void ClearScript();

    /// The host's side: applies this frame's scripted and raw events.
    static void Latch(long long frame);
    static void Reset();

    using ScreenToWorld = Vector2 (*)(Vector2);
    static void SetScreenToWorld(ScreenToWorld fn);

private:
    struct Event {
        enum Kind { Down, Up, Move } kind;
        Vector2 pos;
    };
    static void Apply(const Event& e);
};

} // namespace Kestrune::Engine
