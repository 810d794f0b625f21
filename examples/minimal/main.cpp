// Minimal: a template game on the Kestrune framework. Tap the falling balls.
#include "Scenes.h"
#include "framework/core/AppCallbacks.h"

int main(int argc, char** argv) {
    Kestrune::Core::GameSetup game = Minimal::Setup();
    game.product = "Minimal";
    game.version = "1.0.0";
    return Kestrune::Core::RunApp(argc, argv, game);
}
