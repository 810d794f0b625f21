// Scene loads, templates (Prefab + Instantiate) and transform math.
#include "EngineFixture.h"

#include "engine/core/Prefab.h"

#include <gmock/gmock.h>

#include <cmath>
#include <stdexcept>

namespace Kestrune::Engine::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Returns the lines from the first `from` up to, but not including, the next `to`. The second
// search starts at `a`, so a `to` that comes earlier is ignored. With no `to` the slice runs to
// the end of the list, and with no `from` it is empty.
std::vector<std::string> Between(const std::vector<std::string>& lines, const std::string& from,
                                 const std::string& to) {
    auto a = std::find(lines.begin(), lines.end(), from);
    auto b = std::find(a, lines.end(), to);
    return {a, b};
}

using Scenes = EngineTest;

// Three frames cover the whole change of scene: K asks for scene 1 during frame 1's Update, the
// swap follows that frame's sys.EndFrame, and frame 2 is the first one S1 runs in.
TEST_F(Scenes, LoadHappensAtFrameEndAndKeepsKeptAliveObjects) {
    SceneManager::Register(0, "Loading", [this] { MakeProbe("S0"); });
    SceneManager::Register(1, "Game", [this] { MakeProbe("S1"); });
    ASSERT_TRUE(host->LoadSceneNow(0));
    Probe* keeper = MakeProbe("K");
    // Only the parent is marked with DontDestroyOnLoad below; the child has to survive the load
    // through its parent.
    GameObject* keptChild = CreateGameObject("keptChild", keeper->gameObject());
    keeper->gameObject()->DontDestroyOnLoad();
    keeper->onStart = [](Probe& p) { p.StartSequence("loop", p.EveryFrame("next")); };
    keeper->onUpdate = [](Probe&) {
        if (Time::frameCount() == 1) SceneManager::LoadScene(1);
    };
    // A Ref is used because the object is freed during the run. It must turn false by itself,
    // where a raw pointer would dangle.
    Ref<GameObject> sceneObject(host->world().FindByName("S0"));
    ASSERT_TRUE(sceneObject);
    // Drops the Awake and OnEnable records of the setup, so that the lists below hold frame steps
    // alone.
    rec.Take();

    // Runs frames 0, 1 and 2. No "#3" marker is written, so the second slice below ends with the
    // record itself.
    Frames(3);
    auto lines = rec.Take();
    // The rest of the frame runs as usual; the old scene goes and the new one
    // comes after the frame's last step; the kept object's sequence goes on.
    EXPECT_THAT(Between(lines, "#1", "#2"),
                ElementsAreArray<std::string>({"#1", "S0.FixedUpdate", "K.FixedUpdate", "sys.FixedStep", "S0.Update",
                                               "K.Update", "K.next", "S0.LateUpdate", "K.LateUpdate", "sys.LateFrame",
                                               "sys.Render", "sys.EndFrame", "sys.BeforeSceneUnload", "S0.OnDisable",
                                               "S0.OnDestroy", "S0.~", "S1.Awake", "S1.OnEnable"}));
    // S1 was woken after the last step of frame 1, so its Start waits for this frame and comes
    // before its first FixedUpdate. K is older than S1 and goes first in each pass.
    EXPECT_THAT(Between(lines, "#2", "#3"),
                ElementsAreArray<std::string>({"#2", "S1.Start", "K.FixedUpdate", "S1.FixedUpdate", "sys.FixedStep",
                                               "K.Update", "S1.Update", "K.next", "K.LateUpdate", "S1.LateUpdate",
                                               "sys.LateFrame", "sys.Render", "sys.EndFrame"}));
    EXPECT_FALSE(sceneObject);
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Game");
    EXPECT_TRUE(keeper->IsSequenceRunning("loop"));
    // A kept-alive object belongs to no scene, which shows as index -1, so a load does not count
    // it among the old scene's objects.
    EXPECT_EQ(keeper->gameObject()->scene(), -1);
    EXPECT_EQ(keptChild->parent(), keeper->gameObject());
    EXPECT_EQ(host->world().LiveObjectCount(), 3u); // K, its child, S1
}

// A game keeps pointers to its objects (a static instance); teardown must give
// every live object its OnDestroy, kept-alive ones too, while the host still runs.
TEST_F(Scenes, TeardownGivesEveryObjectItsOnDestroyBeforeFreeingIt) {
    static Probe* instance;
    // A static local keeps its value when the test is repeated in one process, so it is cleared by
    // hand.
    instance = nullptr;
    SceneManager::Register(0, "Game", [this] {
        Probe* p = MakeProbe("S");
        instance = p;
        // The pointer is cleared only when it still refers to the dying probe, the usual guard for
        // a static instance that a newer object may have taken over.
        p->onDestroy = [](Probe& self) {
            if (instance == &self) instance = nullptr;
            Prefs::SetInt("SavedAtTeardown", 7);
        };
    });
    ASSERT_TRUE(host->LoadSceneNow(0));
    Probe* keeper = MakeProbe("K");
    keeper->gameObject()->DontDestroyOnLoad();
    MakeProbe("KChild", keeper->gameObject());
    // An effect made on the way out is torn down as well.
    keeper->onDestroy = [this](Probe&) { MakeProbe("Late"); };
    Frames(1);
    // Proves that the pointer was set while the game ran. Without this the null check after
    // teardown could pass although OnDestroy had done nothing.
    ASSERT_EQ(instance, host->world().FindByName("S")->GetComponent<Probe>());
    rec.Take();

    // From here on `keeper` and the other object pointers dangle; only the fixture's recorder and
    // the static pointer may be read. Late is made inside K's OnDestroy and so joins the end of
    // the queue, after KChild, yet it still gets its own OnDisable and OnDestroy before the first
    // destructor runs.
    host.reset();
    EXPECT_EQ(instance, nullptr);
    // As Destroy does it: object by object, parents first; then the memory.
    EXPECT_THAT(rec.Take(), ElementsAreArray<std::string>({"S.OnDisable", "S.OnDestroy", "K.OnDisable", "K.OnDestroy",
                                                           "Late.Awake", "Late.OnEnable", "KChild.OnDisable",
                                                           "KChild.OnDestroy", "Late.OnDisable", "Late.OnDestroy",
                                                           "S.~", "K.~", "KChild.~", "Late.~"}));
    // Reloading first makes the check read what was stored. The default passed below is 0, so a 7
    // can only come from the OnDestroy callback.
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("SavedAtTeardown", 0), 7) << "what teardown callbacks write is saved with the rest";
}

// A scene whose build threw half-way never runs: what it made goes before a single
// Awake, and a failure screen that says why takes its place.
TEST_F(Scenes, ASceneWhoseBuildThrewNeverRunsAndAFailureScreenShows) {
    // The throw comes after one object exists, so the load has something half-built to clear away.
    SceneManager::Register(0, "Broken", [this] {
        MakeProbe("Half");
        throw std::runtime_error("content/layout.json does not parse");
    });
    // The result is true although the build throws: it does not tell whether the scene was built.
    // The failure is reported through sceneFailure() and the log instead.
    ASSERT_TRUE(host->LoadSceneNow(0));
    Frames(2);
    const auto lines = rec.Take();
    // Two frames have run by now, enough for a leftover object to reach Start and Update, so a
    // missing record means that it was really removed.
    for (const char* step : {"Half.Awake", "Half.OnEnable", "Half.Start", "Half.Update"})
        EXPECT_THAT(lines, ::testing::Not(::testing::Contains(step)));
    EXPECT_EQ(host->world().FindByName("Half"), nullptr);
    EXPECT_NE(host->world().FindByName("FailureCanvas"), nullptr);
    EXPECT_THAT(host->sceneFailure(), HasSubstr("content/layout.json does not parse"));
    EXPECT_TRUE(log.Mentions("content/layout.json does not parse", LogType::Exception));
}

// Covers both ways in: LoadScene returns nothing and can only log, while LoadSceneNow also answers
// false.
TEST_F(Scenes, UnknownIndexLogsAnErrorAndChangesNothing) {
    SceneManager::Register(0, "Loading", [this] { MakeProbe("S0"); });
    ASSERT_TRUE(host->LoadSceneNow(0));
    SceneManager::LoadScene(7);
    EXPECT_FALSE(host->LoadSceneNow(8));
    Frames(2);
    auto errors = log.OfType(LogType::Error);
    // An ASSERT, because the next lines index the list. The order matters too: the error for 7
    // comes before the one for 8, so LoadScene logs at the call and not at the frame's end.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0].text, HasSubstr("7"));
    EXPECT_THAT(errors[1].text, HasSubstr("8"));
    EXPECT_NE(host->world().FindByName("S0"), nullptr);
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 0);
    EXPECT_THAT(rec.Take(), ::testing::Not(::testing::Contains("S0.OnDestroy")));
}

TEST_F(Scenes, LoadSceneNowFromACallbackWaitsForTheFrameEnd) {
    // Replacing the scene in the middle of Update would free the behaviour that
    // is running (and the ones the pass has yet to reach).
    SceneManager::Register(1, "Game", [this] { MakeProbe("S1"); });
    // A and B are made outside a scene build, but without DontDestroyOnLoad the load still removes
    // them.
    Probe* a = MakeProbe("A");
    MakeProbe("B");
    a->onUpdate = [this](Probe& p) {
        // True here means that the load was accepted, not that it is done. Called between frames,
        // as in the other tests, the same method swaps the scene before it returns.
        EXPECT_TRUE(host->LoadSceneNow(1));
        p.Rec("after-load");
    };
    rec.Take();
    Frames(1);
    // B.Update after A.after-load shows that the pass went on to its end. At the swap both objects
    // get OnDisable and OnDestroy before either is freed, so a callback may still reach the other
    // object.
    EXPECT_THAT(
        rec.Take(),
        ElementsAreArray<std::string>(
            {"#0",           "A.Start",      "B.Start",       "A.Update",    "A.after-load", "B.Update",
             "A.LateUpdate", "B.LateUpdate", "sys.LateFrame", "sys.Render",  "sys.EndFrame", "sys.BeforeSceneUnload",
             "A.OnDisable",  "A.OnDestroy",  "B.OnDisable",   "B.OnDestroy", "A.~",          "B.~",
             "S1.Awake",     "S1.OnEnable"}));
}

using Prefabs = EngineTest;

TEST_F(Prefabs, AwakeRunsAfterTheWholeTreeIsBuiltAndPlaced) {
    struct Seen {
        // Starts at -1 so that an Awake that did not run can be told from one that saw no
        // children.
        int children = -1;
        bool grandchild = false;
        Vector3 position;
        float rotation = 0.f;
    } seen;
    Prefab prefab("Thing", [this, &seen](GameObject* parent) {
        GameObject* root = CreateGameObject("thing", parent);
        Probe* p = root->AddComponent<Probe>(rec, "root");
        // The callback is set after AddComponent, which works only because Instantiate holds Awake
        // back until the build function has returned. Outside a template, Awake runs as soon as
        // the probe is added and would miss it.
        p->onAwake = [&seen](Probe& self) {
            seen.children = self.gameObject()->childCount();
            seen.grandchild = self.gameObject()->Find("arm/hand") != nullptr;
            seen.position = self.transform().position();
            seen.rotation = self.transform().rotation();
        };
        GameObject* arm = CreateGameObject("arm", root);
        arm->AddComponent<Probe>(rec, "arm");
        CreateGameObject("hand", arm)->AddComponent<Probe>(rec, "hand");
        // Marks the end of the build. Being first in the expected list, it proves that no Awake
        // ran while the tree was still growing.
        rec.Add("built");
        return root;
    });
    GameObject* parent = CreateGameObject("parent");
    // The turn and scale make world and local values differ: world (3,4) turned back 90 degrees is
    // (4,-3), halved (2,-1.5), and the local rotation is 30 - 90 = -60. An Awake that saw local
    // values would fail the checks.
    parent->transform.localRotation = 90.f;
    parent->transform.localScale = {2.f, 2.f, 1.f};

    GameObject* made = Instantiate(prefab, Vector3{3.f, 4.f, 0.f}, 30.f, parent);
    ASSERT_NE(made, nullptr);
    // Each object gets Awake and OnEnable together before the next one starts, parents before
    // children. The parent object carries no probe and so leaves no record.
    EXPECT_THAT(rec.Take(), ElementsAre("built", "root.Awake", "root.OnEnable", "arm.Awake", "arm.OnEnable",
                                        "hand.Awake", "hand.OnEnable"));
    EXPECT_EQ(seen.children, 1);
    EXPECT_TRUE(seen.grandchild);
    EXPECT_NEAR(seen.position.x, 3.f, 1e-4f);
    EXPECT_NEAR(seen.position.y, 4.f, 1e-4f);
    EXPECT_NEAR(seen.rotation, 30.f, 1e-4f);
}

TEST_F(Prefabs, InstantiateFromAwakeGivesAnAwakeObject) {
    Prefab inner("Inner", [this](GameObject* parent) {
        GameObject* o = CreateGameObject("inner", parent);
        o->AddComponent<Probe>(rec, "inner");
        return o;
    });
    Prefab outer("Outer", [this, &inner](GameObject* parent) {
        GameObject* root = CreateGameObject("outer", parent);
        root->AddComponent<Probe>(rec, "outer")->onAwake = [&inner](Probe& self) {
            // The new object becomes a child of the tree that is being woken at this moment. It
            // must be woken once, by this call, and not again when the outer walk goes on.
            Instantiate(inner, self.gameObject());
            self.Rec("made-inner");
        };
        CreateGameObject("sibling", root)->AddComponent<Probe>(rec, "sibling");
        return root;
    });
    Instantiate(outer);
    // The inner template's callbacks run inside the Instantiate that made it;
    // the outer tree's own OnEnable and its sibling's Awake come after, in order.
    EXPECT_THAT(rec.Take(), ElementsAre("outer.Awake", "inner.Awake", "inner.OnEnable", "outer.made-inner",
                                        "outer.OnEnable", "sibling.Awake", "sibling.OnEnable"));
}

// The template carries an offset and a rotation of its own, so each case shows which of them an
// overload keeps and which it replaces.
TEST_F(Prefabs, PlacedInWorldOrLocalSpaceUnderAScaledRotatedParent) {
    Prefab prefab("Pin", [](GameObject* parent) {
        GameObject* o = CreateGameObject("pin", parent);
        o->transform.localPosition = {1.f, 0.f, 0.f};
        o->transform.localRotation = 15.f;
        return o;
    });
    GameObject* parent = CreateGameObject("parent");
    parent->transform.localPosition = {10.f, 0.f, 0.f};
    parent->transform.localRotation = 90.f;
    parent->transform.localScale = {2.f, 2.f, 1.f};

    struct Case {
        const char* what;
        GameObject* made;
        Vector2 world;
        float worldRotation;
        Vector2 local;
    };
    // The first case by hand: (1,0) doubled is (2,0), turned 90 degrees (0,2), moved by (10,0)
    // gives (10,2), with rotation 90 + 15 = 105. A nullopt rotation keeps the template's local 15,
    // so the third case also ends at 105 while its position is the one given.
    const Case cases[] = {
        // The template's own local placement, relative to the parent.
        {"local", Instantiate(prefab, parent), {10.f, 2.f}, 105.f, {1.f, 0.f}},
        // A world placement: (3,4) - (10,0) = (-7,4), halved, turned back 90 degrees.
        {"world", Instantiate(prefab, Vector3{3.f, 4.f, 0.f}, 30.f, parent), {3.f, 4.f}, 30.f, {2.f, 3.5f}},
        {"world, template rotation",
         Instantiate(prefab, Vector3{3.f, 4.f, 0.f}, std::nullopt, parent),
         {3.f, 4.f},
         105.f,
         {2.f, 3.5f}},
        {"top level", Instantiate(prefab), {1.f, 0.f}, 15.f, {1.f, 0.f}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since the checks share the same lines for all
        // cases.
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.made, nullptr);
        EXPECT_NEAR(c.made->transform.position().x, c.world.x, 1e-4f);
        EXPECT_NEAR(c.made->transform.position().y, c.world.y, 1e-4f);
        EXPECT_NEAR(c.made->transform.rotation(), c.worldRotation, 1e-4f);
        EXPECT_NEAR(c.made->transform.localPosition.x, c.local.x, 1e-4f);
        EXPECT_NEAR(c.made->transform.localPosition.y, c.local.y, 1e-4f);
    }
}

TEST_F(Prefabs, AFailingTemplateIsLoggedAndLaterAwakesStillRun) {
    // The return type is written out because the body has no return statement; it would otherwise
    // be deduced as void.
    Prefab broken("Broken", [this](GameObject* parent) -> GameObject* {
        CreateGameObject("half", parent)->AddComponent<Probe>(rec, "half");
        throw std::runtime_error("template broke");
    });
    EXPECT_EQ(Instantiate(broken), nullptr);
    // An empty Prefab has nothing to run. It also gives null, but is logged as an Error, while the
    // throwing template is logged as an Exception.
    EXPECT_EQ(Instantiate(Prefab{}), nullptr);
    ASSERT_EQ(log.OfType(LogType::Exception).size(), 1u);
    EXPECT_EQ(log.OfType(LogType::Error).size(), 1u);
    rec.Take();
    // The failed build had Awake held back. If that hold were not lifted on the way out of the
    // throw, this probe would stay asleep.
    MakeProbe("after");
    EXPECT_THAT(rec.Take(), ElementsAre("after.Awake", "after.OnEnable"));
}

using TransformMath = EngineTest;

// Compares x and y only; a test that cares about z checks it separately.
void ExpectNear(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST_F(TransformMath, WorldValuesThroughScaledRotatedParents) {
    GameObject* grand = CreateGameObject("grand");
    grand->transform.localPosition = {1.f, 2.f, 0.f};
    grand->transform.localRotation = 90.f;
    grand->transform.localScale = {2.f, 2.f, 1.f};
    GameObject* parent = CreateGameObject("parent", grand);
    // In world space this lands at (1,4): (1,0) doubled is (2,0), turned 90 degrees (0,2), plus
    // the grandparent's (1,2).
    parent->transform.localPosition = {1.f, 0.f, 0.f};
    parent->transform.localRotation = -90.f;
    parent->transform.localScale = {1.f, 3.f, 1.f};
    GameObject* child = CreateGameObject("child", parent);
    child->transform.localPosition = {1.f, 1.f, 0.f};

    // child (1,1) -> parent scale (1,3) -> turn -90 -> (3,-1) -> +(1,0) -> (4,-1)
    //             -> grand scale 2 -> (8,-2) -> turn 90 -> (2,8) -> +(1,2) -> (3,10)
    ExpectNear(parent->transform.position().xy(), {1.f, 4.f});
    ExpectNear(child->transform.position().xy(), {3.f, 10.f});
    // Rotations add up along the chain: 90 - 90 + 0 = 0.
    EXPECT_NEAR(child->transform.rotation(), 0.f, 1e-4f);
    // Checks the two conversions against each other, so no expected world point is needed. The
    // point is off the origin on both axes, so an error in either scale shows.
    ExpectNear(child->transform.InverseTransformPoint(child->transform.TransformPoint({0.5f, -2.f})), {0.5f, -2.f});

    // SetPosition is the inverse of position() through the same chain.
    child->transform.SetPosition({-4.f, 7.f, 0.f});
    ExpectNear(child->transform.position().xy(), {-4.f, 7.f});
    // The step is in world units. One local unit here would be 2 across and 6 up, because the
    // scales multiply to (2,6). The child's world rotation is 0, so world axes and its own axes
    // agree.
    child->transform.Translate({1.f, 1.f, 0.f});
    ExpectNear(child->transform.position().xy(), {-3.f, 8.f});
}

TEST_F(TransformMath, RotateAndUp) {
    GameObject* parent = CreateGameObject("parent");
    parent->transform.localRotation = 90.f;
    GameObject* o = CreateGameObject("o", parent);
    // Two calls show that Rotate adds to the local angle and does not set it: 30 + 30 = 60, and
    // the parent's 90 makes 150 in world space.
    o->transform.Rotate(30.f);
    o->transform.Rotate(30.f);
    EXPECT_NEAR(o->transform.localRotation, 60.f, 1e-5f);
    EXPECT_NEAR(o->transform.rotation(), 150.f, 1e-4f);
    ExpectNear(o->transform.up(), {-std::sin(150.f * Mathf::Deg2Rad), std::cos(150.f * Mathf::Deg2Rad)});
    ExpectNear(o->transform.right(), {std::cos(150.f * Mathf::Deg2Rad), std::sin(150.f * Mathf::Deg2Rad)});

    // up() stays a unit vector under a non-uniform scale, bent by it.
    parent->transform.localRotation = 0.f;
    parent->transform.localScale = {1.f, 3.f, 1.f};
    o->transform.localRotation = 45.f;
    // The sine and cosine of 45 degrees. The unscaled up is (-s, s); the parent's y scale of 3
    // stretches it to (-s, 3s), and dividing by the length gives about (-0.316, 0.949).
    const float s = std::sqrt(0.5f);
    Vector2 bent{-s, 3.f * s};
    ExpectNear(o->transform.up(), bent / bent.Length());
}

TEST_F(TransformMath, SetParentKeepsWorldOrLocalValues) {
    GameObject* parent = CreateGameObject("parent");
    parent->transform.localPosition = {10.f, 0.f, 1.f};
    parent->transform.localRotation = 90.f;
    parent->transform.localScale = {2.f, 2.f, 2.f};

    GameObject* keepWorld = CreateGameObject("keepWorld");
    keepWorld->transform.localPosition = {5.f, 5.f, 5.f};
    keepWorld->transform.localRotation = 10.f;
    // Local values are recomputed so that the world ones stay: (5,5) - (10,0) = (-5,5), turned
    // back 90 degrees (5,5), halved (2.5,2.5).
    keepWorld->SetParent(parent, true);
    ExpectNear(keepWorld->transform.position().xy(), {5.f, 5.f});
    EXPECT_NEAR(keepWorld->transform.position().z, 5.f, 1e-4f);
    EXPECT_NEAR(keepWorld->transform.rotation(), 10.f, 1e-4f);
    // The world scale stays 1 under a parent scaled by 2, so the local scale must have been halved
    // too.
    ExpectNear(keepWorld->transform.lossyScale(), {1.f, 1.f});
    ExpectNear(keepWorld->transform.localPosition.xy(), {2.5f, 2.5f});
    EXPECT_NEAR(keepWorld->transform.localPosition.z, 2.f, 1e-4f); // (5 - 1) / 2

    GameObject* keepLocal = CreateGameObject("keepLocal");
    keepLocal->transform.localPosition = {5.f, 5.f, 0.f};
    // With false the local numbers stay and the object moves in the world: (5,5) doubled is
    // (10,10), turned 90 degrees (-10,10), plus (10,0) gives (0,10).
    keepLocal->SetParent(parent, false);
    ExpectNear(keepLocal->transform.localPosition.xy(), {5.f, 5.f});
    ExpectNear(keepLocal->transform.position().xy(), {0.f, 10.f});

    // Back to the top level, keeping the world placement.
    keepWorld->SetParent(nullptr, true);
    ExpectNear(keepWorld->transform.localPosition.xy(), {5.f, 5.f});
    EXPECT_NEAR(keepWorld->transform.localRotation, 10.f, 1e-4f);
    // Moving keepWorld out must also take it off the parent's child list, which brings keepLocal
    // from index 1 to 0.
    EXPECT_EQ(parent->childCount(), 1);
    EXPECT_EQ(parent->GetChild(0), keepLocal);
}

TEST_F(TransformMath, SetParentRefusesCyclesAndDestroyedObjects) {
    GameObject* a = CreateGameObject("a");
    GameObject* b = CreateGameObject("b", a);
    GameObject* gone = CreateGameObject("gone");
    // Destroy only marks the object; it is freed at the end of the frame, so the pointer may still
    // be passed to the calls below.
    Destroy(gone);

    a->SetParent(b);                  // its own descendant
    b->SetParent(gone);               // a parent that is freed at frame end
    gone->SetParent(a);               // a destroyed object into a live tree
    CreateGameObject("orphan", gone); // made under a destroyed parent: stays top level
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(a->childCount(), 1);
    // One error for each of the four refused calls, the creation under a destroyed parent
    // included.
    EXPECT_EQ(log.OfType(LogType::Error).size(), 4u);
    Run(2); // the sanitizer run checks that nothing points at the freed object
    // The orphan outlives `gone`; had it been attached, it would have been freed along with its
    // parent.
    EXPECT_NE(host->world().FindByName("orphan"), nullptr);
}

using Lookups = EngineTest;

class Marker : public Behaviour {};
// Derives from Marker so that the lookups can show that a search by base type also finds derived
// behaviours.
class SpecialMarker : public Marker {};

TEST_F(Lookups, FindAllByTypeOrTagSkipsWhatIsGoneAndByDefaultWhatIsOff) {
    // Takes lists of objects as well as lists of behaviours. The type test is made at compile
    // time, so the branch that does not fit the element type is not compiled for it.
    auto names = [](const auto& list) {
        std::vector<std::string> out;
        for (auto* x : list) {
            if constexpr (std::is_same_v<std::remove_pointer_t<std::decay_t<decltype(x)>>, GameObject>)
                out.push_back(x->name);
            else
                out.push_back(x->gameObject()->name);
        }
        return out;
    };
    auto make = [](const char* name, const char* tag, GameObject* parent = nullptr) {
        GameObject* o = CreateGameObject(name, parent);
        o->tag = tag;
        return o;
    };
    make("a", "Target")->AddComponent<Marker>();
    GameObject* b = make("b", "Target");
    b->AddComponent<SpecialMarker>();
    // A second match on one object: a lookup by type lists behaviours, so "b" appears twice there,
    // while a lookup by tag lists objects and gives it once.
    b->AddComponent<Marker>();
    GameObject* off = make("off", "Target");
    off->AddComponent<Marker>();
    // Its own active flag is left alone; it is off only through its parent, and the default
    // lookups must skip it as well.
    make("offChild", "Target", off)->AddComponent<Marker>();
    off->SetActive(false);
    // Here the object stays active and only the behaviour is disabled, which is enough to hide it
    // from a default lookup by type. The other tag keeps it out of the tag lists.
    make("disabled", "Other")->AddComponent<Marker>()->SetEnabled(false);
    GameObject* gone = make("gone", "Target");
    gone->AddComponent<Marker>();
    Destroy(gone); // freed only at the frame's end, but already not found

    EXPECT_THAT(names(host->world().FindAll<Marker>()), ElementsAre("a", "b", "b"));
    EXPECT_THAT(names(FindObjectsOfType<SpecialMarker>()), ElementsAre("b"));
    // Passing true brings back what is inactive or disabled, but not the destroyed "gone". Results
    // come in creation order.
    EXPECT_THAT(names(host->world().FindAll<Marker>(true)), ElementsAre("a", "b", "b", "off", "offChild", "disabled"));
    EXPECT_THAT(names(FindGameObjectsWithTag("Target")), ElementsAre("a", "b"));
    EXPECT_THAT(names(FindGameObjectsWithTag("Target", true)), ElementsAre("a", "b", "off", "offChild"));
    EXPECT_TRUE(FindGameObjectsWithTag("target").empty()) << "tags compare exactly";
}

} // namespace
} // namespace Kestrune::Engine::Testing
