#include "GameTestSupport.h"

#include "engine/core/Prefab.h"
#include "engine/core/SceneManager.h"
#include "engine/loop/Time.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/platform/HostContext.h"
#include "engine/platform/Input.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Slider.h"
#include "game/Bot.h"
#include "game/Effects.h"
#include "game/GameAssets.h"
#include "support/Files.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include <gmock/gmock.h>

#include <filesystem>
#include <locale>

namespace Kestrune::Game::Testing {

using namespace Engine;

namespace {

// Frames between launches while play runs at a steady 60 frames a second.
std::vector<long long> LaunchFrames(GameFixture& f, int launches) {
    // A launch is told by the ball count it takes from the hand, the cup's point
    // (which gives one back in the same frame) notwithstanding.
    std::vector<long long> frames;
    while (static_cast<int>(frames.size()) < launches) {
        f.gm().curBall = 20; // never run dry
        const int points = f.gm().point;
        f.Frames(1);
        const int taken = 20 - f.gm().curBall + (f.gm().point - points);
        if (taken > 0) frames.push_back(Time::frameCount());
    }
    return frames;
}

} // namespace

TEST_F(GameFixture, LauncherFiresEvery73FramesAt1_2AndEvery43At0_7) {
    for (float interval : {1.2f, 0.7f}) {
        gm().isGameStart = true;
        spawner().maxTime = interval;
        spawner().waitTime = 0.f;
        auto frames = LaunchFrames(*this, 4);
        long long expected = interval > 1.f ? 73 : 43;
        for (std::size_t i = 1; i < frames.size(); ++i)
            EXPECT_EQ(frames[i] - frames[i - 1], expected) << "interval " << interval;
    }
}

TEST_F(GameFixture, FirstBallLeavesOnceTheIntervalHasPassedAfterTheStartTap) {
    Frames(30);
    EXPECT_EQ(gm().curBall, 20) << "nothing is launched before the start tap";
    gm().ClickToStart();
    long long tap = Time::frameCount();
    while (gm().curBall == 20) Frames(1);
    EXPECT_EQ(Time::frameCount() - tap, 73);
    EXPECT_EQ(gm().playball, 1);
}

TEST_F(GameFixture, LaunchImpulseLiesBetweenPowerPlusThreeAndNineHundredths) {
    spawner().PowerControl(0.5f);
    EXPECT_FLOAT_EQ(spawner().ballPower, 8.7f + 0.5f * 3.5f);
    gm().isGameStart = true;
    for (int launch = 0; launch < 20; ++launch) {
        spawner().waitTime = spawner().maxTime + 0.001f; // fire in the next frame
        int before = gm().playball;
        Frames(1);
        ASSERT_EQ(gm().playball, before + 1);
        // The newest ball: its upward momentum is the impulse, less what one
        // physics step of gravity took at most.
        RigidBody2D* newest = nullptr;
        for (GameObject* child : spawner().gameObject()->children())
            if (auto* rb = child->GetComponent<RigidBody2D>()) newest = rb;
        ASSERT_NE(newest, nullptr);
        float p = newest->velocity().y * newest->mass();
        EXPECT_GE(p, spawner().ballPower + 0.03f - 9.81f * 0.02f * newest->mass() - 1e-3f);
        EXPECT_LE(p, spawner().ballPower + 0.09f + 1e-3f);
        Frames(12); // clear of the launcher before the next one, since balls meet
    }
}

TEST_F(GameFixture, ReleaseAnywhereResetsTheGauge) {
    spawner().slider->SetValue(0.8f);
    EXPECT_FLOAT_EQ(spawner().ballPower, 8.7f + 0.8f * 3.5f);
    Input::FeedDown({10.f, 10.f});
    Frames(1);
    Input::FeedUp({10.f, 10.f});
    Frames(1);
    EXPECT_FLOAT_EQ(spawner().slider->value(), 0.f);
    EXPECT_FLOAT_EQ(spawner().ballPower, spawner().basicPower);
}

// The scoring rules run through the scene's own sensors: the cup and the exits are
// found by name, and the ball falls into them under physics, so a wrong tag, a
// collider that is no sensor or a layer the ball does not meet fails here.
TEST_F(GameFixture, ABallFallingIntoTheCupScoresOnceAndIsNotLostThroughAnExitAfterwards) {
    gm().playball = 1;
    GameObject* ball = Drop(Over("Cup"));
    ASSERT_TRUE(RunUntil([&] { return gm().point == 1; })) << "the ball fell past the cup without scoring";
    EXPECT_EQ(gm().curBall, 21) << "the cup gives the ball back";
    ASSERT_EQ(BallBasic::CountLive(), 1) << "a scored ball stays in play";

    // The same ball falls into the cup again: no second point.
    ball->transform.localPosition = Vector3{Over("Cup").x, Over("Cup").y, 0.f};
    ASSERT_TRUE(RunUntil([&] { return ball->transform.position().y < PlaceOf("Cup").y - 0.5f; }));
    EXPECT_EQ(gm().point, 1);

    // And then through an exit: a scored ball is not lost there.
    ball->transform.localPosition = Vector3{Over("ExitLeft").x, Over("ExitLeft").y, 0.f};
    ASSERT_TRUE(RunUntil([&] { return ball->transform.position().y < PlaceOf("ExitLeft").y - 0.5f; }));
    EXPECT_EQ(gm().playball, 1);
    EXPECT_EQ(BallBasic::CountLive(), 1);
}

TEST_F(GameFixture, ABallFallingIntoEitherExitIsLostAndRemoved) {
    for (const char* exit : {"ExitLeft", "ExitRight"}) {
        gm().playball = 1;
        GameObject* ball = Drop(Over(exit));
        // Where the ball was last seen in play: at the exit, not at the bottom border
        // below it, which also takes a ball out. (It is freed with the frame it is lost in.)
        float lastY = 0.f;
        ASSERT_TRUE(RunUntil([&] {
            if (gm().playball == 1) lastY = ball->transform.position().y;
            return gm().playball == 0;
        })) << "the ball fell past "
            << exit << " unseen";
        EXPECT_GT(lastY, PlaceOf(exit).y - 0.5f) << exit;
        EXPECT_EQ(BallBasic::CountLive(), 0) << exit;
        EXPECT_EQ(gm().point, 0) << exit;
    }
}

TEST_F(GameFixture, ThePaceDropsByATenthEverySixtyPointsAndNeverBelowSevenTenths) {
    // Each row: the score before a ball falls into the cup, and the launch interval after.
    struct Row {
        int before;
        float maxTime;
    };
    const Row rows[] = {{0, 1.2f},   {59, 1.1f},  {60, 1.1f},  {119, 1.0f}, {179, 0.9f}, {239, 0.8f},
                        {299, 0.7f}, {301, 0.7f}, {359, 0.7f}, {419, 0.7f}, {599, 0.7f}};
    for (const Row& row : rows) {
        gm().point = row.before;
        GameObject* ball = Drop(Over("Cup"));
        ASSERT_TRUE(RunUntil([&] { return gm().point == row.before + 1; })) << "from " << row.before;
        Engine::Destroy(ball);
        EXPECT_NEAR(spawner().maxTime, row.maxTime, 1e-4f) << "at " << row.before + 1 << " points";
    }
}

TEST_F(GameFixture, LayoutChangesAtEveryMultipleOfThirtyBeforeTheIntervalDrop) {
    // The old layout is freed within the frame that scores, so it is known by name
    // afterwards, not by pointer.
    std::vector<std::string> firstLayout;
    for (GameObject* g : BuffManager::instance->buffZones1) {
        g->name = "OldLayout" + std::to_string(firstLayout.size());
        firstLayout.push_back(g->name);
        ASSERT_EQ(World::Current().FindByName(g->name), g);
    }
    ASSERT_FALSE(firstLayout.empty());
    gm().point = 59;
    float before = spawner().maxTime;
    Drop(Over("Cup"));
    ASSERT_TRUE(RunUntil([&] { return gm().point == 60; }));
    EXPECT_LT(spawner().maxTime, before);
    for (const std::string& name : firstLayout)
        EXPECT_EQ(World::Current().FindByName(name), nullptr) << "the old layout is destroyed";
    EXPECT_EQ(BuffManager::instance->buffZones1.size(), BuffManager::instance->pinGroupPref.size());
}

int ActiveZones() {
    int active = 0;
    auto& groups = BuffManager::instance->buffZones1;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        GameObject* group = groups[i];
        if (!group->IsAlive()) continue;
        int zones = BuffManager::instance->orderlist[i] + 2;
        for (int k = 0; k < zones; ++k)
            if (group->GetChild(k)->activeSelf()) ++active;
    }
    return active;
}

TEST_F(GameFixture, ExactlyOneZoneIsLitAndATakenZoneGrantsOncePerFrame) {
    EXPECT_EQ(ActiveZones(), 1);
    // Find the lit zone and its trigger.
    Collider2D* trigger = nullptr;
    BuffBasic* zone = nullptr;
    for (GameObject* group : BuffManager::instance->buffZones1)
        for (GameObject* child : group->children())
            if (auto* b = child->GetComponent<BuffBasic>(); b && child->activeSelf()) {
                zone = b;
                trigger = child->GetChild(0)->GetComponent<Collider2D>();
            }
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->gameObject()->tag, "Buff");
    int amount = zone->amount;
    // Two balls appear on the lit zone's trigger together, so physics reports both
    // in one step.
    const Vector3 at = trigger->gameObject()->transform.position();
    GameObject* a = Drop({at.x - 0.05f, at.y});
    GameObject* b = Drop({at.x + 0.05f, at.y});
    gm().playball = 2;
    ASSERT_TRUE(RunUntil([&] { return gm().playball != 2; }, 3)) << "no ball met the zone's trigger";
    EXPECT_EQ(gm().playball, 2 + amount) << "the second ball in the same frame grants nothing";
    Engine::Destroy(a); // out of the way of the count below
    Engine::Destroy(b);
    EXPECT_EQ(ActiveZones(), 1) << "another zone (maybe the same) is lit at once";
    EXPECT_EQ(spawner().pendingBurstBalls(), amount);

    // The burst: one ball every 0.05 s (3 frames at 60 fps), the first after 0.05 s.
    // It starts where the ball met the zone; with every zone dark, none of its
    // balls can take a zone again and add to it.
    for (GameObject* group : BuffManager::instance->buffZones1)
        for (GameObject* child : group->children())
            if (child->GetComponent<BuffBasic>()) child->SetActive(false);
    int live = BallBasic::CountLive();
    std::vector<long long> created;
    for (int i = 0; i < 60 && static_cast<int>(created.size()) < amount; ++i) {
        Frames(1);
        if (BallBasic::CountLive() > live) created.push_back(Time::frameCount());
        live = BallBasic::CountLive();
    }
    ASSERT_EQ(static_cast<int>(created.size()), amount);
    EXPECT_EQ(spawner().pendingBurstBalls(), 0);
    for (std::size_t i = 1; i < created.size(); ++i) EXPECT_EQ(created[i] - created[i - 1], 3);
}

TEST_F(GameFixture, BurstOfZeroCreatesNothing) {
    int before = gm().playball;
    spawner().CreateBall(0, {0.f, 0.f});
    Frames(10);
    EXPECT_EQ(gm().playball, before);
    EXPECT_EQ(BallBasic::CountLive(), 0);
}

TEST_F(GameFixture, BestScoreIsWrittenOnceWhileTheGameStaysOver) {
    int writes = 0;
    gm().point = 12;
    gm().curBall = 0;
    gm().playball = 0;
    Frames(1); // game over: the launcher calls Retry every frame
    EXPECT_EQ(Prefs::GetInt("BestPoint", 0), 12);
    ASSERT_TRUE(Prefs::Save());
    auto stamp = std::filesystem::last_write_time(Prefs::FilePath());
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        if (Prefs::IsDirty()) ++writes;
    }
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(std::filesystem::last_write_time(Prefs::FilePath()), stamp);
    EXPECT_EQ(gm().bestPoint, 12);
    EXPECT_TRUE(gm().continuePanel->activeSelf());
    EXPECT_FALSE(gm().retryPanel->activeSelf());
}

TEST_F(GameFixture, DeclineControlShowsTwoSecondsAfterTheFirstGameOverFrame) {
    gm().curBall = 0;
    gm().playball = 0;
    Frames(1);
    long long first = Time::frameCount();
    GameObject* decline = gm().continuePanel->GetChild(1);
    while (!decline->activeSelf() && Time::frameCount() - first < 300) Frames(1);
    EXPECT_NEAR(static_cast<double>(Time::frameCount() - first), 120.0, 2.0);
}

TEST(GameFormat, CountersUseTheLocaleGroupSeparator) {
    std::locale saved;
    try {
        std::locale::global(std::locale("en_US.UTF-8"));
    } catch (const std::exception&) {
        std::locale::global(std::locale::classic()); // the invariant grouping is the same
    }
    EXPECT_EQ(FormatN0(1234), "1,234");
    EXPECT_EQ(FormatN0(0), "0");
    EXPECT_EQ(FormatN0(1234567), "1,234,567");
    EXPECT_EQ(FormatN0(-1234), "-1,234");
    std::locale::global(saved);
}

TEST_F(GameFixture, EffectManagerSurvivesReloadsAndTheSecondCopyRemovesItself) {
    PSManager* first = PSManager::instance.get();
    ASSERT_NE(first, nullptr);
    SceneManager::LoadScene(kGameSceneIndex);
    Frames(2);
    EXPECT_EQ(PSManager::instance.get(), first);
    EXPECT_TRUE(first->IsAlive());
    int managers = 0;
    for (GameObject* root : runtime->host().world().Roots())
        if (root->GetComponent<PSManager>()) ++managers;
    EXPECT_EQ(managers, 1);
}

TEST_F(GameFixture, CountersStayTrueOverALongBotRun) {
    RunConfig rc;
    rc.bot = true;
    rc.botGauge = 0.5f;
    rc.seed = 3;
    Start(rc);
    for (int frame = 0; frame < 60 * 240; ++frame) {
        Frames(1);
        ASSERT_GE(gm().playball, 0) << "frame " << frame;
        ASSERT_EQ(gm().playball, BallBasic::CountLive() + spawner().pendingBurstBalls()) << "frame " << frame;
        if (runtime->bot()->reachedGameOver) break;
    }
}

} // namespace Kestrune::Game::Testing

namespace Kestrune::Game::Testing {

// A designer's broken layout file is refused with an error line, never a crash.
TEST(PinGroupLayouts, MalformedFilesAreRefusedOrReadSafely) {
    Engine::Log::SetMuted(true);
    struct Row {
        const char* text;
        bool accepted;
    };
    for (Row row : {Row{"not json", false}, Row{"[1,2]", false}, Row{R"({"zones": []})", false},
                    Row{R"({"name": 5, "zones": [{"x": 1}], "pins": [[1], "x", [1, "y"]],
                            "movePins": [{"size": ["a", 2]}], "wheels": [{"spokes": 1e9}]})",
                        true}}) {
        PinGroupLayout layout;
        EXPECT_EQ(ParsePinGroupLayout(row.text, layout), row.accepted) << row.text;
        if (row.accepted) {
            EXPECT_EQ(layout.name, "PinGroup");
            EXPECT_TRUE(layout.pins.empty());
            ASSERT_EQ(layout.wheels.size(), 1u);
            EXPECT_LE(layout.wheels[0].spokes, 64);
        }
    }
    Engine::Log::SetMuted(false);
}

} // namespace Kestrune::Game::Testing

namespace Kestrune::Game::Testing {

// A value Box2D would assert on, or a piece count that would never let a game
// end, refuses the file with a line that names the file and the field.
TEST(PinGroupLayouts, ValuesOutsideTheFieldOrItsLimitsAreRefusedByFileAndField) {
    std::string manyPins = R"({"zones": [{"x": 0, "y": 0}], "pins": [)";
    for (int i = 0; i < 5000; ++i) manyPins += std::string(i ? "," : "") + "[0, 0]";
    manyPins += "]}";
    struct Row {
        std::string text;
        const char* field; // "" when the layout is good
    };
    const std::vector<Row> rows = {
        {R"({"zones": [{"x": 0, "y": 0}], "pins": [[1e39, 0]]})", "pins[0].x"},
        {R"({"zones": [{"x": 0, "y": -1e30}]})", "zones[0].y"},
        {R"({"zones": [{"x": 0, "y": 0, "w": -5}]})", "zones[0].w"},
        {R"({"zones": [{"x": 0, "y": 0}], "pinRadius": 0})", "pinRadius"},
        {R"({"zones": [{"x": 0, "y": 0}], "wheels": [{"x": 0, "y": 0, "radius": 1e20}]})", "wheels[0].radius"},
        {manyPins, "pins has 5000 entries"},
        {R"({"zones": [{"x": -500, "y": 120, "w": 70, "h": 26}], "pins": [[-470, -135], [466, 155]],
             "wheels": [{"x": 0, "y": 0, "radius": 90, "spokes": 4}]})",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        Kestrune::Testing::LogCapture log;
        PinGroupLayout layout;
        const bool good = *row.field == '\0';
        EXPECT_EQ(ParsePinGroupLayout(row.text, layout, "content/pin_groups/x.json"), good);
        if (good) {
            EXPECT_TRUE(log.Errors().empty());
        } else {
            ASSERT_FALSE(log.Errors().empty());
            EXPECT_THAT(log.Errors()[0], ::testing::HasSubstr("content/pin_groups/x.json"));
            EXPECT_THAT(log.Errors()[0], ::testing::HasSubstr(row.field));
        }
    }
}

// The layout index: garbage, or slots by the thousand or out in space, is refused
// by name and the field is laid out from the shipped groups alone.
TEST(PinGroupLayouts, ABadLayoutIndexIsRefusedByName) {
    const std::string content = std::string(KESTRUNE_SOURCE_DIR) + "/assets/content";
    std::string thousands = R"({"templates": ["group_0", "group_1", "group_2"], "slots": [)";
    for (int i = 0; i < 5000; ++i) thousands += std::string(i ? "," : "") + "[0, 0]";
    thousands += "]}";
    struct Row {
        std::string text;
        const char* said;
    };
    const std::vector<Row> rows = {
        {"garbage", "not a JSON object"},
        {thousands, "slots has 5000 entries"},
        {R"({"templates": ["group_0"], "slots": [[0, 1e39]]})", "slots[0].y"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.said);
        Kestrune::Testing::TempDir assets;
        std::filesystem::copy(content, assets.path() + "/content", std::filesystem::copy_options::recursive);
        Kestrune::Testing::WriteBytes(assets.path() + "/content/layout.json", row.text);
        Engine::HostContext environment;
        Engine::HostContext::Bind bind(environment);
        Engine::Paths::SetAssetsPath(assets.path());
        Kestrune::Testing::LogCapture log;
        const GameAssets& loaded = GameAssets::Get();
        EXPECT_THAT(log.Errors(), ::testing::Contains(::testing::AllOf(::testing::HasSubstr("content/layout.json"),
                                                                       ::testing::HasSubstr(row.said))));
        EXPECT_FALSE(loaded.pinGroups.empty());
        EXPECT_LE(loaded.slots.size(), 3u);
        for (const auto& slot : loaded.slots) EXPECT_LT(std::fabs(slot.y), ContentLimits::MaxY);
    }
}

} // namespace Kestrune::Game::Testing
