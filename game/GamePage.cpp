// The ball game as the browser page's script sees it (tests/web, bench/web_measure.py).
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/core/User.h"
#include "game/BallSpawner.h"
#include "game/GameManager.h"
#include "game/GameSetup.h"

#include <optional>

namespace Kestrune::Game {

using namespace Engine;

namespace {

// No value becomes JSON null and a point becomes the array [x, y], so the script can tell a hidden
// control from one at 0, 0.
nlohmann::json Point(std::optional<Vector2> screen) {
    if (!screen) return nullptr;
    return {screen->x, screen->y};
}

// A missing object and one without a Text both read as empty text.
std::string TextOf(GameObject* o) {
    auto* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text() : std::string();
}

// Gives a centre only for an object that is active in the hierarchy, so a control on a hidden
// panel is reported as null.
std::optional<Vector2> CenterOf(GameObject* o) {
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    auto* rt = o->GetComponent<RectTransform>();
    return rt ? rt->ScreenCenter() : std::nullopt;
}

// The point at share `t` along the gauge, at half its height. Corners 0 and 1 are averaged into
// the left end, 2 and 3 into the right one; with ends at x = 100 and 500, t = 0.1 gives 140.
std::optional<Vector2> GaugeAt(float t) {
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->gaugeSlider || !gm->gaugeSlider->gameObject()->activeInHierarchy()) return std::nullopt;
    auto* rt = gm->gaugeSlider->gameObject()->GetComponent<RectTransform>();
    auto c = rt ? rt->GetScreenCorners() : std::nullopt;
    if (!c) return std::nullopt;
    Vector2 left = ((*c)[0] + (*c)[1]) * 0.5f, right = ((*c)[2] + (*c)[3]) * 0.5f;
    return left + (right - left) * t;
}

} // namespace

void WritePageState(Core::AppState& app, nlohmann::ordered_json& out) {
    BallGameState& s = app.game<BallGameState>();
    WriteCounters(ResultOf(s.bot, s.watch), out);
    out["stage"] = Core::User::IsInitialize() ? nlohmann::json(Core::User::Stage()) : nlohmann::json(nullptr);
    // Set to null first, so the key is there without a GameManager too; a value set below replaces
    // it in the same place.
    out["gauge"] = nullptr;
    nlohmann::ordered_json targets = nlohmann::ordered_json::object();
    // Without a spawner these three keys are left out, not set to null.
    if (BallSpawner* spawner = BallSpawner::instance) {
        out["ballPower"] = spawner->ballPower;
        out["basicPower"] = spawner->basicPower;
        out["launcherTouched"] = spawner->isTouch;
    }
    if (GameManager* gm = GameManager::instance) {
        out["gauge"] = gm->gaugeSlider ? nlohmann::json(gm->gaugeSlider->value()) : nlohmann::json(nullptr);
        out["finalPanel"] = gm->finalPanel && gm->finalPanel->activeInHierarchy();
        // startCanvas / 1 game-over panel / 1 score group / 1 score text
        GameObject* over =
            gm->startCanvas && gm->startCanvas->childCount() > 1 ? gm->startCanvas->GetChild(1) : nullptr;
        GameObject* scoreGroup = over && over->childCount() > 1 ? over->GetChild(1) : nullptr;
        out["panelScore"] = TextOf(scoreGroup && scoreGroup->childCount() > 1 ? scoreGroup->GetChild(1) : nullptr);
        out["isContinue"] = gm->isContinue;
        if (gm->startCanvas) {
            GameObject* panel = gm->startCanvas->GetChild(0);
            targets["start"] = Point(CenterOf(panel && panel->childCount() > 1 ? panel->GetChild(1) : nullptr));
        }
        targets["gaugeLow"] = Point(GaugeAt(0.1f));
        targets["gaugeHigh"] = Point(GaugeAt(0.9f));
        GameObject* cont = gm->continuePanel;
        const bool contUp = cont && cont->activeInHierarchy();
        targets["continue"] = Point(contUp ? CenterOf(cont->GetChild(0)) : std::nullopt);
        // NoThanksOn shows this child 2 s after the panel comes up, so until then the target is
        // null.
        targets["decline"] = Point(contUp ? CenterOf(cont->GetChild(1)) : std::nullopt);
        GameObject* retry = gm->retryPanel;
        targets["retry"] = Point(retry && retry->activeInHierarchy() ? CenterOf(retry->GetChild(0)) : std::nullopt);
    }
    // The pause panel's controls, for the phone tests.
    const bool world = World::HasCurrent();
    // The keys are written even when no world exists or the name is not found; their value is then
    // null.
    for (const char* name : {"PauseButton", "ResumeButton", "HapticsButton", "QuitButton"})
        targets[name] = Point(CenterOf(world ? World::Current().FindByName(name) : nullptr));
    out["keyHints"] = world && World::Current().FindByName("Keys") != nullptr;
    // This copies the object, so it has to come after the last target is filled in.
    out["targets"] = targets;
}

} // namespace Kestrune::Game
