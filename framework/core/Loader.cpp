#include "framework/core/Loader.h"

#include "engine/core/SceneManager.h"
#include "engine/loop/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/TypeRegistry.h"
#include "framework/core/App.h"
#include "framework/statics/Helper.h"
#include "framework/statics/IParser.h"

#include <memory>

namespace Kestrune::Core {

void Loader::Start() { StartSequence(FirstFrame()); }

Engine::Sequence Loader::FirstFrame() {
    // Shared with the loading callback, which in release builds runs inside Load.
    auto wait = std::make_shared<bool>(false);
    float timer = minSeconds;

    std::shared_ptr<Statics::IParser> tables = parser;
    if (!tables) tables = Engine::TypeRegistry::Create<Statics::IParser>(parserType);
    if (tables) {
        *wait = true;
        Statics::Helper::Init(std::move(tables));
        Statics::Helper::Load([wait](bool /*isSuccess*/) { *wait = false; });
    } else {
        Engine::Log::Error(parserType + " is null");
    }

    // Readiness is looked at after each frame's sequences have run, so a callback
    // or an initialisation that comes in a frame counts in that same frame,
    // whichever sequence happened to resume first.
    co_await Engine::Wait::EndOfFrame{};
    while (*wait || !App::IsInitialized()) {
        timer -= Engine::Time::deltaTime();
        co_await Engine::Wait::EndOfFrame{};
    }
    if (timer > 0.f) co_await Engine::Wait::Seconds{timer};
    Engine::SceneManager::LoadScene(nextScene);
}

} // namespace Kestrune::Core
