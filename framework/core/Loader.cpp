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
    float timer = MIN_SECONDS;

    std::unique_ptr<Statics::IParser> parser = Engine::TypeRegistry::Create<Statics::IParser>(PARSER_TYPE);
    if (parser) {
        *wait = true;
        Statics::Helper::Init(std::shared_ptr<Statics::IParser>(std::move(parser)));
        Statics::Helper::Load([wait](bool /*isSuccess*/) { *wait = false; });
    } else {
        Engine::Log::Error(std::string(PARSER_TYPE) + " is null");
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
    Engine::SceneManager::LoadScene(1);
}

} // namespace Kestrune::Core
