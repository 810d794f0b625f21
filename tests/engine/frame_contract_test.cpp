// The order of work inside a frame and across frames, and the life of objects
// (creation, destruction and activation in the middle of a frame).
#include "EngineFixture.h"

#include <gmock/gmock.h>

namespace Kestrune::Engine::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using FrameContract = EngineTest;

TEST_F(FrameContract, CallbacksComeInTheOrderOfTheFrame) {
    Probe* a = MakeProbe("A");
    a->onStart = [](Probe& p) {
        p.StartSequence(p.EveryFrame("next"));
        p.StartSequence(p.EveryEndOfFrame("eof"));
        p.Invoke("call", 0.05f, [&p] { p.Rec("invoked"); });
    };
    MakeProbe("B");
    EXPECT_THAT(rec.Take(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"));

    Frames(4);
    // Frame 0 holds 1/60 s, less than one 0.02 s step: no fixed step yet. Start
    // comes before the first FixedUpdate and Update of every behaviour.
    // The delayed call is due at 0.05 s, the game time of frame 3.
    EXPECT_THAT(rec.Take(), ElementsAreArray<std::string>({
                                "#0",           "A.Start",       "B.Start",                        //
                                "A.Update",     "B.Update",                                        //
                                "A.LateUpdate", "B.LateUpdate",  "sys.LateFrame", "sys.Render",    //
                                "A.eof",        "sys.EndFrame",                                    //
                                "#1",           "A.FixedUpdate", "B.FixedUpdate", "sys.FixedStep", //
                                "A.Update",     "B.Update",      "A.next",                         //
                                "A.LateUpdate", "B.LateUpdate",  "sys.LateFrame", "sys.Render",    //
                                "A.eof",        "sys.EndFrame",                                    //
                                "#2",           "A.FixedUpdate", "B.FixedUpdate", "sys.FixedStep", //
                                "A.Update",     "B.Update",      "A.next",                         //
                                "A.LateUpdate", "B.LateUpdate",  "sys.LateFrame", "sys.Render",    //
                                "A.eof",        "sys.EndFrame",                                    //
                                "#3",           "A.FixedUpdate", "B.FixedUpdate", "sys.FixedStep", //
                                "A.Update",     "B.Update",      "A.next",        "A.invoked",     //
                                "A.LateUpdate", "B.LateUpdate",  "sys.LateFrame", "sys.Render",    //
                                "A.eof",        "sys.EndFrame",                                    //
                            }));
}

struct StepCase {
    double frameSeconds;
    int maxSteps;
    std::vector<int> stepsPerFrame;
};

class FixedSteps : public EngineTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedSteps, RunAsManyStepsAsTheFrameHolds) {
    HostConfig config;
    config.fixedFrameSeconds = GetParam().frameSeconds;
    config.maxFixedStepsPerFrame = GetParam().maxSteps;
    MakeHost(config);
    std::vector<int> counts;
    float fixedDelta = 0.f, frameDelta = 0.f;
    Probe* p = MakeProbe("P");
    p->onFixedUpdate = [&](Probe&) {
        ++counts.back();
        fixedDelta = Time::deltaTime();
    };
    p->onUpdate = [&](Probe&) { frameDelta = Time::deltaTime(); };
    for (std::size_t i = 0; i < GetParam().stepsPerFrame.size(); ++i) {
        counts.push_back(0);
        host->RunFrame();
    }
    EXPECT_EQ(counts, GetParam().stepsPerFrame);
    EXPECT_FLOAT_EQ(fixedDelta, 0.02f);
    EXPECT_FLOAT_EQ(frameDelta, static_cast<float>(std::min(GetParam().frameSeconds, 1.0 / 3.0)));
}

INSTANTIATE_TEST_SUITE_P(FrameContract, FixedSteps,
                         ::testing::Values(
                             // 6 frames of 1/60 s hold exactly 5 steps of 0.02 s.
                             StepCase{1.0 / 60.0, 5, {0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1}},
                             StepCase{0.05, 5, {2, 3, 2, 3, 2, 3}},
                             // A stalled frame is capped at 1/3 s and at 5 steps; the
                             // backlog does not snowball into the next frames.
                             StepCase{0.5, 5, {5, 5, 5, 5}}));

TEST_F(FrameContract, FixedStepsKeepTheirCountOverALongRun) {
    int steps = 0;
    MakeProbe("P")->onFixedUpdate = [&](Probe&) { ++steps; };
    Run(600); // 10 s
    EXPECT_EQ(steps, 500);
    EXPECT_EQ(Time::frameCount(), 600);
}

TEST_F(FrameContract, ObjectMadeDuringUpdateStartsNextFrame) {
    Probe* a = MakeProbe("A");
    MakeProbe("Z"); // created after A, so updated after it
    a->onUpdate = [&](Probe&) {
        if (Time::frameCount() == 1) MakeProbe("B");
    };
    Frames(3);
    auto lines = rec.Take();
    // Awake and OnEnable at once, inside A.Update; no Update or LateUpdate of B
    // in the frame that made it, though Z (older) still gets both.
    auto frame1 = std::vector<std::string>(std::find(lines.begin(), lines.end(), "#1"),
                                           std::find(lines.begin(), lines.end(), "#2"));
    EXPECT_THAT(frame1, ElementsAreArray<std::string>({"#1", "A.FixedUpdate", "Z.FixedUpdate", "sys.FixedStep",
                                                       "A.Update", "B.Awake", "B.OnEnable", "Z.Update", "A.LateUpdate",
                                                       "Z.LateUpdate", "sys.LateFrame", "sys.Render", "sys.EndFrame"}));
    auto frame2 = std::vector<std::string>(std::find(lines.begin(), lines.end(), "#2"), lines.end());
    EXPECT_THAT(frame2, ElementsAreArray<std::string>({"#2", "B.Start", "A.FixedUpdate", "Z.FixedUpdate",
                                                       "B.FixedUpdate", "sys.FixedStep", "A.Update", "Z.Update",
                                                       "B.Update", "A.LateUpdate", "Z.LateUpdate", "B.LateUpdate",
                                                       "sys.LateFrame", "sys.Render", "sys.EndFrame"}));
}

TEST_F(FrameContract, DestroyTakesEffectAtOnceAndFreesAtFrameEnd) {
    Probe* a = MakeProbe("A");
    Probe* b = MakeProbe("B");
    GameObject* child = CreateGameObject("child", b->gameObject());
    Probe* c = child->AddComponent<Probe>(rec, "C");
    b->onStart = [](Probe& p) {
        p.StartSequence(p.EveryFrame("next"));
        p.StartSequence(p.EveryEndOfFrame("eof"));
        p.Invoke("call", 0.1f, [&p] { p.Rec("invoked"); });
    };
    Ref<Probe> refB(b), refC(c);
    Ref<GameObject> refObject(b->gameObject());
    bool nullAtOnce = false;
    a->onUpdate = [&](Probe&) {
        if (Time::frameCount() != 1) return;
        Destroy(b->gameObject());
        Destroy(b->gameObject()); // twice: counted once
        nullAtOnce = !refB && !refC && !refObject;
    };
    Frames(1);
    rec.Take();
    std::size_t before = host->world().ObjectCount();
    Frames(2);
    EXPECT_TRUE(nullAtOnce);
    // Disable and destroy once each, the child with its parent; nothing after
    // that: no Update, no sequence, no delayed call. Memory goes at frame end.
    EXPECT_THAT(rec.Take(), ElementsAreArray<std::string>({
                                "#1",
                                "A.FixedUpdate",
                                "B.FixedUpdate",
                                "C.FixedUpdate",
                                "sys.FixedStep", //
                                "A.Update",
                                "B.OnDisable",
                                "B.OnDestroy",
                                "C.OnDisable",
                                "C.OnDestroy", //
                                "A.LateUpdate",
                                "sys.LateFrame",
                                "sys.Render",
                                "sys.EndFrame", //
                                "B.~",
                                "C.~", //
                                "#2",
                                "A.FixedUpdate",
                                "sys.FixedStep",
                                "A.Update",
                                "A.LateUpdate", //
                                "sys.LateFrame",
                                "sys.Render",
                                "sys.EndFrame", //
                            }));
    EXPECT_EQ(host->world().ObjectCount(), before - 2);
    EXPECT_EQ(host->world().scheduler().RunningSequenceCount(), 0u);
    EXPECT_EQ(host->world().scheduler().PendingCallCount(), 0u);
}

/// Counts its Update calls and leaves FixedUpdate and LateUpdate to the base class;
/// it can also call another behaviour's base Update from its own.
class OnlyUpdate : public Behaviour {
public:
    int updates = 0;
    Behaviour* other = nullptr;
    void Update() override {
        ++updates;
        if (other) other->Update();
    }
};

TEST_F(FrameContract, CallbacksLeftToTheBaseClassAreNotCalledAgain) {
    // The probe overrides every callback: it gets all of them, every frame, also
    // after a behaviour listed before it (which left two of them to the base
    // class) is destroyed and the lists close up.
    auto* quiet = CreateGameObject("quiet")->AddComponent<OnlyUpdate>();
    MakeProbe("P");
    auto* caller = CreateGameObject("caller")->AddComponent<OnlyUpdate>();
    caller->other = quiet; // another's base Update says nothing about the caller
    Frames(2);
    caller->other = nullptr;
    Destroy(quiet->gameObject());
    Frames(2);
    EXPECT_EQ(caller->updates, 4);
    rec.Take();
    Frames(1);
    EXPECT_THAT(rec.Take(),
                ElementsAreArray<std::string>({"#4", "P.FixedUpdate", "sys.FixedStep", "P.Update", "P.LateUpdate",
                                               "sys.LateFrame", "sys.Render", "sys.EndFrame"}));
    EXPECT_EQ(caller->updates, 5);
}

/// Overrides Update in a class between Behaviour and the one that is added.
class CountsUpdates : public Behaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};
class AlsoCountsLateUpdates : public CountsUpdates {
public:
    int lateUpdates = 0;
    void LateUpdate() override { ++lateUpdates; }
};

TEST_F(FrameContract, ACallbackOverriddenInAnIntermediateClassIsCalled) {
    auto* b = CreateGameObject("derived")->AddComponent<AlsoCountsLateUpdates>();
    Frames(3);
    EXPECT_EQ(b->updates, 3);
    EXPECT_EQ(b->lateUpdates, 3);
}

TEST_F(FrameContract, DestroyingItselfEndsItsOwnFrame) {
    Probe* a = MakeProbe("A");
    a->onUpdate = [](Probe& p) {
        p.StartSequence(p.AfterSeconds(0.f, "seq"));
        Destroy(p.gameObject());
        p.Rec("after-destroy"); // the rest of the callback still runs
    };
    rec.Take();
    Frames(1);
    EXPECT_THAT(rec.Take(), ElementsAre("#0", "A.Start", "A.Update", "A.OnDisable", "A.OnDestroy", "A.after-destroy",
                                        "sys.LateFrame", "sys.Render", "sys.EndFrame", "A.~"));
}

TEST_F(FrameContract, ComponentAddedToADyingObjectNeverRuns) {
    Probe* a = MakeProbe("A");
    a->onUpdate = [this](Probe& p) {
        Destroy(p.gameObject());
        p.gameObject()->AddComponent<Probe>(rec, "late");
    };
    rec.Take();
    Frames(2);
    // Freed with its object; the world keeps no pointer to it (the sanitizer run
    // would catch a later Update through a stale one).
    EXPECT_THAT(rec.Take(),
                ElementsAreArray<std::string>({"#0", "A.Start", "A.Update", "A.OnDisable", "A.OnDestroy",
                                               "sys.LateFrame", "sys.Render", "sys.EndFrame", "A.~", "late.~", "#1",
                                               "sys.FixedStep", "sys.LateFrame", "sys.Render", "sys.EndFrame"}));
    EXPECT_EQ(host->world().BehaviourCount(), 0u);
}

TEST_F(FrameContract, SetActiveDisablesAndEnablesTheSubtree) {
    Probe* a = MakeProbe("A");
    GameObject* childObject = CreateGameObject("child", a->gameObject());
    childObject->AddComponent<Probe>(rec, "C");
    a->onStart = [](Probe& p) {
        p.StartSequence("loop", p.EveryFrame("next"));
        p.Invoke("call", 0.1f, [&p] { p.Rec("invoked"); });
    };
    Frames(2);
    rec.Take();

    a->gameObject()->SetActive(false);
    EXPECT_THAT(rec.Take(), ElementsAre("A.OnDisable", "C.OnDisable"));
    EXPECT_FALSE(a->isActiveAndEnabled());
    EXPECT_FALSE(childObject->activeInHierarchy());
    EXPECT_TRUE(childObject->activeSelf());
    EXPECT_FALSE(a->IsSequenceRunning("loop"));
    // While inactive: no callbacks, no sequences; delayed calls still come due.
    Frames(5);
    EXPECT_THAT(rec.Take(),
                ElementsAreArray<std::string>({"#2", "sys.FixedStep", "sys.LateFrame", "sys.Render", "sys.EndFrame", //
                                               "#3", "sys.FixedStep", "sys.LateFrame", "sys.Render", "sys.EndFrame", //
                                               "#4", "sys.FixedStep", "sys.LateFrame", "sys.Render", "sys.EndFrame", //
                                               "#5", "sys.FixedStep", "sys.LateFrame", "sys.Render", "sys.EndFrame", //
                                               "#6", "A.invoked",     "sys.LateFrame", "sys.Render", "sys.EndFrame"}));
    // A sequence cannot start on an inactive object.
    EXPECT_FALSE(a->StartSequence(a->EveryFrame("refused")));
    EXPECT_EQ(log.OfType(LogType::Warning).size(), 1u);

    a->gameObject()->SetActive(true);
    // OnEnable again, but no second Awake or Start; the stopped sequence stays stopped.
    EXPECT_THAT(rec.Take(), ElementsAre("A.OnEnable", "C.OnEnable"));
    Frames(1);
    EXPECT_THAT(rec.Take(), ElementsAreArray<std::string>({"#7", "A.FixedUpdate", "C.FixedUpdate", "sys.FixedStep",
                                                           "A.Update", "C.Update", "A.LateUpdate", "C.LateUpdate",
                                                           "sys.LateFrame", "sys.Render", "sys.EndFrame"}));
}

TEST_F(FrameContract, ComponentOnInactiveObjectWakesWhenActivated) {
    GameObject* o = CreateGameObject("o");
    o->SetActive(false);
    o->AddComponent<Probe>(rec, "P");
    Frames(1);
    EXPECT_THAT(rec.Take(), ElementsAre("#0", "sys.LateFrame", "sys.Render", "sys.EndFrame"));
    o->SetActive(true);
    Frames(1);
    EXPECT_THAT(rec.Take(), ElementsAreArray<std::string>({"P.Awake", "P.OnEnable", "#1", "P.Start", "P.FixedUpdate",
                                                           "sys.FixedStep", "P.Update", "P.LateUpdate", "sys.LateFrame",
                                                           "sys.Render", "sys.EndFrame"}));
}

TEST_F(FrameContract, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    Probe* a = MakeProbe("A");
    MakeProbe("B");
    a->onUpdate = [](Probe&) { throw std::runtime_error("update broke"); };
    Frames(2);
    auto lines = rec.Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "B.Update"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.LateUpdate"), 2);
    auto exceptions = log.OfType(LogType::Exception);
    ASSERT_EQ(exceptions.size(), 2u);
    EXPECT_THAT(exceptions[0].text, ::testing::HasSubstr("update broke"));
    EXPECT_THAT(exceptions[0].text, ::testing::HasSubstr("Update"));
    EXPECT_FALSE(exceptions[0].stackTrace.empty());
}

// A behaviour whose Start threw is half set up: it gets no later callback and
// counts as inactive, so UI controls and sequences leave it alone too.
TEST_F(FrameContract, ABehaviourWhoseStartThrewStaysOutOfTheFrame) {
    Probe* a = MakeProbe("A");
    MakeProbe("B");
    a->onStart = [](Probe&) { throw std::bad_alloc(); };
    Frames(3);
    auto lines = rec.Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.Start"), 1);
    for (const char* callback : {"A.FixedUpdate", "A.Update", "A.LateUpdate"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), callback), 0) << callback;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "B.Update"), 3);
    EXPECT_TRUE(a->startFailed());
    EXPECT_FALSE(a->isActiveAndEnabled());
    EXPECT_EQ(log.OfType(LogType::Exception).size(), 1u);
}

} // namespace
} // namespace Kestrune::Engine::Testing
