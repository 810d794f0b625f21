#pragma once

namespace Kestrune::Engine::Demo {

/// A small scene that shows the engine working before the game exists: a camera
/// over a 10.8 × 19.2 unit field of static pins, balls that drop from the top
/// every few frames, bounce through the pins and are removed below the field, a
/// world-space "+1" text that rises from each removed ball, and a screen canvas
/// with a title, a ball counter and a button. With a Physics2D system on the host
/// the balls are physics bodies; without one a small behaviour lets them fall.
///
///     SceneManager::Register(0, "Demo", Demo::BuildFallingBallsScene);
void BuildFallingBallsScene();

} // namespace Kestrune::Engine::Demo
