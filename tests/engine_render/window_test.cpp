/*
 * Checks the window backend from outside, by putting hand-built SDL events on the queue and
 * letting the host run frames. An event has no effect until a later RunFrame or Run, so each check
 * follows the order push, run, read. Results are read from the global Input and Screen, from the
 * host's pause and quit flags, and from the renderer's count of presented frames. That count is
 * how the tests tell a drawn frame from a skipped one.
 */
#include "engine/core/World.h"
#include "engine/loop/Host.h"
#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/WindowRenderer.h"

#include <SDL.h>
#include <functional>
#include <gtest/gtest.h>

namespace Kestrune::Engine {
namespace {

/// The window backend on SDL's dummy video driver: a real SDL window and event
/// queue, without a display.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this hint when its video subsystem starts, so it has to be set before Open
        // builds the first RenderSystem.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        Log::SetMuted(true);
        host = std::make_unique<Host>(HostConfig{});
        Open(RenderConfig{});
    }
    // Replaces the render system with one built from rc, so a test can choose its own settings
    // after SetUp. The host works with a raw pointer, so the old system is taken off it before
    // being destroyed. Headless is forced off whatever the caller passed, since these tests need a
    // WindowRenderer.
    void Open(RenderConfig rc) {
        if (render) host->RemoveSystem(render.get());
        render.reset();
        rc.headless = false;
        render = std::make_unique<RenderSystem>(rc);
        host->AddSystem(render.get());
        // The cast gives null when the renderer is of another kind, which is why each test asserts
        // on window before using it.
        window = dynamic_cast<WindowRenderer*>(&render->renderer());
    }
    // Zero-initialising the event leaves key.repeat at 0, so a key-down from here counts as a
    // fresh press. SDL copies the event into its queue, so a local is enough.
    static void PushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    void TearDown() override {
        render.reset();
        host.reset();
        Log::SetMuted(false);
    }
    // SDL keeps the coordinates of motion and button events in different union members, hence the
    // branch. Any type other than motion is filled in as a left button event.
    static void PushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    static void PushWindow(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }

    std::unique_ptr<Host> host;
    std::unique_ptr<RenderSystem> render;
    // Points into the renderer that render owns. It is valid only until render is replaced, and
    // Open sets it again.
    WindowRenderer* window = nullptr;
};

TEST_F(WindowTest, EventsBecomePointerInputPauseAndQuit) {
    ASSERT_NE(window, nullptr) << "the window backend did not start on the dummy driver";
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    PushMouse(SDL_MOUSEBUTTONDOWN, 100, 200);
    host->RunFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_EQ(Input::pointerPosition(), (Vector2{100.f, 200.f}));
    // Both events are handled in one frame, so the position read afterwards is that of the later
    // one, the release at (130, 220).
    PushMouse(SDL_MOUSEMOTION, 120, 210);
    PushMouse(SDL_MOUSEBUTTONUP, 130, 220);
    host->RunFrame();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_EQ(Input::pointerPosition(), (Vector2{130.f, 220.f}));

    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    host->RunFrame();
    EXPECT_TRUE(host->paused());
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    host->RunFrame();
    EXPECT_FALSE(host->paused());
    // The background and foreground notices are event types of their own, not kinds of
    // SDL_WINDOWEVENT, so PushWindow cannot send them.
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&bg);
    host->RunFrame();
    EXPECT_TRUE(host->paused());
    bg.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&bg);
    host->RunFrame();
    EXPECT_FALSE(host->paused());

    PushWindow(SDL_WINDOWEVENT_CLOSE);
    host->Run(10);
    EXPECT_TRUE(host->quitRequested());
    EXPECT_GE(window->presentedFrames(), 1);
}

TEST_F(WindowTest, AWiderWindowLetterboxesThePictureAndMapsThePointerIntoIt) {
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window->window(), 1080, 960);
    host->RunFrame(); // the resize event arrives
    // The 540x960 picture fits at scale 1, the smaller of 1080/540 = 2 and 960/960 = 1. The spare
    // width of 1080 - 540 = 540 is split into bars of 270 on each side.
    EXPECT_EQ(window->letterbox(), (RectInt{270, 0, 540, 960}));
    EXPECT_EQ(Screen::width(), 540);
    // The pointer is given in window coordinates: 370 less the left bar of 270 is 100 in the
    // picture.
    PushMouse(SDL_MOUSEBUTTONDOWN, 370, 100);
    host->RunFrame();
    EXPECT_EQ(Input::pointerPosition(), (Vector2{100.f, 100.f}));
    PushMouse(SDL_MOUSEBUTTONUP, 370, 100);
    host->RunFrame();

    SDL_SetWindowSize(window->window(), 1080, 1920); // twice as large: a sharper picture
    host->RunFrame();
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    const std::string path = testing::TempDir() + "kestrune_window_shot.png";
    EXPECT_TRUE(render->SaveScreenshot(path));
    std::remove(path.c_str());
}

TEST_F(WindowTest, KeysReachInputAndF11TogglesFullscreen) {
    ASSERT_NE(window, nullptr);
    PushKey(SDL_KEYDOWN, SDLK_p);
    PushKey(SDL_KEYDOWN, SDLK_KP_ENTER);
    host->RunFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::P));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    PushKey(SDL_KEYUP, SDLK_p);
    // Built by hand because PushKey always sends a repeat of 0.
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.sym = SDLK_RETURN;
    repeat.key.repeat = 1;
    SDL_PushEvent(&repeat);
    host->RunFrame();
    EXPECT_FALSE(Input::GetKey(KeyCode::P));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return)) << "key repeat is not a new press";

    ASSERT_NE(render->window(), nullptr);
    EXPECT_FALSE(render->window()->fullscreen());
    PushKey(SDL_KEYDOWN, SDLK_F11);
    host->RunFrame();
    EXPECT_TRUE(render->window()->fullscreen());
    // The release comes before the second press, so F11 goes down anew and toggles back, even with
    // both events in one frame.
    PushKey(SDL_KEYUP, SDLK_F11);
    PushKey(SDL_KEYDOWN, SDLK_F11);
    host->RunFrame();
    EXPECT_FALSE(render->window()->fullscreen());
}

TEST_F(WindowTest, FocusLossPausesAndAMinimisedWindowDrawsNothingUntilTheAppResumes) {
    RenderConfig rc;
    rc.pauseOnFocusLoss = true;
    rc.resumeOnRestore = false; // the app resumes from its own pause panel
    Open(rc);
    ASSERT_NE(window, nullptr);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    host->RunFrame();
    EXPECT_TRUE(host->paused());
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    host->RunFrame();
    EXPECT_TRUE(host->paused()) << "coming back does not resume by itself";
    // Clears the focus pause, so that the next paused check can only be met by the minimise event.
    host->SetPaused(false);

    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    host->RunFrame();
    EXPECT_TRUE(host->paused());
    EXPECT_TRUE(render->minimised());
    const long long presented = window->presentedFrames();
    host->Run(3);
    EXPECT_EQ(window->presentedFrames(), presented) << "a minimised window is not drawn";
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    host->RunFrame();
    EXPECT_FALSE(render->minimised());
    EXPECT_TRUE(host->paused());
    // The one frame after the restore is drawn although the host is still paused: being minimised
    // stops drawing, being paused does not.
    EXPECT_EQ(window->presentedFrames(), presented + 1);
}

// A still screen is drawn when something may have changed it, and not otherwise.
TEST_F(WindowTest, RedrawingOnlyOnChangeDrawsForInputWindowEventsAndRequests) {
    ASSERT_NE(window, nullptr);
    host->Run(3);
    render->SetRedrawOnChange(true);
    // Returns how many frames were presented in the ten host frames after cause. The count is read
    // after cause has run, so anything presented inside cause itself is left out.
    auto drawnOver = [&](auto&& cause) {
        cause();
        const long long before = window->presentedFrames();
        host->Run(10);
        return window->presentedFrames() - before;
    };
    struct Case {
        const char* what;
        std::function<void()> cause;
        long long drawn;
    };
    // The cases share one window and run in order, so each starts from the still screen the one
    // before left. A change costs two presented frames out of ten, then drawing stops; the empty
    // causes show that nothing else keeps it going.
    const std::vector<Case> cases = {
        {"switching it on draws the frames that show the switch", [] {}, 2},
        {"nothing new", [] {}, 0},
        {"a key", [] { PushKey(SDL_KEYDOWN, SDLK_TAB); }, 2},
        {"its release", [] { PushKey(SDL_KEYUP, SDLK_TAB); }, 2},
        {"a pointer move", [] { PushMouse(SDL_MOUSEMOTION, 10, 10); }, 2},
        {"the window uncovered", [] { PushWindow(SDL_WINDOWEVENT_EXPOSED); }, 2},
        {"a request", [&] { render->RequestRedraw(); }, 2},
        {"an overlay", [&] { render->RemoveOverlay(render->AddOverlay([](Renderer&) {})); }, 2},
        {"nothing again", [] {}, 0},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (first) {
            // The switch's own frames are counted from where it was made.
            const long long before = window->presentedFrames();
            host->Run(10);
            EXPECT_EQ(window->presentedFrames() - before, c.drawn);
            first = false;
            continue;
        }
        EXPECT_EQ(drawnOver(c.cause), c.drawn);
    }
    const long long before = window->presentedFrames();
    render->DrawFrame();
    EXPECT_EQ(window->presentedFrames(), before + 1) << "an explicit frame is always drawn";
    render->SetRedrawOnChange(false);
    // With the switch off again, all ten frames are presented without any cause.
    EXPECT_EQ(drawnOver([] {}), 10);
}

} // namespace
} // namespace Kestrune::Engine
