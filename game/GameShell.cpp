/*
 * Dresses the framework's shared screens in the game's colours and adds the game's own switches to
 * the pause panel. Build installs the theme, then hands the framework a panel with three extra
 * rows whose callbacks flip GameSettings. After a sound or music change the audio is told to apply
 * the settings.
 */
#include "game/GameShell.h"

#include "framework/ui/PauseMenu.h"
#include "framework/ui/Shell.h"
#include "framework/ui/Toast.h"
#include "game/GameAudio.h"
#include "game/Palette.h"

namespace Kestrune::Game {

using UiKit::PauseRow;

UiKit::Theme GameShell::Theme() {
    UiKit::Theme theme;
    theme.text = Palette::Text;
    theme.textDim = Palette::TextDim;
    theme.veil = Palette::Background;
    theme.dim = Palette::Dim;
    theme.card = Palette::Card;
    theme.toast = Palette::Shadow;
    theme.focus = Palette::Focus;
    theme.accent = Palette::Buff;
    theme.primary.color = Palette::ButtonGreen;
    theme.normal.color = Palette::Button;
    theme.minor.color = Palette::ButtonGrey;
    theme.pressSound = [] { GameSounds::Play(Sfx::Button, 0.7f); };
    return theme;
}

Engine::GameObject* GameShell::Build(bool showKeys) {
    UiKit::Theme::Set(Theme());
    UiKit::PausePanel panel;
    // The row gets the getter SoundOn itself, not its present value, so the state can be asked for
    // again after a toggle.
    PauseRow sound = PauseRow::Switch("SoundButton", "SOUND", GameSettings::SoundOn, ToggleSound);
    sound.key = Engine::KeyCode::M;
    PauseRow music = PauseRow::Switch("MusicButton", "MUSIC", GameSettings::MusicOn, [] {
        GameSettings::SetMusicOn(!GameSettings::MusicOn());
        GameSounds::ApplySettings();
    });
    PauseRow haptics = PauseRow::Switch("HapticsButton", "HAPTICS", GameSettings::HapticsOn,
                                        [] { GameSettings::SetHapticsOn(!GameSettings::HapticsOn()); });
    // Between RESUME and QUIT GAME.
    panel.rows.insert(panel.rows.begin() + 1, {sound, music, haptics});
    if (showKeys) panel.keys = "Space/Enter: press  \xC2\xB7  Esc/P: pause\nM: sound  \xC2\xB7  F11: full screen";
    return UiKit::BuildShell(std::move(panel));
}

// The setting is flipped first, because the audio, the refreshed panel and the note are all meant
// to go by the new value.
void GameShell::ToggleSound() {
    GameSettings::SetSoundOn(!GameSettings::SoundOn());
    GameSounds::ApplySettings();
    UiKit::PauseMenu::Refresh();
    UiKit::Toast::Show(GameSettings::SoundOn() ? "SOUND ON" : "SOUND OFF");
}

} // namespace Kestrune::Game
