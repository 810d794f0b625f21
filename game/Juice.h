#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/HostContext.h"

namespace Kestrune::Engine {
class GameObject;
class Image;
class Text;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

/// The small rewards of play: cup hits in quick succession build a combo (a higher
/// note and a larger "+1" each), a burst of balls flashes the screen and shakes
/// the camera, a lit zone now and then gives a piece of a skin, and passing the old
/// best shows "NEW BEST!" at that moment. All of it is a handful of renderers and
/// numbers per frame, whatever the number of balls.
class Juice : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<Engine::Ref<Juice>> instance; ///< per host (see Engine::HostContext)
    /// Cup hits closer together than this (game seconds) are one combo.
    static constexpr float kComboWindow = 0.8f;
    /// One lit zone in this many gives a piece.
    static constexpr unsigned kPieceOdds = 5;

    Engine::Image* flash = nullptr;
    Engine::GameObject* toast = nullptr;
    Engine::Text* toastText = nullptr;

    /// Its canvas (under the HUD) with the flash and the toast.
    static Juice* Build();
    /// A ball went into the cup at `at`: the "+1", its note and the combo.
    static void CupHit(Engine::Vector2 at);
    /// A ball took a lit zone at `at`: the flash, the shake, maybe a piece.
    static void ZoneTaken(Engine::Vector2 at);

    int combo() const { return _combo; }
    /// Whether a zone take with this number in this stage gives a piece: the
    /// same game gives the same pieces.
    static bool GivesPiece(int stage, int take);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Toast(const std::string& text);
    int _combo = 0;
    double _lastCup = -10.0;
    int _takes = 0;
    float _shake = 0.f;
    float _flash = 0.f;
    float _toastTime = -1.f;
    bool _bestShown = false;
    Engine::GameObject* _camera = nullptr;
    Engine::Vector3 _cameraHome{};
};

} // namespace Kestrune::Game
