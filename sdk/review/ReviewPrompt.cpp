/*
 * Holds the state of the one rating prompt and decides whether a flow waits for an answer or ends
 * at once. Open stores the continuation while a drawer is installed, and Close later takes it out
 * and runs it. Without a drawer, Open runs it directly.
 */
#include "sdk/review/ReviewPrompt.h"

#include "engine/platform/HostContext.h"

#include <algorithm>
#include <utility>

namespace Kestrune::Sdk {

namespace {
struct PromptState {
    ReviewPrompt::Drawer drawer;
    std::function<void()> onClosed;
    bool visible = false;
    int requests = 0;
    int lastRating = 0;
};
// Per environment, like the review service that opens it and the overlay that draws it.
constinit Engine::ContextLocal<PromptState, Engine::ContextScope::Environment> gPrompt;
PromptState& State() { return gPrompt.Get(); }
} // namespace

void ReviewPrompt::SetDrawer(Drawer drawer) { State().drawer = std::move(drawer); }
bool ReviewPrompt::HasDrawer() { return static_cast<bool>(State().drawer); }
int ReviewPrompt::RequestCount() { return State().requests; }
bool ReviewPrompt::Visible() { return State().visible; }
int ReviewPrompt::LastRating() { return State().lastRating; }

void ReviewPrompt::Draw() {
    auto& s = State();
    if (s.visible && s.drawer) s.drawer();
}

bool ReviewPrompt::Open(std::function<void()> onClosed) {
    auto& s = State();
    if (s.visible) {
        // The second flow ends without being counted, and the first prompt keeps its own
        // continuation.
        if (onClosed) onClosed();
        return false;
    }
    ++s.requests;
    if (!s.drawer) {
        if (onClosed) onClosed();
        return true;
    }
    s.visible = true;
    s.onClosed = std::move(onClosed);
    return true;
}

void ReviewPrompt::Close(int stars) {
    auto& s = State();
    if (!s.visible) return;
    s.visible = false;
    // Out-of-range answers are pulled in: 7 becomes 5 and -1 becomes 0.
    s.lastRating = std::clamp(stars, 0, 5);
    // The state is already closed and the continuation taken out before it runs, so it may open
    // another prompt.
    auto done = std::exchange(s.onClosed, {});
    if (done) done();
}

void ReviewPrompt::Reset() {
    auto& s = State();
    // The waiting continuation is discarded, not called.
    s.onClosed = {};
    s.visible = false;
    s.requests = 0;
    s.lastRating = 0;
}

} // namespace Kestrune::Sdk
