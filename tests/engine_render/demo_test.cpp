/*
 * Runs the demo scene headless for 630 frames, once with a physics system and once without, and
 * checks that its first ball is gone by the end and that a screenshot can be written.
 */
#include "RenderFixture.h"

#include "engine/core/SceneManager.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Demo.h"

namespace Kestrune::Engine::Testing {
namespace {

class DemoTest : public RenderFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { SetUpRender(270, 480); }
};

TEST_P(DemoTest, BallsFallThroughThePinsAndLeaveTheField) {
    std::unique_ptr<Physics2D> physics;
    if (GetParam()) physics = std::make_unique<Physics2D>(*host);
    SceneManager::Register(0, "Demo", Demo::BuildFallingBallsScene);
    ASSERT_TRUE(host->LoadSceneNow(0));
    host->Run(30);
    GameObject* ball = World::Current().FindByName("Ball");
    ASSERT_NE(ball, nullptr);
    // A Ref turns false once its object is destroyed, so it can still be asked after the 600
    // frames; the raw pointer could not.
    Ref<GameObject> first = ball;
    host->Run(600);
    EXPECT_FALSE(first) << "the first ball left the field and was removed";
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_TRUE(render->SaveScreenshot((dir / "demo.png").string()));
    SceneManager::ClearRegistry();
    physics.reset();
}

INSTANTIATE_TEST_SUITE_P(Physics, DemoTest, ::testing::Bool(), [](const auto& info) { return info.param ? "WithPhysics" : "WithoutPhysics"; });

} // namespace
} // namespace Kestrune::Engine::Testing
