#pragma once
#include <functional>

namespace Kestrune::Sdk {

/// The rating prompt that the local review flow puts on screen. There is one
/// screen, so there is one prompt. In a window the overlay renderer installs a
/// drawer, calls Draw() in its overlay pass and Close(stars) from its input; the
/// prompt then stays until it is closed. Without a drawer (headless) a launched
/// flow is counted and completes by itself. Main thread only.
class ReviewPrompt {
public:
    using Drawer = std::function<void()>;

    /// An empty drawer goes back to headless behaviour.
    static void SetDrawer(Drawer drawer);
    static bool HasDrawer();

    /// How many review flows were launched (shown or, headless, completed at once).
    static int RequestCount();
    static bool Requested() { return RequestCount() > 0; }
    /// True while the prompt waits for the user.
    static bool Visible();
    /// Runs the drawer when the prompt is visible.
    static void Draw();
    /// The user's answer: 1 to 5 stars, 0 for "not now". Ends the flow; a no-op
    /// when nothing is visible.
    static void Close(int stars);
    /// Stars of the last closed prompt (0 when none).
    static int LastRating();

    /// The review service's side: shows the prompt and calls `onClosed` when the
    /// flow is over. Returns false when a prompt is already up (the flow then
    /// completes at once without a second prompt).
    static bool Open(std::function<void()> onClosed);

    /// Forgets counts and any open prompt; keeps the drawer. Tests.
    static void Reset();
};

} // namespace Kestrune::Sdk
