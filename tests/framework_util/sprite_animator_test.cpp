/*
 * Checks how SpriteImport sorts and looks up named sprites, and how SpriteAnimator plays a sprite
 * list on an Image and a SpriteRenderer. The fixtures bring up a headless host and create their
 * objects in its world. Playback advances only when a test runs frames, so timing is checked by
 * counting frames, not by waiting. Run steps the host and records what Shown reads from both
 * targets after each frame.
 */
#include "framework/util/SpriteAnimator.h"

#include "UtilTestSupport.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <locale>

namespace Kestrune::Util {
namespace {

using namespace Kestrune::Engine;
using Tests::TestHost;

std::shared_ptr<Sprite> MakeSprite(const std::string& name, int w = 4, int h = 4) {
    auto s = Sprite::Create(std::make_shared<Texture2D>(w, h), 100.f);
    s->name = name;
    return s;
}

// Empty slots become "(none)", so a list with missing sprites can be compared whole without
// touching a null pointer.
std::vector<std::string> NamesOf(const std::vector<std::shared_ptr<Sprite>>& sprites) {
    std::vector<std::string> out;
    for (auto& s : sprites) out.push_back(s ? s->name : "(none)");
    return out;
}

class SpriteImportTest : public ::testing::Test {
protected:
    // Must stay above `sheet`: members are initialised in order, and the sheet's initialiser
    // already creates a game object.
    TestHost test;
    SpriteImport* sheet = CreateGameObject("Sheet")->AddComponent<SpriteImport>();
};

TEST_F(SpriteImportTest, SortAlternatesAndKeepsEachSpriteWithItsName) {
    sheet->m_Names = {"b", "c", "a"};
    // Names and sprites are parallel lists matched by index, so a sort that moved only the names
    // would pair "a" with sprite B.
    sheet->m_Sprites = {MakeSprite("B"), MakeSprite("C"), MakeSprite("A")};
    EXPECT_EQ(sheet->GetSortSymbol(), "");

    sheet->Sort();
    EXPECT_EQ(sheet->m_Names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(NamesOf(sheet->m_Sprites), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(sheet->GetSortSymbol(), " \u25B2");

    sheet->Sort();
    EXPECT_EQ(sheet->m_Names, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(NamesOf(sheet->m_Sprites), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(sheet->GetSortSymbol(), " \u25BC");

    // A third sort is ascending again, which shows that the direction flips on every call and does
    // not stay descending.
    sheet->Sort();
    EXPECT_EQ(sheet->m_Names.front(), "a");
    EXPECT_EQ(sheet->GetSortSymbol(), " \u25B2");
}

TEST_F(SpriteImportTest, DuplicateNamesTakeTheFirstSpriteAndNamesPastTheSpritesTakeNone) {
    sheet->m_Names = {"b", "a", "b", "c"};
    sheet->m_Sprites = {MakeSprite("B1"), MakeSprite("A"), MakeSprite("B2")};

    // GetSprite also records the index it found, even when it returns null, so lastIndex has to be
    // read before the next lookup.
    EXPECT_EQ(sheet->GetSprite("c"), nullptr);
    EXPECT_EQ(sheet->lastIndex(), 3); // listed, but beyond the last sprite
    EXPECT_EQ(sheet->GetSprite("zzz"), nullptr);
    EXPECT_EQ(sheet->lastIndex(), -1);
    EXPECT_EQ(sheet->GetSprite("b")->name, "B1");

    sheet->Sort();
    EXPECT_EQ(sheet->m_Names, (std::vector<std::string>{"a", "b", "b", "c"}));
    // Sorting fetches sprites by name again, so both "b" entries get B1 and B2 drops out. The list
    // also grows from three to four, with an empty slot for "c".
    EXPECT_EQ(NamesOf(sheet->m_Sprites), (std::vector<std::string>{"A", "B1", "B1", "(none)"}));
}

// A text order unlike byte order: shorter names first.
class ByLength : public std::collate<char> {
protected:
    // Lengths decide first and equal lengths fall back to the normal order: "aaa" against "b" is 3
    // against 1, so it returns 1 and "b" comes first.
    int do_compare(const char* a0, const char* a1, const char* b0, const char* b1) const override {
        if (a1 - a0 != b1 - b0) return a1 - a0 < b1 - b0 ? -1 : 1;
        return std::collate<char>::do_compare(a0, a1, b0, b1);
    }
};

TEST_F(SpriteImportTest, SortUsesTheTextOrderOfTheInstalledLocale) {
    sheet->m_Names = {"aaa", "b", "cc"};
    sheet->m_Sprites = {MakeSprite("3"), MakeSprite("1"), MakeSprite("2")};
    // The locale owns the new facet and deletes it with its last user. The global locale affects
    // the whole process, so the previous one is put back right after the sort.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new ByLength));
    sheet->Sort();
    std::locale::global(previous);
    EXPECT_EQ(sheet->m_Names, (std::vector<std::string>{"b", "cc", "aaa"}));
    EXPECT_EQ(NamesOf(sheet->m_Sprites), (std::vector<std::string>{"1", "2", "3"}));

    // Without one, the environment's order (byte order for the names here).
    sheet->Sort();
    // The sort before this one was descending, as the second on this sheet; this third one gives
    // the ascending order checked below.
    sheet->Sort();
    EXPECT_EQ(sheet->m_Names, (std::vector<std::string>{"aaa", "b", "cc"}));
}

class SpriteAnimatorTest : public ::testing::Test {
protected:
    SpriteAnimatorTest() {
        GameObject* o = CreateGameObject("Anim");
        o->SetActive(false); // set up before it is enabled
        anim = o->AddComponent<SpriteAnimator>();
        image = CreateGameObject("Image")->AddComponent<Image>();
        renderer = CreateGameObject("Renderer")->AddComponent<SpriteRenderer>();
        anim->m_Image = image;
        anim->m_Renderer = renderer;
        anim->m_Interval = 0.1f;
        anim->m_Names = {"f0", "f1", "f2"};
        // The sizes differ from frame to frame, so a size check can tell which sprite is showing.
        anim->m_Sprites = {MakeSprite("f0", 8, 4), MakeSprite("f1", 16, 8), MakeSprite("f2", 32, 16)};
    }

    // Gives a single name only when both targets agree, and otherwise something like "f0 / f1", so
    // comparing with one name checks both.
    std::string Shown() const {
        const std::string onImage = image->sprite() ? image->sprite()->name : "(none)";
        const std::string onRenderer = renderer->sprite() ? renderer->sprite()->name : "(none)";
        return onImage == onRenderer ? onImage : onImage + " / " + onRenderer;
    }

    /// What is shown after each of `frames` frames.
    std::vector<std::string> Run(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            test.Frames(1);
            out.push_back(Shown());
        }
        return out;
    }

    static std::vector<std::string> Repeat(const std::string& s, int n) {
        return std::vector<std::string>(static_cast<std::size_t>(n), s);
    }
    static std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }

    TestHost test;
    SpriteAnimator* anim = nullptr;
    Image* image = nullptr;
    SpriteRenderer* renderer = nullptr;
};

TEST_F(SpriteAnimatorTest, EnablingPlaysEveryFrameOnBothTargetsAndLoops) {
    anim->m_Loop = true;
    anim->gameObject()->SetActive(true);
    // The first sprite is up as soon as the object is enabled, before any frame has run.
    EXPECT_EQ(Shown(), "f0");
    // 0.1 s a sprite at 60 frames a second: six frames each, then round again.
    EXPECT_EQ(Run(19), Concat({Repeat("f0", 6), Repeat("f1", 6), Repeat("f2", 6), Repeat("f0", 1)}));
}

TEST_F(SpriteAnimatorTest, ARunWithoutLoopEndsOnItsLastFrame) {
    // Has to be set before the object is activated, because activation is what starts playback.
    anim->playOnAwake = false;
    anim->gameObject()->SetActive(true);
    EXPECT_EQ(Shown(), "(none)");
    anim->Play(false);
    // One pass takes about 18 frames, so 40 run well past the end and would show a wrongly
    // repeated pass.
    Run(40);
    EXPECT_EQ(Shown(), "f2");
    EXPECT_FALSE(anim->IsSequenceRunning("Co_Sprite"));
}

TEST_F(SpriteAnimatorTest, PlayingAgainRestartsInsteadOfRunningTwice) {
    anim->playOnAwake = false;
    anim->gameObject()->SetActive(true);
    anim->Play(true);
    // Six frames of f0 and two of f1, leaving the old run four more frames of f1.
    Run(8); // into f1
    ASSERT_EQ(Shown(), "f1");
    anim->Play(true);
    EXPECT_EQ(Shown(), "f0");
    // Counts the sequences of the whole world, so a leftover first run would make this 2.
    EXPECT_EQ(test.host().world().scheduler().RunningSequenceCount(), 1u);
    // The new run keeps its own pace: the old one would have moved on to f2 by now.
    EXPECT_EQ(Run(11), Concat({Repeat("f0", 5), Repeat("f1", 6)}));
}

TEST_F(SpriteAnimatorTest, NativeSizeFollowsEachFrame) {
    anim->m_SetNativeSize = true;
    anim->gameObject()->SetActive(true);
    RectTransform* rect = image->gameObject()->GetComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->sizeDelta, Vector2(8.f, 4.f));
    // The seventh frame is the first to show f1, whose texture is 16 x 8.
    Run(7);
    EXPECT_EQ(rect->sizeDelta, Vector2(16.f, 8.f));
}

TEST_F(SpriteAnimatorTest, AnEmptyLoopWaitsAFrameAndPicksUpSpritesAddedLater) {
    anim->m_Sprites.clear();
    anim->m_Loop = true;
    anim->gameObject()->SetActive(true);
    Run(3); // returns: the empty loop gives each frame up
    EXPECT_TRUE(anim->IsSequenceRunning("Co_Sprite"));
    // Replaces the list while the sequence is running; "late" can appear only if playback reads
    // the current list and not a copy taken at the start.
    anim->m_Sprites = {MakeSprite("late")};
    Run(2);
    EXPECT_EQ(Shown(), "late");
}

} // namespace
} // namespace Kestrune::Util
