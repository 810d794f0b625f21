#pragma once
#include "framework/core/GameSetup.h"

namespace Kestrune::Core {

/// The browser page's driver of the app lifecycle (RunApp goes here in a browser
/// build): the persistent folder mounted from IndexedDB before anything reads it,
/// AppInit with the page's arguments (its address's query string, "?seed=3&bot" as
/// "--seed 3 --bot", read by the same table as the desktop's command line), one
/// AppIterate per animation frame, Background and Foreground as the page is hidden
/// and shown, AppQuit when the run ends. The page's script reads the run through
/// kestrune_web_state(): the frame count, the scene, the host's and the storage's
/// state, the simulated ad, the picture's place on the page, what the game's
/// GameSetup::pageState adds, and its "targets" (screen points) as page points.
/// Returns at once; the frames come from the page's event loop. Browser builds only.
int RunWebApp(int argc, char** argv, GameSetup setup);

} // namespace Kestrune::Core
