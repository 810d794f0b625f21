#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Input.h"

#include <functional>
#include <string>
#include <vector>

namespace Kestrune::Engine {
class GameObject;
class Text;
} // namespace Kestrune::Engine

namespace Kestrune::UiKit {

/// One control of the pause panel; the panel stands them top to bottom in the
/// order of its list, and the keyboard reaches them in that order.
struct PauseRow {
    /// Which of the theme's button styles it has.
    enum class Kind { Primary, Normal, Minor };

    std::string name;                   ///< its object's name ("ResumeButton")
    std::function<std::string()> label; ///< read when the panel is made and after every press of a row
    std::function<void()> press;
    Kind kind = Kind::Normal;
    /// A key that presses it anywhere in the game, paused or not (Count: none).
    Engine::KeyCode key = Engine::KeyCode::Count;

    /// RESUME: ends the pause.
    static PauseRow Resume(std::string text = "RESUME");
    /// QUIT GAME, kept apart below the others: `quit`, or the application's quit.
    static PauseRow Quit(std::function<void()> quit = {}, std::string text = "QUIT GAME");
    /// A setting that is on or off, shown as "WORD: ON"; a press calls `flip`.
    static PauseRow Switch(std::string name, std::string word, std::function<bool()> on, std::function<void()> flip);
};

/// What the pause panel shows. A game adjusts the rows or adds its own.
struct PausePanel {
    std::string title = "PAUSED";
    std::vector<PauseRow> rows = {PauseRow::Resume(), PauseRow::Quit()};
    /// Lines at the foot of the card, for a player with a keyboard; none when empty.
    std::string keys;
    /// The keys the framework's shell answers to, for a game with no keys of its own.
    static constexpr const char* kShellKeys = "Space/Enter: press  \xC2\xB7  Esc/P: pause  \xC2\xB7  F11: full screen";
};

/// The pause panel and the keys that work everywhere: Escape and P pause and
/// resume, and a row's own key presses it. Pausing is the host's pause
/// (Host::SetPaused), so the framework's pause handlers run, game time stands still
/// and the sounds hold; the panel shows whenever the host is paused, also after a
/// minimise or a focus loss. Over a full-screen ad or a prompt the game does not
/// pause from the keyboard (the ad holds the screen); a pause that came from the
/// window ends there when the window comes back. While paused the frame-rate cap
/// is halved and a frame is drawn only when something changed it
/// (RenderSystem::SetRedrawOnChange).
class PauseMenu : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<Engine::Ref<PauseMenu>> instance; ///< per host (see Engine::HostContext)

    /// Makes the panel under this object's canvas.
    void Build(PausePanel panel);

    static void Pause();
    static void Resume();
    static bool Paused();
    /// Reads the rows' labels again, for a setting changed from elsewhere.
    static void Refresh();

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void Press(std::size_t row);
    void ShowLabels();

    Engine::GameObject* _panel = nullptr;
    std::vector<PauseRow> _rows;
    std::vector<Engine::Text*> _labels; ///< the rows', in their order
    int _playRate = 0;                  ///< the frame-rate cap before the pause, given back at resume
};

} // namespace Kestrune::UiKit
