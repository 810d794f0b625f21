#pragma once
#include "engine/core/Component.h"
#include "engine/sequence/Sequence.h"

namespace Kestrune::Core {

/// The loading scene's loader: creates the game's static-data parser by its type
/// name, loads the static data, and opens the game scene (build index 1) once the
/// data has called back, the bootstrap object is initialised and the loading scene
/// has shown for at least 2.2 seconds.
class Loader : public Engine::Behaviour {
public:
    static constexpr const char* PARSER_TYPE = "Kestrune.Statics.Parser";
    static constexpr float MIN_SECONDS = 2.2f;

    void Start() override;

private:
    Engine::Sequence FirstFrame();
};

} // namespace Kestrune::Core
