#pragma once
#include "engine/core/Math.h"
#include "engine/render/GeneratedSprites.h"

#include <functional>
#include <string>

namespace Kestrune::UiKit {

/// How a button looks: its size in reference pixels, its label's size, its colour
/// and the room it keeps from the rows above and below it on a panel.
struct ButtonStyle {
    Engine::Vector2 size;
    int fontSize = 46;
    Engine::Color color;
    float space = 25.f;
};

/// The look of the framework's screens (the kit's buttons and counters, the pause
/// panel, the toast, the screen fade, the focus ring), one per environment. A game
/// sets its own before it builds its first screen; the defaults are plain greys
/// with one blue. Text is DejaVu Sans, regular or bold: the sizes and the weight
/// are the theme's.
struct Theme {
    Engine::Color text = Engine::Color::Hex(0xF2F3F5);
    Engine::Color textDim = Engine::Color::Hex(0xA3A8B4);
    Engine::Color veil = Engine::Color::Hex(0x15171C);   ///< the screen fade
    Engine::Color dim{0.f, 0.f, 0.f, 0.55f};             ///< over the game behind the pause panel
    Engine::Color card = Engine::Color::Hex(0x2A2E37);   ///< the pause panel's card
    Engine::Color toast{0.04f, 0.04f, 0.05f, 0.85f};     ///< behind a toast's words
    Engine::Color focus = Engine::Color::Hex(0xFFFFFF);  ///< the keyboard's focus ring
    Engine::Color accent = Engine::Color::Hex(0x5B9BF0); ///< the fade's spinner

    ButtonStyle primary{{600.f, 150.f}, 60, Engine::Color::Hex(0x3E8E63), 45.f}; ///< the panel's main row
    ButtonStyle normal{{600.f, 120.f}, 46, Engine::Color::Hex(0x4A5263), 25.f};  ///< a usual row
    ButtonStyle minor{{420.f, 110.f}, 42, Engine::Color::Hex(0x3A3F4A), 55.f};   ///< a row kept apart (quit)

    /// The picture of panels, cards, toasts and buttons; a sprite with a border is sliced.
    std::string panelSprite = Engine::GeneratedSprites::RoundedRect;
    /// Drawn a little outside a focused button.
    std::string focusRingSprite = Engine::GeneratedSprites::RoundedOutline;
    bool boldLabels = true; ///< buttons, the panel's title, the toast and the fade's word
    int titleSize = 110;    ///< the pause panel's title
    int toastSize = 46;
    int fadeSize = 64; ///< the word on the screen fade
    int hintSize = 32; ///< the keys listed on the pause panel

    /// Heard on every press of a kit button (MakeButton); none by default.
    std::function<void()> pressSound;

    /// The current environment's theme.
    static const Theme& Current();
    /// Replaces it; screens built before keep what they were built with, but for
    /// the colours that the fade and the focus ring read each frame.
    static void Set(Theme theme);
};

} // namespace Kestrune::UiKit
