// kestrune: opens the game in a window, or runs it headless on the fixed clock.
#include "framework/core/AppCallbacks.h"
#include "game/GameSetup.h"

int main(int argc, char** argv) { return Kestrune::Core::RunApp(argc, argv, Kestrune::Game::Setup()); }
