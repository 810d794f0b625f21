/*
 * Builds the pause panel from a list of rows and ties the host's paused state to sound, frame rate
 * and redrawing. Update turns key presses into Pause, Resume or row presses; Pause and Resume only
 * change the host's state, and OnApplicationPause carries out what follows from it. Update then
 * shows or hides the panel from that state each frame. Labels are functions, asked again after a
 * press or a pause change.
 */
#include "framework/ui/PauseMenu.h"

#include "engine/audio/AudioService.h"
#include "engine/core/World.h"
#include "engine/loop/Application.h"
#include "engine/loop/Host.h"
#include "engine/platform/PlatformWindow.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ui/Theme.h"
#include "framework/ui/UiKit.h"

#include <algorithm>

namespace Kestrune::UiKit {

using namespace Engine;

namespace {
bool OverlayHoldsTheScreen() {
    const RenderSystem* rs = RenderSystem::Current();
    return rs && rs->InputBlocked();
}

// False without a render system or window, so such a run never counts as away.
bool WindowAway() {
    const RenderSystem* rs = RenderSystem::Current();
    const PlatformWindow* w = rs ? rs->window() : nullptr;
    return w && (w->minimised() || !w->focused());
}

constexpr int kPausedFrameRate = 30;

// The card: a band for the title above the rows and a margin below them; listed
// keys take more of both.
constexpr float kTitleBand = 255.f;
constexpr float kBelowRows = 55.f;
constexpr float kKeysAbove = 20.f;
constexpr float kKeysBelow = 120.f;
constexpr float kCardY = 40.f;

const ButtonStyle& StyleOf(const Theme& theme, PauseRow::Kind kind) {
    switch (kind) {
    case PauseRow::Kind::Primary: return theme.primary;
    case PauseRow::Kind::Minor: return theme.minor;
    case PauseRow::Kind::Normal: break;
    }
    return theme.normal;
}

// Wraps a constant text as a function, so that ShowLabels can treat every row alike.
std::function<std::string()> Fixed(std::string text) {
    return [text = std::move(text)] { return text; };
}
} // namespace

PauseRow PauseRow::Resume(std::string text) {
    return {"ResumeButton", Fixed(std::move(text)), [] { PauseMenu::Resume(); }, Kind::Primary};
}

PauseRow PauseRow::Quit(std::function<void()> quit, std::string text) {
    if (!quit) quit = [] { Application::Quit(); };
    return {"QuitButton", Fixed(std::move(text)), std::move(quit), Kind::Minor};
}

// The state is read at each call, so the label follows a setting changed elsewhere after the next
// ShowLabels. With the word "Music" it gives "Music: ON" or "Music: OFF"; an empty `on` reads as
// OFF.
PauseRow PauseRow::Switch(std::string name, std::string word, std::function<bool()> on, std::function<void()> flip) {
    auto label = [word = std::move(word), on = std::move(on)] { return word + (on && on() ? ": ON" : ": OFF"); };
    return {std::move(name), std::move(label), std::move(flip), Kind::Normal};
}

// The menu that woke last is the one Refresh reaches.
void PauseMenu::Awake() { instance = this; }

void PauseMenu::Build(PausePanel panel) {
    const Theme& theme = Theme::Current();
    _rows = std::move(panel.rows);
    const bool keys = !panel.keys.empty();

    // The gap between two rows is the larger of their styles' spaces, not the sum. Rows 100 and 80
    // high with spaces 20 and 30 take 100 + 30 + 80 = 210, so without listed keys the card is 255
    // + 210 + 55 = 520 high.
    float rowsHeight = 0.f;
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        const ButtonStyle& style = StyleOf(theme, _rows[i].kind);
        rowsHeight += style.size.y;
        if (i > 0) rowsHeight += std::max(style.space, StyleOf(theme, _rows[i - 1].kind).space);
    }
    const float titleBand = kTitleBand + (keys ? kKeysAbove : 0.f);
    const float cardHeight = titleBand + rowsHeight + kBelowRows + (keys ? kKeysBelow : 0.f);

    GameObject* root = gameObject();
    _panel = FillNode("PausePanel", root);
    AddImage(_panel, theme.dim, nullptr); // takes the pointer: nothing below is reached
    GameObject* card = Node("Card", _panel, {0.5f, 0.5f}, {820.f, cardHeight}, {0.f, kCardY});
    AddImage(card, theme.card)->raycastTarget = false;
    AddText(Node("Title", card, {0.5f, 1.f}, {800.f, 150.f}, {0.f, -100.f}), panel.title, theme.titleSize, theme.text,
            TextAnchor::MiddleCenter, theme.boldLabels);

    // Rows are children of the panel, not of the card, so the card's offset is added here. For the
    // 520 card the first row's top is 40 + 260 - 255 = 45. The gap rule below must match the one
    // in the height sum, or the rows drift from the margin under them.
    float top = kCardY + cardHeight * 0.5f - titleBand; // of the next row
    _labels.clear();
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        const PauseRow& row = _rows[i];
        const ButtonStyle& style = StyleOf(theme, row.kind);
        if (i > 0) top -= std::max(style.space, StyleOf(theme, _rows[i - 1].kind).space);
        Button* button = MakeButton(_panel, row.name.c_str(), row.label ? row.label() : "", {0.5f, 0.5f}, style.size,
                                    {0.f, top - style.size.y * 0.5f}, style.color, style.fontSize, static_cast<int>(i));
        top -= style.size.y;
        // Keeps the index rather than the row; Press checks it against the rows present at that
        // time.
        button->onClick.AddListener([this, i] { Press(i); });
        _labels.push_back(LabelOf(button));
    }
    if (keys)
        AddText(Node("Keys", card, {0.5f, 0.f}, {780.f, 110.f}, {0.f, 75.f}), panel.keys, theme.hintSize,
                theme.textDim);
    _panel->SetActive(false);
    ShowLabels();
}

void PauseMenu::Press(std::size_t row) {
    if (row >= _rows.size()) return;
    // A copy: the press may rebuild or take the panel away.
    const std::function<void()> press = _rows[row].press;
    if (press) press();
    // The press may have destroyed this menu, so the static reference is asked before any member
    // is used.
    if (instance.get() == this) ShowLabels();
}

void PauseMenu::ShowLabels() {
    for (std::size_t i = 0; i < _rows.size() && i < _labels.size(); ++i)
        if (_labels[i] && _rows[i].label) _labels[i]->SetText(_rows[i].label());
    Redraw();
}

void PauseMenu::Refresh() {
    if (PauseMenu* menu = instance.get()) menu->ShowLabels();
}

void PauseMenu::Pause() {
    if (Host::HasCurrent()) Host::Current().SetPaused(true);
}

void PauseMenu::Resume() {
    if (Host::HasCurrent()) Host::Current().SetPaused(false);
}

bool PauseMenu::Paused() { return Application::isPaused(); }

void PauseMenu::OnApplicationPause(bool paused) {
    Audio::Get().SetPaused(paused);
    // A still picture needs fewer frames, and drawing only when it changes: the
    // paused game and its panel cost next to nothing until a key or the pointer
    // changes something.
    if (RenderSystem* rs = RenderSystem::Current()) rs->SetRedrawOnChange(paused);
    if (paused) {
        // The pause rate is a ceiling: 60 drops to 30 and comes back on resume, while 24 stays. A
        // rate of zero or less is neither capped nor restored.
        _playRate = Application::targetFrameRate();
        if (_playRate > kPausedFrameRate) Application::SetTargetFrameRate(kPausedFrameRate);
    } else if (_playRate > 0) {
        Application::SetTargetFrameRate(_playRate);
        // Zero marks that nothing is left to restore, so a further resume call leaves the rate
        // alone.
        _playRate = 0;
    }
    ShowLabels();
}

void PauseMenu::Update() {
    const bool overlay = OverlayHoldsTheScreen();
    // Every press counts, also two between frames.
    const int toggles = Input::GetKeyPresses(KeyCode::Escape) + Input::GetKeyPresses(KeyCode::P);
    // Paused() is asked anew for each press. Under an overlay a press can still end a pause but
    // not start one.
    for (int i = 0; i < toggles; ++i) {
        if (Paused())
            Resume();
        else if (!overlay)
            Pause();
    }
    // KeyCode::Count marks a row without a key. Row keys also work while the panel is hidden, and
    // the size is read on each turn because a press may rebuild the rows.
    for (std::size_t row = 0; row < _rows.size(); ++row)
        if (_rows[row].key != KeyCode::Count)
            for (int i = Input::GetKeyPresses(_rows[row].key); i > 0; --i) Press(row);
    // An ad or a prompt keeps the screen; a pause from the window ends with it.
    if (Paused() && overlay && !WindowAway()) Resume();
    // A pause kept while the window is away still hides its panel under an overlay.
    if (_panel) _panel->SetActive(Paused() && !overlay);
}

} // namespace Kestrune::UiKit
