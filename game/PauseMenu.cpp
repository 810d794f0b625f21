/*
 * Builds the pause panel and a toast line, and turns keys, button presses and host pause events
 * into settings and panel state. Pause and Resume only tell the host; the frame-rate cap, the
 * audio pause and the redraw mode follow in OnApplicationPause, so a pause the host starts by
 * itself gets the same treatment. Update then reads the paused state every frame and shows or
 * hides the panel to match. Build has to run before the labels and the toast exist, which is why
 * Refresh, Toast and Update test for them first.
 */
#include "game/PauseMenu.h"

#include "engine/core/World.h"
#include "engine/loop/Application.h"
#include "engine/loop/Host.h"
#include "engine/loop/Time.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameAudio.h"
#include "game/Palette.h"
#include "game/UiKit.h"

#include <algorithm>

namespace Kestrune::Game {

using namespace Engine;
using namespace UiKit;

namespace {
bool OverlayHoldsTheScreen() {
    const RenderSystem* rs = RenderSystem::Current();
    return rs && rs->InputBlocked();
}

// Without a render system or a window this is false, so Update treats the window as present and
// may end a pause under an overlay.
bool WindowAway() {
    const RenderSystem* rs = RenderSystem::Current();
    const PlatformWindow* w = rs ? rs->window() : nullptr;
    return w && (w->minimised() || !w->focused());
}

constexpr int kPausedFrameRate = 30;

void Redraw() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->RequestRedraw();
}

std::string OnOff(const char* what, bool on) { return std::string(what) + (on ? ": ON" : ": OFF"); }
} // namespace

void PauseMenu::Awake() { instance = this; }

void PauseMenu::Build(bool showKeys) {
    GameObject* root = gameObject();
    _panel = FillNode("PausePanel", root);
    AddImage(_panel, Palette::Dim, nullptr); // takes the pointer: nothing below is reached
    GameObject* card = Node("Card", _panel, {0.5f, 0.5f}, {820.f, showKeys ? 1220.f : 1080.f}, {0.f, 40.f});
    AddImage(card, Palette::Card)->raycastTarget = false;
    AddText(Node("Title", card, {0.5f, 1.f}, {800.f, 150.f}, {0.f, -100.f}), "PAUSED", 110, Palette::Text,
            TextAnchor::MiddleCenter, true);

    const float x = 0.f;
    // With keys listed the rows sit at 300, 120, -25, -170 and -340, without them 50 lower; the
    // taller card leaves room under QUIT for the key list.
    float y = showKeys ? 300.f : 250.f;
    Button* resume =
        MakeButton(_panel, "ResumeButton", "RESUME", {0.5f, 0.5f}, {600.f, 150.f}, {x, y}, Palette::ButtonGreen, 60, 0);
    resume->onClick.AddListener([] { Resume(); });
    y -= 180.f;
    Button* sound = MakeButton(_panel, "SoundButton", "", {0.5f, 0.5f}, {600.f, 120.f}, {x, y}, Palette::Button, 46, 1);
    sound->onClick.AddListener([] { ToggleSound(); });
    _sound = LabelOf(sound);
    y -= 145.f;
    Button* music = MakeButton(_panel, "MusicButton", "", {0.5f, 0.5f}, {600.f, 120.f}, {x, y}, Palette::Button, 46, 2);
    // The listener keeps a bare this, so the menu has to outlive its button; the button sits under
    // the menu's own object.
    music->onClick.AddListener([this] {
        GameSettings::SetMusicOn(!GameSettings::MusicOn());
        GameSounds::ApplySettings();
        Refresh();
    });
    _music = LabelOf(music);
    y -= 145.f;
    Button* haptics =
        MakeButton(_panel, "HapticsButton", "", {0.5f, 0.5f}, {600.f, 120.f}, {x, y}, Palette::Button, 46, 3);
    haptics->onClick.AddListener([this] {
        GameSettings::SetHapticsOn(!GameSettings::HapticsOn());
        Refresh();
    });
    _haptics = LabelOf(haptics);
    y -= 170.f;
    Button* quit =
        MakeButton(_panel, "QuitButton", "QUIT GAME", {0.5f, 0.5f}, {420.f, 110.f}, {x, y}, Palette::ButtonGrey, 42, 4);
    quit->onClick.AddListener([] { Application::Quit(); });
    if (showKeys)
        AddText(Node("Keys", card, {0.5f, 0.f}, {780.f, 110.f}, {0.f, 75.f}),
                "Space/Enter: press  \xC2\xB7  Esc/P: pause\nM: sound  \xC2\xB7  F11: full screen", 32,
                Palette::TextDim);
    _panel->SetActive(false);

    _toast = Node("Toast", root, {0.5f, 1.f}, {560.f, 100.f}, {0.f, -200.f});
    AddImage(_toast, Palette::Shadow)->raycastTarget = false;
    _toastText = AddText(FillNode("Label", _toast), "", 46, Palette::Text, TextAnchor::MiddleCenter, true);
    _toast->SetActive(false);
    Refresh();
}

// Writes the labels from the stored settings rather than from a copy here, then asks for a redraw,
// as a paused screen is drawn only on change.
void PauseMenu::Refresh() {
    if (_sound) _sound->SetText(OnOff("SOUND", GameSettings::SoundOn()));
    if (_music) _music->SetText(OnOff("MUSIC", GameSettings::MusicOn()));
    if (_haptics) _haptics->SetText(OnOff("HAPTICS", GameSettings::HapticsOn()));
    Redraw();
}

void PauseMenu::Pause() {
    if (Host::HasCurrent()) Host::Current().SetPaused(true);
}

void PauseMenu::Resume() {
    if (Host::HasCurrent()) Host::Current().SetPaused(false);
}

bool PauseMenu::Paused() { return Application::isPaused(); }

// Also works with no menu built: the setting and the audio change, while the refresh and the toast
// are skipped.
void PauseMenu::ToggleSound() {
    GameSettings::SetSoundOn(!GameSettings::SoundOn());
    GameSounds::ApplySettings();
    if (PauseMenu* menu = instance.get()) menu->Refresh();
    Toast(GameSettings::SoundOn() ? "SOUND ON" : "SOUND OFF");
}

void PauseMenu::Toast(const std::string& text) {
    PauseMenu* menu = instance.get();
    if (!menu || !menu->_toast) return;
    menu->_toastText->SetText(text);
    menu->_toast->SetActive(true);
    // A new note replaces the one showing and starts the 1.2 seconds afresh.
    menu->_toastLeft = 1.2f;
    Redraw();
}

void PauseMenu::OnApplicationPause(bool paused) {
    GameSounds::SetPaused(paused);
    // A still picture needs fewer frames, and drawing only when it changes: the
    // paused game and its panel cost next to nothing until a key or the pointer
    // changes something.
    if (RenderSystem* rs = RenderSystem::Current()) rs->SetRedrawOnChange(paused);
    if (paused) {
        _playRate = Application::targetFrameRate();
        // A cap of 60 drops to 30 here, while one of 30 or less stays as it is.
        if (_playRate > kPausedFrameRate) Application::SetTargetFrameRate(kPausedFrameRate);
    } else if (_playRate > 0) {
        // Runs only after a pause stored a cap above zero; clearing it keeps a second resume from
        // setting an old cap again.
        Application::SetTargetFrameRate(_playRate);
        _playRate = 0;
    }
    Refresh();
}

void PauseMenu::Update() {
    const bool overlay = OverlayHoldsTheScreen();
    // Every press counts, also two between frames.
    const int toggles = Input::GetKeyPresses(KeyCode::Escape) + Input::GetKeyPresses(KeyCode::P);
    // Under an overlay a press can still resume, but not start a pause.
    for (int i = 0; i < toggles; ++i) {
        if (Paused())
            Resume();
        else if (!overlay)
            Pause();
    }
    for (int i = Input::GetKeyPresses(KeyCode::M); i > 0; --i) ToggleSound();
    // An ad or a prompt keeps the screen; a pause from the window ends with it.
    if (Paused() && overlay && !WindowAway()) Resume();
    if (_panel) _panel->SetActive(Paused() && !overlay);

    if (_toastLeft > 0.f) {
        // Unscaled time, so the note also runs out while the game is paused.
        _toastLeft -= Time::unscaledDeltaTime();
        if (_toastLeft <= 0.f) {
            _toast->SetActive(false);
            Redraw();
        }
    }
}

} // namespace Kestrune::Game
