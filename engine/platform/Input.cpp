/*
 * Turns queued pointer and key events into a per-frame snapshot that game code can query. The Feed
 * and Script calls only store events. Latch then applies those due for the given frame, and the
 * getters read the result until the next Latch. Press and release flags last one frame, while held
 * state and position carry over. Storage is looked up through the current context on every call,
 * so feeding, latching and reading must happen under the same one.
 */
#include "engine/platform/Input.h"

#include "engine/platform/HostContext.h"

#include <array>

namespace Kestrune::Engine {

namespace {
constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);
struct State {
    bool down = false, up = false, held = false;
    Vector2 pos{};
    std::vector<std::pair<int, Vector2>> raw; // 0 down, 1 up, 2 move
    // Events with the same frame number keep their insertion order. Latch does not erase them, so
    // latching that number again replays them.
    std::multimap<long long, std::pair<int, Vector2>> script;
    std::array<bool, kKeys> keyHeld{};
    std::array<int, kKeys> keyPresses{};
    std::vector<std::pair<KeyCode, bool>> rawKeys;
    std::multimap<long long, std::pair<KeyCode, bool>> keyScript;
    bool anyEvent = false;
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
    // Read from the environment's state, while the position comes from the context's own, so hosts
    // sharing an environment share one mapping.
    const ScreenToWorld toWorld = gMapping.Get().toWorld;
    return toWorld ? toWorld(S().pos) : S().pos;
}
void Input::SetScreenToWorld(ScreenToWorld fn) { gMapping.Get().toWorld = fn; }

bool Input::GetKeyDown(KeyCode key) { return GetKeyPresses(key) > 0; }
bool Input::AnyEventThisFrame() { return S().anyEvent; }
int Input::GetKeyPresses(KeyCode key) {
    // Count is a valid enum value but one past the end of the array, so it must be turned away
    // before indexing.
    return key < KeyCode::Count ? S().keyPresses[static_cast<std::size_t>(key)] : 0;
}
bool Input::GetKey(KeyCode key) { return key < KeyCode::Count && S().keyHeld[static_cast<std::size_t>(key)]; }

void Input::FeedKey(KeyCode key, bool down) {
    if (key < KeyCode::Count) S().rawKeys.push_back({key, down});
}

void Input::FeedDown(Vector2 p) { S().raw.push_back({0, p}); }
void Input::FeedUp(Vector2 p) { S().raw.push_back({1, p}); }
void Input::FeedMove(Vector2 p) { S().raw.push_back({2, p}); }

void Input::ScriptPress(long long frame, Vector2 p) { S().script.insert({frame, {0, p}}); }
void Input::ScriptRelease(long long frame, Vector2 p) { S().script.insert({frame, {1, p}}); }
void Input::ScriptMove(long long frame, Vector2 p) { S().script.insert({frame, {2, p}}); }
void Input::ScriptKey(long long frame, KeyCode key) {
    if (key >= KeyCode::Count) return;
    S().keyScript.insert({frame, {key, true}});
    // With ScriptKey called for frame 10 and then 11, frame 11 holds the release first and the new
    // press second, so the key counts as pressed again.
    S().keyScript.insert({frame + 1, {key, false}});
}
void Input::ClearScript() {
    S().script.clear();
    S().keyScript.clear();
}

// The position follows every event, even a Down while already held or an Up while not held, which
// otherwise change nothing. A Down and Up in one frame leave both flags set and held false.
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
    // The stored codes 0, 1 and 2 are cast straight to Event::Kind, so they must match its order
    // Down, Up, Move.
    auto apply = [](int kind, Vector2 p) { Apply(Event{static_cast<Event::Kind>(kind), p}); };
    auto range = s.script.equal_range(frame);
    auto keys = s.keyScript.equal_range(frame);
    // Must be worked out before the raw queues are cleared below.
    s.anyEvent = range.first != range.second || keys.first != keys.second || !s.raw.empty() || !s.rawKeys.empty();
    // Scripted events go first, so on a shared frame the last raw event decides the final
    // position.
    for (auto it = range.first; it != range.second; ++it) apply(it->second.first, it->second.second);
    for (auto& [kind, p] : s.raw) apply(kind, p);
    s.raw.clear();

    s.keyPresses.fill(0);
    auto key = [&s](KeyCode k, bool down) {
        const auto i = static_cast<std::size_t>(k);
        // Only a change from released to held counts: down, up, down between two latches gives 2,
        // while down, down gives 1.
        if (down && !s.keyHeld[i]) ++s.keyPresses[i];
        s.keyHeld[i] = down;
    };
    for (auto it = keys.first; it != keys.second; ++it) key(it->second.first, it->second.second);
    for (auto& [k, down] : s.rawKeys) key(k, down);
    s.rawKeys.clear();
}

void Input::Reset() {
    auto& s = S();
    s.down = s.up = s.held = false;
    s.pos = {}; // a new run starts where every run starts, or two runs differ
    s.raw.clear();
    s.script.clear();
    s.keyHeld.fill(false);
    s.keyPresses.fill(0);
    s.rawKeys.clear();
    s.keyScript.clear();
    s.anyEvent = false;
}

namespace {
// These tables follow the declaration order of KeyCode; a key added or moved there must be matched
// here.
constexpr std::string_view kControlNames[] = {"Escape", "Space", "Return", "Tab",  "Backspace",
                                              "Up",     "Down",  "Left",   "Right"};
constexpr std::string_view kLetterNames[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                             "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr std::string_view kDigitNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr std::string_view kFunctionNames[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                               "F7", "F8", "F9", "F10", "F11", "F12"};
} // namespace

std::string_view KeyName(KeyCode key) {
    auto at = [](KeyCode k) { return static_cast<std::size_t>(k); };
    const std::size_t i = at(key);
    // The ranges are tested in ascending order, so each test needs only an upper bound. D is 12
    // and A is 9, which gives index 3 in the letters.
    if (i < at(KeyCode::A)) return kControlNames[i];
    if (i <= at(KeyCode::Z)) return kLetterNames[i - at(KeyCode::A)];
    if (i <= at(KeyCode::Alpha9)) return kDigitNames[i - at(KeyCode::Alpha0)];
    if (i <= at(KeyCode::F12)) return kFunctionNames[i - at(KeyCode::F1)];
    return {};
}

std::optional<KeyCode> KeyNamed(std::string_view name) {
    for (std::size_t i = 0; i < kKeys; ++i)
        if (KeyName(static_cast<KeyCode>(i)) == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

} // namespace Kestrune::Engine
