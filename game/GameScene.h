#pragma once

namespace Kestrune::Game {

constexpr int kLoadingSceneIndex = 0;
constexpr int kGameSceneIndex = 1;

/// Builds the game scene: camera, field, launcher, pin layouts, cup and exits,
/// the HUD and the start / game-over canvas, and the game's managers.
void BuildGameScene();

/// Registers the game scene (build index 1) with the scene manager.
void RegisterGameScene();

/// The loading scene (build index 0): the bootstrap object, the loader, the
/// product's name and a progress indicator.
void BuildLoadingScene();
void RegisterLoadingScene();

} // namespace Kestrune::Game
