/*
 * Draws the rating card and turns keys and pointer presses into ReviewPrompt::Close. LateFrame
 * adds a render overlay when the prompt becomes visible and removes it once the prompt is gone. In
 * the overlay pass, the renderer is parked in `_drawing` while ReviewPrompt::Draw calls back into
 * the drawer installed by the constructor. Drawing and hit testing share the same rectangle
 * functions, so a change of layout moves both together.
 */
#include "sdk/review/ReviewPromptOverlay.h"

#include "engine/loop/Application.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "sdk/review/ReviewPrompt.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Kestrune::Sdk {

namespace {
// Above the full-screen ads: the store's prompt comes over everything.
constexpr int kOrder = 120;

constexpr Engine::Color kBackdrop = Engine::Color(0.f, 0.f, 0.f, 0.6f);
constexpr Engine::Color kCard = Engine::Color::Hex(0xF7F8FC);
constexpr Engine::Color kInk = Engine::Color::Hex(0x1B2233);
constexpr Engine::Color kSoft = Engine::Color::Hex(0x5D6785);
constexpr Engine::Color kStar = Engine::Color::Hex(0xF5B301);
constexpr Engine::Color kStarOff = Engine::Color::Hex(0xC9CEDB);
constexpr Engine::Color kButton = Engine::Color::Hex(0xE3E7F1);

// Sizes are written for a screen 1920 pixels high and scaled by height, rounded to whole pixels
// and at least 6. At a height of 960, 820 becomes 410; at 640, 12 would be 4 and is raised to 6.
float Px(float reference, int height) {
    return std::max(6.f, std::round(reference * static_cast<float>(height) / 1920.f));
}
} // namespace

ReviewPromptOverlay::ReviewPromptOverlay(Engine::RenderSystem& renderSystem) : _render(renderSystem) {
    // The drawer captures `this`, so it must not outlive the overlay. It draws nothing outside the
    // overlay pass, where `_drawing` is null.
    ReviewPrompt::SetDrawer([this] {
        if (_drawing) Draw(*_drawing);
    });
}

ReviewPromptOverlay::~ReviewPromptOverlay() {
    // From here on, new flows complete at once as in headless use.
    ReviewPrompt::SetDrawer({});
    if (_overlay) _render.RemoveOverlay(_overlay);
}

// Width follows the screen's width and height follows its height. At 1080 by 1920 the card is
// 928.8 by 820, with its corner at (75.6, 550).
Engine::Rect ReviewPromptOverlay::CardRect(int w, int h) {
    const float cw = static_cast<float>(w) * 0.86f, ch = Px(820.f, h);
    return {(static_cast<float>(w) - cw) * 0.5f, (static_cast<float>(h) - ch) * 0.5f, cw, ch};
}

Engine::Rect ReviewPromptOverlay::StarRect(int w, int h, int star) {
    const Engine::Rect card = CardRect(w, h);
    const float size = Px(150.f, h), gap = Px(12.f, h);
    // At 1080 by 1920 the row is 5 * 150 + 4 * 12 = 798 wide, so star 1 starts at x = 141 and star
    // 3 at 141 + 2 * 162 = 465. A star number outside 1 to 5 is clamped to the nearest one.
    const float row = 5.f * size + 4.f * gap;
    const float x = card.x + (card.width - row) * 0.5f + static_cast<float>(std::clamp(star, 1, 5) - 1) * (size + gap);
    return {x, card.y + Px(360.f, h), size, size};
}

Engine::Rect ReviewPromptOverlay::NotNowRect(int w, int h) {
    const Engine::Rect card = CardRect(w, h);
    const float bw = card.width * 0.5f, bh = Px(120.f, h);
    // Placed up from the card's bottom edge: at a height of 1920, 1370 - 120 - 60 puts its top at
    // 1190.
    return {card.x + (card.width - bw) * 0.5f, card.y + card.height - bh - Px(60.f, h), bw, bh};
}

void ReviewPromptOverlay::LateFrame(float) {
    const bool visible = ReviewPrompt::Visible();
    // A handle of 0 means that no overlay is registered, which keeps it from being added again
    // every frame.
    if (visible && !_overlay) {
        _overlay = _render.AddOverlay(
            [this](Engine::Renderer& r) {
                _drawing = &r;
                ReviewPrompt::Draw();
                _drawing = nullptr;
            },
            kOrder, true);
        // Clears the highlight left by the previous prompt.
        _hover = 0;
    } else if (!visible && _overlay) {
        _render.RemoveOverlay(_overlay);
        _overlay = 0;
    }
    if (!visible) return;

    using Engine::Input;
    using Engine::KeyCode;
    const KeyCode digits[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4, KeyCode::Alpha5};
    for (int i = 0; i < 5; ++i)
        if (Input::GetKeyDown(digits[i])) {
            // Close only ends the prompt; the overlay goes in the next LateFrame that finds
            // nothing visible. Returning here keeps one frame from answering twice.
            ReviewPrompt::Close(i + 1);
            return;
        }
    if (Input::GetKeyDown(KeyCode::Escape)) {
        ReviewPrompt::Close(0);
        return;
    }
    const int w = Engine::Screen::width(), h = Engine::Screen::height();
    const Engine::Vector2 p = Input::pointerPosition();
    // Worked out every frame, pressed or not, because Draw uses it for the highlight.
    _hover = 0;
    for (int star = 1; star <= 5; ++star)
        if (StarRect(w, h, star).Contains(p)) _hover = star;
    if (!Input::GetPointerDown()) return;
    // A press that hits neither a star nor the button leaves the prompt open.
    if (_hover > 0)
        ReviewPrompt::Close(_hover);
    else if (NotNowRect(w, h).Contains(p))
        ReviewPrompt::Close(0);
}

void ReviewPromptOverlay::Draw(Engine::Renderer& r) {
    const int w = r.width(), h = r.height();
    r.FillRect({0.f, 0.f, static_cast<float>(w), static_cast<float>(h)}, kBackdrop);
    const Engine::Rect card = CardRect(w, h);
    r.FillRect(card, kCard);
    std::string name = Engine::Application::productName();
    // Without a product name the title reads "Enjoying the game?".
    if (name.empty()) name = "the game";
    r.DrawText("Enjoying " + name + "?", {card.x, card.y + Px(60.f, h), card.width, Px(110.f, h)},
               static_cast<int>(Px(68.f, h)), kInk, Engine::TextAnchor::MiddleCenter, true);
    r.DrawText("Tap a star to rate it on the store.", {card.x, card.y + Px(180.f, h), card.width, Px(70.f, h)},
               static_cast<int>(Px(44.f, h)), kSoft);
    r.DrawText("(Simulated store review)", {card.x, card.y + Px(250.f, h), card.width, Px(60.f, h)},
               static_cast<int>(Px(36.f, h)), kSoft);
    for (int star = 1; star <= 5; ++star) {
        const Engine::Rect s = StarRect(w, h, star);
        // Stars up to the hovered one light up: with `_hover` at 3, stars 1 to 3 are lit, and at 0
        // none are.
        r.DrawText("\xE2\x98\x85", s, static_cast<int>(Px(140.f, h)), star <= _hover ? kStar : kStarOff,
                   Engine::TextAnchor::MiddleCenter);
    }
    const Engine::Rect later = NotNowRect(w, h);
    r.FillRect(later, kButton);
    r.DrawText("Not now", later, static_cast<int>(Px(52.f, h)), kInk, Engine::TextAnchor::MiddleCenter, true);
}

} // namespace Kestrune::Sdk
