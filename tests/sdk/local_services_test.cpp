#include "SdkTestSupport.h"

#include "engine/loop/Host.h"
#include "engine/platform/Input.h"
#include "engine/platform/MainThread.h"
#include "engine/render/RenderSystem.h"
#include "sdk/Services.h"
#include "sdk/analytics/LocalAppAnalytics.h"
#include "sdk/analytics/RecordingAppAnalytics.h"
#include "sdk/haptics/LocalHaptics.h"
#include "sdk/review/LocalReview.h"
#include "sdk/review/ReviewPrompt.h"
#include "sdk/review/ReviewPromptOverlay.h"
#include "sdk/social/LocalSocial.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace Kestrune;
using namespace Kestrune::Sdk;

namespace {

class LocalServicesTest : public testing::Test {
protected:
    // An empty drawer puts the prompt in its headless mode; tests that want it to stay up install
    // their own drawer or the overlay.
    void SetUp() override {
        Engine::MainThread::Clear();
        ReviewPrompt::SetDrawer({});
        ReviewPrompt::Reset();
    }
    // Callbacks left in the queue may capture locals of the finished test by reference, so they
    // are discarded and not run. Services are reset here because the fixture's members, the data
    // directory among them, are destroyed only after TearDown.
    void TearDown() override {
        Engine::MainThread::Clear();
        ReviewPrompt::SetDrawer({});
        ReviewPrompt::Reset();
        Services::Reset();
    }
    Sdk::Testing::TempDataDir dir;
    Sdk::Testing::LogCapture log;
};

} // namespace

TEST_F(LocalServicesTest, SocialComesUpOnTheMainThreadAndCountsActivationsOnlyOnceUp) {
    LocalSocial social;
    social.ActivateApp();
    EXPECT_EQ(social.refusedActivations(), 1);
    EXPECT_EQ(log.Texts(Engine::LogType::Warning).size(), 1u);

    int completions = 0;
    // The callback activates the app itself, which succeeds only if the service already counts as
    // initialised when it calls back. That gives activation 1; the resume below makes 2, and the
    // early refused call is in neither.
    social.Init([&] {
        ++completions;
        social.ActivateApp();
    });
    EXPECT_FALSE(social.IsInitialized()) << "the platform comes up between frames, not inside Init";
    EXPECT_EQ(completions, 0);
    Engine::MainThread::Drain();
    EXPECT_TRUE(social.IsInitialized());
    EXPECT_EQ(completions, 1);
    social.ActivateApp(); // a resume
    EXPECT_EQ(social.activations(), 2);
}

TEST_F(LocalServicesTest, HeadlessReviewFlowCompletesByItself) {
    LocalReview review;
    std::optional<ReviewInfo> info;
    // Starts as an error so that the NoError below can only have come from the callback.
    ReviewErrorCode requestCode = ReviewErrorCode::InternalError;
    review.RequestReviewInfo([&](ReviewErrorCode code, std::optional<ReviewInfo> i) {
        requestCode = code;
        info = i;
    });
    EXPECT_FALSE(info) << "the answer comes on the main thread later";
    Engine::MainThread::Drain();
    EXPECT_EQ(requestCode, ReviewErrorCode::NoError);
    ASSERT_TRUE(info);

    std::vector<ReviewErrorCode> launches;
    review.LaunchReviewFlow(*info, [&](ReviewErrorCode code) { launches.push_back(code); });
    review.LaunchReviewFlow(*info, [&](ReviewErrorCode code) { launches.push_back(code); }); // information is good once
    review.LaunchReviewFlow(ReviewInfo{999}, [&](ReviewErrorCode code) { launches.push_back(code); });
    Engine::MainThread::Drain();
    // The results keep the order of the calls: the first launch uses up the information, the
    // second repeats it, and the third carries a number that no request handed out.
    EXPECT_THAT(launches, testing::ElementsAre(ReviewErrorCode::NoError, ReviewErrorCode::InvalidRequest,
                                               ReviewErrorCode::InvalidRequest));
    // Refused launches never reach the prompt: one request for three calls, and one warning for
    // each of the two refusals.
    EXPECT_EQ(ReviewPrompt::RequestCount(), 1);
    EXPECT_FALSE(ReviewPrompt::Visible());
    EXPECT_EQ(log.Texts(Engine::LogType::Warning).size(), 2u);
}

TEST_F(LocalServicesTest, WindowedReviewPromptStaysUntilTheUserAnswers) {
    int draws = 0;
    // Having a drawer is what makes the prompt wait; the counter shows how often it is really
    // asked to draw.
    ReviewPrompt::SetDrawer([&] { ++draws; });
    LocalReview review;
    std::optional<ReviewInfo> info;
    review.RequestReviewInfo([&](ReviewErrorCode, std::optional<ReviewInfo> i) { info = i; });
    Engine::MainThread::Drain();
    ASSERT_TRUE(info);

    int done = 0;
    review.LaunchReviewFlow(*info, [&](ReviewErrorCode) { ++done; });
    EXPECT_TRUE(ReviewPrompt::Visible());
    ReviewPrompt::Draw();
    ReviewPrompt::Draw();
    // Drained before the check, so that a completion wrongly queued by the launch or by drawing
    // would show up here.
    Engine::MainThread::Drain();
    EXPECT_EQ(done, 0) << "the flow waits for the prompt";
    // Closing records the rating, while the caller hears of it through the queue after the next
    // drain. The Draw that follows must not reach the drawer, so the count stays at 2.
    ReviewPrompt::Close(4);
    ReviewPrompt::Draw(); // closed: nothing drawn
    Engine::MainThread::Drain();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(ReviewPrompt::LastRating(), 4);
}

TEST_F(LocalServicesTest, FailingReviewRequestGivesAnErrorAndNoInformation) {
    LocalReview review;
    review.SetRequestError(ReviewErrorCode::ServiceUnavailable);
    // The checks inside the callback would pass silently if it never ran; this flag makes sure
    // that it did.
    bool called = false;
    review.RequestReviewInfo([&](ReviewErrorCode code, std::optional<ReviewInfo> info) {
        called = true;
        EXPECT_EQ(code, ReviewErrorCode::ServiceUnavailable);
        EXPECT_FALSE(info);
    });
    Engine::MainThread::Drain();
    EXPECT_TRUE(called);
}

TEST_F(LocalServicesTest, HapticsIgnoreUnknownKindsAndAMissingDeviceWithoutAnError) {
    LocalHaptics haptics;
    // Values from outside the enumeration (a table, a cast) change nothing.
    haptics.Play(static_cast<HapticType>(-1));
    haptics.Play(static_cast<HapticType>(4));
    // The total over all kinds, so an out-of-range value counted under any kind would show.
    EXPECT_EQ(haptics.pulses(), 0);
    haptics.Play(HapticType::Warning);
    EXPECT_EQ(haptics.pulses(HapticType::Warning), 1);
    // Headless there is no device: the pulse is counted, nothing plays, and that is
    // no error.
    if (!haptics.hasDevice()) {
        EXPECT_EQ(haptics.played(), 0);
    }
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(log.Warnings().empty());
}

// The app forwards its warnings and errors into the crash log of whatever app
// analytics is in place. A local service replaced while its last write fails
// warns from inside the replacement: the warning must reach the new service, and
// the replacement must not wait on itself.
TEST_F(LocalServicesTest, AReplacedServiceWhoseLastWriteFailsWarnsIntoItsSuccessor) {
    Services::Reset();
    // A regular file takes the name of the folder, so creating the folder fails and the buffered
    // event can't be written. The temporary stream closes at the end of this statement.
    std::ofstream(dir.path() + "/analytics") << "a file where the folder should be";
    Services::AppAnalytics().LogEvent("level_start", "level_name", 1);
    // Looks the service up when a message arrives, not when the listener is added. During the
    // replacement this decides who gets the warning, and a lookup that waited for the replacement
    // to finish would hang.
    const std::size_t forwarder =
        Engine::Log::AddListener([](const std::string& text, const std::string&, Engine::LogType type) {
            if (type != Engine::LogType::Log) Services::AppAnalytics().CrashLog(text);
        });
    auto recording = std::make_unique<RecordingAppAnalytics>();
    // Ownership moves to Services below; this plain pointer is only good for as long as the
    // recording service stays in place.
    auto* successor = recording.get();
    Services::SetAppAnalytics(std::move(recording));
    Engine::Log::RemoveListener(forwarder);

    // Exactly one warning: passing it on to the successor's crash log must not set off another.
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_THAT(log.Warnings()[0], testing::HasSubstr("analytics/app.jsonl"));
    EXPECT_THAT(successor->crashLines(), testing::ElementsAre(log.Warnings()[0]));
    // Back to a local stand-in, which writes once the folder can be made.
    std::filesystem::remove(dir.path() + "/analytics");
    Services::SetAppAnalytics(nullptr);
    Services::AppAnalytics().LogEvent("level_end");
    Services::Flush();
    auto lines = Sdk::Testing::ReadJsonLines(dir.path() + "/analytics/app.jsonl");
    // Only the new event is in the file. The level_start whose write failed went with the replaced
    // service and is not tried again.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "level_end");
}

TEST_F(LocalServicesTest, PausingTheAppWritesBufferedEvents) {
    Services::Reset(); // a fresh local service in this test's data directory
    Services::AppAnalytics().LogEvent("level_start", "level_name", 1);
    Services::GameAnalytics().StartTimer("x"); // made, so it is flushed too
    const std::string file = dir.path() + "/analytics/app.jsonl";
    // Nothing is in the file yet, so the line found after the pause must have been written by the
    // pause.
    EXPECT_TRUE(Sdk::Testing::ReadLines(file).empty());
    Services::OnApplicationPause(false);
    EXPECT_TRUE(Sdk::Testing::ReadLines(file).empty()) << "resuming writes nothing";
    Services::OnApplicationPause(true);
    EXPECT_EQ(Sdk::Testing::ReadJsonLines(file).size(), 1u);
}

// The overlay that a window puts up: the prompt is drawn over everything, holds
// the input below it, and the tapped star ends the flow.
TEST_F(LocalServicesTest, ReviewOverlayShowsThePromptUntilAStarIsTapped) {
    auto host = std::make_unique<Engine::Host>(Engine::HostConfig{});
    auto render = std::make_unique<Engine::RenderSystem>(Engine::RenderConfig{});
    // The host is handed plain pointers and the test keeps ownership, which is why the overlay is
    // taken out of the host by hand at the end.
    host->AddSystem(render.get());
    auto overlay = std::make_unique<ReviewPromptOverlay>(*render);
    host->AddSystem(overlay.get());
    EXPECT_TRUE(ReviewPrompt::HasDrawer());

    LocalReview review;
    std::optional<ReviewInfo> info;
    review.RequestReviewInfo([&](ReviewErrorCode, std::optional<ReviewInfo> i) { info = i; });
    // No explicit drain here: running a frame also delivers the queued answer.
    host->RunFrame();
    ASSERT_TRUE(info);
    int done = 0;
    review.LaunchReviewFlow(*info, [&](ReviewErrorCode) { ++done; });
    host->Run(30);
    EXPECT_TRUE(ReviewPrompt::Visible()) << "half a second later the prompt is still up";
    EXPECT_TRUE(render->InputBlocked());
    EXPECT_EQ(done, 0);
    // The card is on the picture: the middle of the screen is the prompt's light card.
    std::vector<Engine::Color> px;
    // The card's y is measured from the top and pixel rows from the bottom, hence the flip. The
    // sample lies 20 pixels below the card's top edge, halfway across: at height 1000 with y =
    // 300, row 680.
    const Engine::Rect card = ReviewPromptOverlay::CardRect(render->renderer().width(), render->renderer().height());
    render->renderer().ReadPixels(nullptr,
                                  Engine::RectInt{static_cast<int>(card.center().x),
                                                  render->renderer().height() - static_cast<int>(card.y) - 20, 1, 1},
                                  px);
    ASSERT_EQ(px.size(), 1u);
    EXPECT_GT(px[0].r, 0.9f);

    const Engine::Rect star = ReviewPromptOverlay::StarRect(render->renderer().width(), render->renderer().height(), 4);
    // Press and release are fed in separate frames, so the overlay sees a full tap on the fourth
    // star. After the second frame the prompt is closed and the completion has been delivered as
    // well.
    Engine::Input::FeedDown(star.center());
    host->RunFrame();
    Engine::Input::FeedUp(star.center());
    host->RunFrame();
    EXPECT_FALSE(ReviewPrompt::Visible());
    EXPECT_EQ(ReviewPrompt::LastRating(), 4);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(render->InputBlocked()) << "the input is free again";

    // The overlay holds a reference to the render system, so it leaves the host and is destroyed
    // first. Its end also takes the drawer away, which would otherwise outlive it in the static
    // prompt.
    host->RemoveSystem(overlay.get());
    overlay.reset();
    EXPECT_FALSE(ReviewPrompt::HasDrawer());
    render.reset();
    host.reset();
}
