#include "engine/platform/Input.h"

#include "engine/platform/HostContext.h"

namespace Kestrune::Engine {

namespace {
struct State {
    bool down = false, up = false, held = false;
    Vector2 pos{};
    std::vector<std::pair<int, Vector2>> raw; // 0 down, 1 up, 2 move
    std::multimap<long long, std::pair<int, Vector2>> script;
};
constinit ContextLocal<State> gInput;
State& S() { return gInput.Get(); }
// Set by the render system, which may serve several hosts of one environment.
struct Mapping {
    Input::ScreenToWorld toWorld = nullptr;
};
constinit ContextLocal<Mapping, ContextScope::Environment> gMapping;
} // namespace

bool Input::GetPointerDown() { return S().down; }
bool Input::GetPointerUp() { return S().up; }
bool Input::GetPointerHeld() { return S().held; }
Vector2 Input::pointerPosition() { return S().pos; }
Vector2 Input::pointerWorldPosition() {
    const ScreenToWorld toWorld = gMapping.Get().toWorld;
    return toWorld ? toWorld(S().pos) : S().pos;
}
void Input::SetScreenToWorld(ScreenToWorld fn) { gMapping.Get().toWorld = fn; }

void Input::FeedDown(Vector2 p) { S().raw.push_back({0, p}); }
void Input::FeedUp(Vector2 p) { S().raw.push_back({1, p}); }
void Input::FeedMove(Vector2 p) { S().raw.push_back({2, p}); }

void Input::ScriptPress(long long frame, Vector2 p) { S().script.insert({frame, {0, p}}); }
void Input::ScriptRelease(long long frame, Vector2 p) { S().script.insert({frame, {1, p}}); }
void Input::ScriptMove(long long frame, Vector2 p) { S().script.insert({frame, {2, p}}); }
void Input::ClearScript() { S().script.clear(); }

void Input::Apply(const Event& e) {
    auto& s = S();
    s.pos = e.pos;
    if (e.kind == Event::Down && !s.held) {
        s.held = true;
        s.down = true;
    } else if (e.kind == Event::Up && s.held) {
        s.held = false;
        s.up = true;
    }
}

void Input::Latch(long long frame) {
    auto& s = S();
    s.down = false;
    s.up = false;
    auto apply = [](int kind, Vector2 p) { Apply(Event{static_cast<Event::Kind>(kind), p}); };
    auto range = s.script.equal_range(frame);
    for (auto it = range.first; it != range.second; ++it) apply(it->second.first, it->second.second);
    for (auto& [kind, p] : s.raw) apply(kind, p);
    s.raw.clear();
}

void Input::Reset() {
    auto& s = S();
    s.down = s.up = s.held = false;
    s.pos = {}; // a new run starts where every run starts, or two runs differ
    s.raw.clear();
    s.script.clear();
}

} // namespace Kestrune::Engine
