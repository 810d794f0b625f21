// Sequences (coroutines owned by behaviours) and delayed named calls: the phase
// each wait resumes in, stopping by name, failures, cancelling.
#include "EngineFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <stdexcept>

namespace Kestrune::Engine::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Sequences = EngineTest;

/// Records the frame in which each of its sequences or calls resumed.
class Waiter : public Behaviour {
public:
    std::vector<std::pair<std::string, long long>> resumed;
    std::function<void()> onUpdate;

    void Update() override {
        if (onUpdate) onUpdate();
    }
    Sequence Seconds(float s, std::string tag) {
        co_await Wait::Seconds{s};
        resumed.emplace_back(tag, Time::frameCount());
    }
    Sequence Until(std::function<bool()> pred, std::string tag) {
        co_await Wait::Until{std::move(pred)};
        resumed.emplace_back(tag, Time::frameCount());
    }
    Sequence Forever(std::string tag) {
        for (;;) {
            co_await Wait::NextFrame{};
            resumed.emplace_back(tag, Time::frameCount());
        }
    }
    Sequence Immediately() { co_return; }
    Sequence ThrowFirstA() {
        co_await Wait::NextFrame{};
        throw std::runtime_error("first failure");
    }
    Sequence ThrowSecondB() {
        co_await Wait::NextFrame{};
        co_await Wait::NextFrame{};
        throw std::logic_error("second failure");
    }
    Sequence ThrowAtOnce() {
        throw std::runtime_error("before any wait");
        co_return;
    }
};

Waiter* MakeWaiter() { return CreateGameObject("waiter")->AddComponent<Waiter>(); }

TEST_F(Sequences, SecondsResumeOnTheFrameTheClockReachesTheTime) {
    // Started from Update in frame 5 (game time 5/60). Each wait must end in the
    // first frame whose game time is at least start + s: frame 5 + ceil(60 s).
    // The odd values are ones where float rounding of the frame time and of s
    // used to land a hair short of the target.
    const std::vector<float> waits = {1.f / 60.f, 0.025f, 0.05f,        0.1f,  0.3f, 0.7f,
                                      1.2f,       2.2f,   241.f / 60.f, 4.05f, 7.f,  10.f};
    Waiter* w = MakeWaiter();
    w->onUpdate = [&] {
        if (Time::frameCount() != 5) return;
        for (float s : waits) {
            w->StartSequence(w->Seconds(s, "seq " + std::to_string(s)));
            w->Invoke("call", s, [w, s] { w->resumed.emplace_back("call " + std::to_string(s), Time::frameCount()); });
        }
    };
    Run(5 + 60 * 10 + 2);
    std::map<std::string, long long> at(w->resumed.begin(), w->resumed.end());
    ASSERT_EQ(at.size(), 2 * waits.size());
    for (float s : waits) {
        long long expected = 5 + static_cast<long long>(std::ceil(static_cast<double>(s) * 60.0 - 1e-3));
        EXPECT_EQ(at["seq " + std::to_string(s)], expected) << "Wait::Seconds " << s;
        EXPECT_EQ(at["call " + std::to_string(s)], expected) << "Invoke " << s;
    }
}

TEST_F(Sequences, SecondsAreGameTime) {
    Waiter* w = MakeWaiter();
    w->onUpdate = [&] {
        if (Time::frameCount() == 0) w->StartSequence(w->Seconds(0.5f, "half"));
    };
    Time::SetTimeScale(0.5f); // 0.5 s of game time take 60 frames
    Run(62);
    ASSERT_EQ(w->resumed.size(), 1u);
    EXPECT_EQ(w->resumed[0].second, 60);
}

TEST_F(Sequences, UntilIsTestedAfterUpdateOnceAFrame) {
    Waiter* w = MakeWaiter();
    int calls = 0;
    bool flag = false;
    w->StartSequence(w->Until(
        [&] {
            ++calls;
            return flag;
        },
        "until"));
    w->onUpdate = [&] {
        if (Time::frameCount() == 4) flag = true; // set in Update: seen in the same frame
    };
    Run(8);
    ASSERT_EQ(w->resumed.size(), 1u);
    EXPECT_EQ(w->resumed[0].second, 4);
    EXPECT_EQ(calls, 5); // frames 0..4, once each
}

TEST_F(Sequences, StartAndStopByName) {
    Waiter* w = MakeWaiter();
    EXPECT_TRUE(w->StartSequence("spin", w->Forever("spin1")));
    EXPECT_TRUE(w->StartSequence("spin", w->Forever("spin2")));
    EXPECT_TRUE(w->StartSequence("other", w->Forever("other")));
    EXPECT_FALSE(w->StartSequence("done", w->Immediately())); // ended before its first wait
    EXPECT_FALSE(w->IsSequenceRunning("done"));
    Run(2);
    EXPECT_TRUE(w->IsSequenceRunning("spin"));

    w->StopSequence("spin"); // every sequence of that name
    w->StopSequence("nothing by that name");
    EXPECT_FALSE(w->IsSequenceRunning("spin"));
    EXPECT_TRUE(w->IsSequenceRunning("other"));
    w->resumed.clear();
    Run(2);
    EXPECT_THAT(w->resumed, ElementsAre(std::pair<std::string, long long>{"other", 2},
                                        std::pair<std::string, long long>{"other", 3}));
    EXPECT_EQ(host->world().scheduler().RunningSequenceCount(), 1u);
}

TEST_F(Sequences, ExceptionIsLoggedWithItsTraceAndEndsOnlyThatSequence) {
    Waiter* w = MakeWaiter();
    int updates = 0;
    w->onUpdate = [&] { ++updates; };
    w->StartSequence("a", w->ThrowFirstA());
    w->StartSequence("b", w->ThrowSecondB());
    w->StartSequence("keep", w->Forever("keep"));
    EXPECT_FALSE(w->StartSequence("now", w->ThrowAtOnce()));
    Run(4);

    auto exceptions = log.OfType(LogType::Exception);
    ASSERT_EQ(exceptions.size(), 3u);
    EXPECT_THAT(exceptions[0].text, HasSubstr("before any wait"));
    EXPECT_THAT(exceptions[1].text, HasSubstr("first failure"));
    EXPECT_THAT(exceptions[1].text, HasSubstr("sequence a of waiter"));
    EXPECT_THAT(exceptions[2].text, HasSubstr("second failure"));
    for (auto& e : exceptions) EXPECT_FALSE(e.stackTrace.empty()) << e.text;
    // The trace is where the sequence failed, not the host's resume point shared
    // by every sequence: a reporter that groups by trace must tell them apart.
    EXPECT_NE(exceptions[1].stackTrace, exceptions[2].stackTrace);

    EXPECT_FALSE(w->IsSequenceRunning("a"));
    EXPECT_FALSE(w->IsSequenceRunning("b"));
    EXPECT_TRUE(w->IsSequenceRunning("keep"));
    EXPECT_EQ(w->resumed.size(), 3u); // "keep" went on in frames 1, 2 and 3
    EXPECT_EQ(updates, 4);
}

TEST_F(Sequences, EndWithTheirBehaviour) {
    Waiter* w = MakeWaiter();
    w->StartSequence(w->Forever("f"));
    Run(1);
    Destroy(w); // the behaviour alone, not its object
    Run(2);
    EXPECT_EQ(host->world().scheduler().RunningSequenceCount(), 0u);
}

using DelayedCalls = EngineTest;

TEST_F(DelayedCalls, CancelInvokeCancelsEveryPendingCallOfThatName) {
    Waiter* w = MakeWaiter();
    Waiter* other = MakeWaiter();
    std::vector<std::string> ran;
    w->Invoke("x", 0.1f, [&] { ran.push_back("x1"); });
    w->Invoke("x", 0.2f, [&] { ran.push_back("x2"); });
    w->Invoke("y", 0.1f, [&] { ran.push_back("y"); });
    other->Invoke("x", 0.1f, [&] { ran.push_back("other x"); }); // same name, other owner
    EXPECT_TRUE(w->IsInvoking("x"));

    w->CancelInvoke("x");
    EXPECT_FALSE(w->IsInvoking("x"));
    w->CancelInvoke("x");       // nothing pending: no-op
    w->CancelInvoke("unknown"); // never used: no-op
    Run(20);
    EXPECT_THAT(ran, ElementsAre("y", "other x"));
    EXPECT_TRUE(log.Lines().empty());

    // The name is free again after a cancel.
    w->Invoke("x", 0.f, [&] { ran.push_back("x3"); });
    Run(1);
    EXPECT_EQ(ran.back(), "x3");
}

TEST_F(DelayedCalls, ACallMayScheduleAndCancelOthers) {
    Waiter* w = MakeWaiter();
    std::vector<std::string> ran;
    w->Invoke("chain", 0.f, [&] {
        ran.push_back("first");
        w->Invoke("chain", 0.f, [&] { ran.push_back("second"); }); // next pass, not this one
        w->CancelInvoke("victim");
    });
    w->Invoke("victim", 0.f, [&] { ran.push_back("victim"); });
    Run(1);
    EXPECT_THAT(ran, ElementsAre("first"));
    Run(1);
    EXPECT_THAT(ran, ElementsAre("first", "second"));
}

TEST_F(DelayedCalls, AThrowingCallIsLoggedAndOthersStillRun) {
    Waiter* w = MakeWaiter();
    bool ran = false;
    w->Invoke("bad", 0.f, [] { throw std::runtime_error("call broke"); });
    w->Invoke("good", 0.f, [&] { ran = true; });
    Run(1);
    EXPECT_TRUE(ran);
    auto exceptions = log.OfType(LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_THAT(exceptions[0].text, HasSubstr("call broke"));
}

// The scheduler on its own, with plain keys for owners: what a forgotten owner
// had must never reach an object made later at the same address.
struct QuietReporter : SchedulerReporter {
    int failures = 0;
    void SequenceFailed(const void*, bool, const std::string&, const std::string&, const std::string&) override {
        ++failures;
    }
    void CallFailed(const void*, const std::exception_ptr&) override { ++failures; }
};

Sequence EveryFrame(int* resumes) {
    for (;;) {
        co_await Wait::NextFrame{};
        ++*resumes;
    }
}

TEST(SchedulerTest, AForgottenOwnerLeavesNothingForTheNextAtItsAddress) {
    QuietReporter reporter;
    Scheduler scheduler(reporter);
    int owner = 0; // the address two owners share, one after the other
    const auto firstAlive = std::make_shared<bool>(true);
    int firstCalls = 0, resumes = 0;
    scheduler.Invoke(&owner, firstAlive, "x", 1.0, [&] { ++firstCalls; });
    ASSERT_TRUE(scheduler.Start(&owner, firstAlive, "loop", EveryFrame(&resumes), 0.0, 0));
    scheduler.Forget(&owner); // its token is not even false yet: forgetting alone must do

    const auto secondAlive = std::make_shared<bool>(true);
    EXPECT_FALSE(scheduler.IsInvoking(&owner, "x"));
    EXPECT_FALSE(scheduler.IsRunning(&owner, "loop"));
    int secondCalls = 0;
    scheduler.Invoke(&owner, secondAlive, "x", 1.0, [&] { ++secondCalls; });
    scheduler.Resume(false, 1.0, 1);
    scheduler.RunDue(1.0);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(resumes, 0);
    EXPECT_EQ(secondCalls, 1);
    scheduler.Prune();
    EXPECT_EQ(scheduler.RunningSequenceCount(), 0u);
    EXPECT_EQ(scheduler.PendingCallCount(), 0u);
    EXPECT_EQ(reporter.failures, 0);
}

} // namespace
} // namespace Kestrune::Engine::Testing
