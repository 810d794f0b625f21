#pragma once
#include "engine/core/Component.h"
#include "engine/sequence/Sequence.h"

#include <memory>
#include <string>

namespace Kestrune::Statics {
class IParser;
}

namespace Kestrune::Core {

/// The loading scene's loader: creates the game's static-data parser by its type
/// name, loads the static data, and opens the next scene once the data has called
/// back, the bootstrap object is initialised and the loading scene has shown for
/// at least the minimum time. By default: the parser "Kestrune.Statics.Parser"
/// (the framework's, which parses the tables of Statics::Tables), build index 1,
/// 2.2 seconds. A game changes them on the component before its first frame:
///     auto* loader = CreateGameObject("Loader")->AddComponent<Core::Loader>();
///     loader->nextScene = 2;
///     loader->minSeconds = 0.5f;
class Loader : public Engine::Behaviour {
public:
    static constexpr const char* PARSER_TYPE = "Kestrune.Statics.Parser";
    static constexpr float MIN_SECONDS = 2.2f;

    /// Build index of the scene opened when loading is done.
    int nextScene = 1;
    /// The least time the loading scene shows, in seconds of game time.
    float minSeconds = MIN_SECONDS;
    /// The type name the parser is created from (Engine::TypeRegistry).
    std::string parserType = PARSER_TYPE;
    /// A parser to use instead of creating one by name.
    std::shared_ptr<Statics::IParser> parser;

    void Start() override;

private:
    Engine::Sequence FirstFrame();
};

} // namespace Kestrune::Core
