/*
 * Checks how an Animator plays keyframe clips on an object and its children. The first test
 * samples a clip directly; the others start an FxHost, build a banner, set a trigger and run
 * frames before reading back pose and colours. A trigger is taken in a frame's animator step at
 * clip time 0, and the frames after that advance the clip by a sixtieth of a second each. However
 * a clip ends, the banner must get back the pose and alphas it had before.
 */
#include "engine/fx/Animator.h"

#include "FxTestSupport.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestrune::Engine {
namespace {

using Tests::FxHost;

// Slides 10 units right while doubling in size and fading out over half a second.
AnimationClip Slide() {
    AnimationClip clip;
    clip.keys = {
        {0.5f, {10.f, 0.f, 0.f}, {2.f, 2.f, 1.f}, 0.f}, // given out of order on purpose
        {0.f, {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, 1.f},
    };
    return clip;
}

/// A banner with a picture of its own and a text below it.
struct Banner {
    GameObject* root;
    Animator* anim;
    Image* image;
    Text* text;
    SpriteRenderer* sprite;
};

// The start values differ from the clip's keys, so an idle pose cannot be mistaken for an animated
// one. The image's alpha of 0.8 tells scaling from replacing, and the icon sits two levels below
// the root, so effects must reach past direct children.
Banner MakeBanner() {
    Banner b;
    b.root = CreateGameObject("Banner");
    b.root->transform.localPosition = Vector3(3.f, 4.f, 0.f);
    b.image = b.root->AddComponent<Image>();
    b.image->SetColor(Color(1.f, 1.f, 1.f, 0.8f));
    GameObject* label = CreateGameObject("Label", b.root);
    b.text = label->AddComponent<Text>();
    b.text->SetColor(Color(0.f, 1.f, 0.f, 1.f));
    b.sprite = CreateGameObject("Icon", label)->AddComponent<SpriteRenderer>();
    b.anim = b.root->AddComponent<Animator>();
    b.anim->SetClip("isChange", Slide());
    return b;
}

TEST(Animator, ClipsBlendTheirKeysLinearly) {
    const AnimationClip clip = [] {
        AnimationClip c = Slide();
        // Sorts the keys by hand, because this clip is sampled without going through SetClip. The
        // banner tests hand SetClip the unsorted list and still expect correct playback.
        std::swap(c.keys[0], c.keys[1]);
        return c;
    }();
    EXPECT_FLOAT_EQ(clip.length(), 0.5f);
    // 0.125 s is a quarter of the way between the keys: x goes 0 to 10 and gives 2.5, scale 1 to 2
    // gives 1.25, alpha 1 to 0 gives 0.75.
    const AnimationKeyframe mid = clip.Sample(0.125f);
    EXPECT_FLOAT_EQ(mid.position.x, 2.5f);
    EXPECT_FLOAT_EQ(mid.scale.y, 1.25f);
    EXPECT_FLOAT_EQ(mid.alpha, 0.75f);
    EXPECT_FLOAT_EQ(clip.Sample(-1.f).alpha, 1.f); // before the first key: the first key
    EXPECT_FLOAT_EQ(clip.Sample(9.f).position.x, 10.f);
}

TEST(Animator, ATriggerPlaysItsClipOnTheObjectAndItsChildrenThenReturnsToIdle) {
    FxHost test;
    Banner b = MakeBanner();
    b.anim->SetTrigger("isChange");
    test.Frames(1); // taken in this frame's animator step
    EXPECT_TRUE(b.anim->isPlaying());
    EXPECT_EQ(b.anim->currentTrigger(), "isChange");

    test.Frames(15); // 0.25 s into the clip
    // The clip's position replaces the idle one: half-way from 0 to 10 is 5, while an offset from
    // the idle x of 3 would give 8.
    EXPECT_NEAR(b.root->transform.localPosition.x, 5.f, 1e-3f);
    EXPECT_NEAR(b.root->transform.localScale.x, 1.5f, 1e-4f);
    // Alpha scales each picture's own alpha; colours stay.
    EXPECT_NEAR(b.image->color().a, 0.4f, 1e-4f);
    EXPECT_NEAR(b.text->color().a, 0.5f, 1e-4f);
    EXPECT_NEAR(b.sprite->color().a, 0.5f, 1e-4f);
    EXPECT_EQ(b.text->color().g, 1.f);

    // 31 frames after the start is about 0.517 s, just past the clip's 0.5 s.
    test.Frames(16);
    EXPECT_FALSE(b.anim->isPlaying());
    EXPECT_EQ(b.root->transform.localPosition, Vector3(3.f, 4.f, 0.f));
    EXPECT_EQ(b.root->transform.localScale, Vector3::One());
    EXPECT_FLOAT_EQ(b.image->color().a, 0.8f);
    EXPECT_FLOAT_EQ(b.text->color().a, 1.f);
}

TEST(Animator, AUiElementMovesByItsAnchoredPosition) {
    FxHost test;
    Banner b = MakeBanner();
    RectTransform* rect = RectTransform::Of(b.root);
    rect->anchoredPosition = Vector2(100.f, 50.f);
    AnimationClip clip;
    clip.keys = {{0.f, {100.f, 50.f, 0.f}}, {0.5f, {100.f, 250.f, 0.f}}};
    clip.animateScale = clip.animateAlpha = false;
    b.anim->SetClip("isChange", clip);
    b.anim->SetTrigger("isChange");
    // One frame takes the trigger and 15 advance it by 0.25 s, so y is half-way from 50 to 250.
    test.Frames(16);
    EXPECT_NEAR(rect->anchoredPosition.y, 150.f, 1e-2f);
    EXPECT_EQ(b.root->transform.localPosition, Vector3(3.f, 4.f, 0.f));
    EXPECT_FLOAT_EQ(b.image->color().a, 0.8f); // alpha is not part of this clip
    test.Frames(20);
    EXPECT_EQ(rect->anchoredPosition, Vector2(100.f, 50.f));
}

// Sets the trigger from game code, as a controller does.
class Trigger : public Behaviour {
public:
    Animator* anim = nullptr;
    bool fire = false;
    void LateUpdate() override {
        if (fire) anim->SetTrigger("isChange");
        // Clearing the flag makes each request set the trigger once; otherwise the clip would
        // restart every frame.
        fire = false;
    }
};

TEST(Animator, ATriggerDuringTheClipRestartsItFromTheSameIdlePoseInThatFrame) {
    FxHost test;
    Banner b = MakeBanner();
    auto* trigger = b.root->AddComponent<Trigger>();
    trigger->anim = b.anim;
    trigger->fire = true;
    test.Frames(1);
    EXPECT_TRUE(b.anim->isPlaying()); // set in LateUpdate, taken after it in the same frame
    // After 20 frames x is about 6.7 and the image is partly faded. A restart that took this as
    // the idle pose would fail the checks at the end.
    test.Frames(20);
    trigger->fire = true;
    test.Frames(1);
    EXPECT_FLOAT_EQ(b.anim->clipTime(), 0.f);
    EXPECT_FLOAT_EQ(b.root->transform.localPosition.x, 0.f); // the clip's first key
    test.Frames(40);
    EXPECT_EQ(b.root->transform.localPosition, Vector3(3.f, 4.f, 0.f)); // idle is the pose from before the first run
    EXPECT_FLOAT_EQ(b.image->color().a, 0.8f);
}

TEST(Animator, UnknownTriggersWarnAndHidingTheObjectEndsTheClipInItsIdlePose) {
    FxHost test;
    Banner b = MakeBanner();
    std::vector<std::string> warnings;
    Log::SetMuted(true);
    const auto id = Log::AddListener([&](const std::string& c, const std::string&, LogType t) {
        if (t == LogType::Warning) warnings.push_back(c);
    });
    // The listener is removed right after this call, so the warning has to be raised inside
    // SetTrigger, and has to reach listeners although the log is muted.
    b.anim->SetTrigger("nope");
    Log::RemoveListener(id);
    Log::SetMuted(false);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("nope"), std::string::npos);
    test.Frames(2);
    EXPECT_FALSE(b.anim->isPlaying());

    b.anim->SetTrigger("isChange");
    test.Frames(10);
    // No frame runs before the checks, so deactivation itself must stop the clip and restore the
    // pose. Reactivating must not resume it.
    b.root->SetActive(false);
    EXPECT_FALSE(b.anim->isPlaying());
    EXPECT_EQ(b.root->transform.localPosition, Vector3(3.f, 4.f, 0.f));
    EXPECT_FLOAT_EQ(b.text->color().a, 1.f);
    b.root->SetActive(true);
    test.Frames(5);
    EXPECT_FALSE(b.anim->isPlaying());
}

} // namespace
} // namespace Kestrune::Engine
