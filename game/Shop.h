#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/HostContext.h"

#include <vector>

namespace Kestrune::Engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace Kestrune::Engine

namespace Kestrune::Game {

/// The ball-skin shop: every skin with its look, which are owned, which is worn,
/// the pieces found of the others; a random unlock for RANDOM_UNLOCK_COST coins;
/// tap (or Space) on an owned skin to wear it. It covers the screen it was opened
/// from, on its own canvas, and lives with the game scene.
class Shop : public Engine::Behaviour {
public:
    static inline Engine::ContextValue<Engine::Ref<Shop>> instance; ///< per host (see Engine::HostContext)

    struct Cell {
        int skin = 0;
        Engine::Button* button = nullptr;
        Engine::Image* ball = nullptr;
        Engine::Image* pattern = nullptr;
        Engine::Text* label = nullptr;
        Engine::Image* worn = nullptr;
        Engine::GameObject* lock = nullptr;
    };
    Engine::GameObject* root = nullptr;
    std::vector<Cell> cells;
    Engine::Button* unlockButton = nullptr;
    Engine::Button* closeButton = nullptr;
    Engine::Text* message = nullptr;

    /// Builds the shop's canvas, closed.
    static Shop* Build();
    /// Opens it (reported as visit_shop); nothing when there is no shop.
    static void Open();
    static void Close();
    static bool IsOpen();

    /// RANDOM UNLOCK: with enough coins, one locked skin, never one owned, paid
    /// for, worn and saved at once. False (and a message) otherwise.
    bool BuyRandom();
    /// Wears an owned skin (saved); false for one not owned.
    bool Wear(int skin);
    void Refresh();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    float _messageTime = 0.f;
    int _fresh = -1; ///< the skin just unlocked, which beats for a moment
    float _time = 0.f;
};

} // namespace Kestrune::Game
