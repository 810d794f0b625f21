#include "framework/core/AppState.h"

#include "engine/loop/Host.h"
#include "engine/platform/HostContext.h"

#include <cctype>

namespace Kestrune::Core {

namespace {
// Per host: the runs of the balance tool's threads each have their own.
constinit Engine::ContextLocal<AppState*> gCurrent;
} // namespace

AppState::AppState(GameSetup setup) : _setup(std::move(setup)), _program(ProgramOf(_setup)) {
    if (_setup.newState) _game = _setup.newState();
}

std::string AppState::ProgramOf(const GameSetup& setup) {
    std::string program = setup.program;
    if (program.empty())
        for (char c : setup.product)
            program += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return program;
}

// The host, and with it the context that names this state, goes first: its
// objects may still look at the game's state as they go.
AppState::~AppState() { _runtime.reset(); }

AppState* AppState::Current() { return Engine::HostContext::CurrentOrNull() ? gCurrent.Get() : nullptr; }

void AppState::Adopt(std::unique_ptr<Runtime> runtime) {
    _runtime = std::move(runtime);
    gCurrent.In(_runtime->host().context()) = this;
}

} // namespace Kestrune::Core
