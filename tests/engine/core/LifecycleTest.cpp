/*
 * Pins down when lifecycle hooks run and what activation, destruction, references, transforms,
 * lookup, scene loads and application events do to objects. Most hook tests attach a behaviour
 * that appends strings such as "a.Start" to one shared log, trigger a change or run frames, and
 * compare the log with the expected sequence. The fixture empties that log before a test, and
 * tests empty it again between steps so that a comparison covers just the latest step. Names have
 * to be chosen before a component is added, because its first hooks can run inside the add call.
 */
#include "CoreTestSupport.h"

using namespace engine;
using coretest::CallLog;

namespace {

class Probe : public Behaviour {
    SS_CLASS(Probe, Behaviour)
    SS_FIELDS(tagName)
  public:
    static inline std::string nextName = "p";
    // Copied from nextName while the component is being constructed. Setting the name after
    // AddComponent would be too late, as WhenCreated and OnEnable may already have logged under
    // the old one.
    std::string tagName = nextName;
    void Log(const char* what) { CallLog().push_back(tagName + "." + what); }
    void WhenCreated() override { Log("WhenCreated"); }
    void WhenEnabled() override { Log("OnEnable"); }
    void AtFirstFrame() override { Log("Start"); }
    void EachFrame() override { Log("Update"); }
    void EachLateFrame() override { Log("EachLateFrame"); }
    void EachPhysicsStep() override { Log("EachPhysicsStep"); }
    void WhenDisabled() override { Log("OnDisable"); }
    void WhenDestroyed() override { Log("OnDestroy"); }
};

// Overrides nothing per frame: it must never be scheduled.
class Quiet : public Behaviour {
    SS_CLASS(Quiet, Behaviour)
    SS_FIELDS()
};

// A private override is still found.
class PrivateUpdate : public Behaviour {
    SS_CLASS(PrivateUpdate, Behaviour)
    SS_FIELDS()
  public:
    int updates = 0;

  private:
    void EachFrame() override { ++updates; }
};

class LifecycleTest : public coretest::EngineFixture {
  protected:
    // The log is shared and not a member of the fixture, so entries from an earlier test would
    // otherwise show up in this one's comparisons.
    void SetUp() override {
        EngineFixture::SetUp();
        CallLog().clear();
    }
    // Sets the name first and adds the component second; the new probe picks it up during
    // construction. The name stays in force for later probes until it is changed.
    Probe* AddProbe(SceneObject* go, const char* name) {
        Probe::nextName = name;
        return go->AddComponent<Probe>();
    }
};

TEST_F(LifecycleTest, HookMaskOnlyHasOverriddenHooks) {
    // A zero mask means no overridden hook was found. The mask can be read from the class without
    // creating an instance.
    EXPECT_EQ(Quiet::SsHookMask(), 0u);
    EXPECT_TRUE(Probe::SsHookMask() & kHookEachFrame);
    EXPECT_TRUE(Probe::SsHookMask() & kHookEachPhysicsStep);
    // Probe does not override the contact hook, so its bit must stay clear even though other bits
    // are set.
    EXPECT_FALSE(Probe::SsHookMask() & kHookContactBegins);
    EXPECT_TRUE(PrivateUpdate::SsHookMask() & kHookEachFrame);

    auto* go = SceneObject::Create("q");
    go->AddComponent<Quiet>();
    auto* pu = go->AddComponent<PrivateUpdate>();
    Frames(2);
    // Two behaviours were added but one is listed: Quiet has no frame hook, so just PrivateUpdate
    // is scheduled.
    EXPECT_EQ(Engine::Instance().UpdateListSize(), 1u);
    EXPECT_EQ(pu->updates, 2);
}

TEST_F(LifecycleTest, OrderOfOneFrameAndDestruction) {
    // The expected logs below contain one EachPhysicsStep per frame, and that number depends on
    // this step length.
    Time::SetFixedDeltaTime(1.0f / 60.0f);
    auto* go = SceneObject::Create("a");
    AddProbe(go, "a");
    // On an active object both hooks run inside AddComponent, before any frame; Start waits for
    // the first frame.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"a.WhenCreated", "a.OnEnable"}));
    CallLog().clear();
    Frames(1);
    // Start comes ahead of the physics step too, so a behaviour can rely on its setup in whichever
    // frame hook runs first.
    EXPECT_EQ(CallLog(),
              (std::vector<std::string>{"a.Start", "a.EachPhysicsStep", "a.Update", "a.EachLateFrame"}));
    CallLog().clear();
    Object::Destroy(go);
    EXPECT_TRUE(CallLog().empty()) << "destruction is deferred to the end of the frame";
    Frames(1);
    // The doomed object still gets a full frame of hooks, without a second Start, and is disabled
    // and destroyed after EachLateFrame.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"a.EachPhysicsStep", "a.Update", "a.EachLateFrame",
                                                   "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, HierarchyActivationAndParentDestruction) {
    auto* parent = SceneObject::Create("parent");
    // Switched off before the probes are added, so their creation hooks are held back until the
    // activation below.
    parent->SetActive(false);
    auto* child = SceneObject::Create("child", parent->GetTransform());
    AddProbe(parent, "P");
    AddProbe(child, "C");
    EXPECT_TRUE(CallLog().empty()) << "inactive objects get no hooks";
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child's own flag is untouched by the parent; just the combined flag above reads false.
    // That is why reactivating the parent is enough to bring the child back.
    EXPECT_TRUE(child->ActiveSelf());

    parent->SetActive(true);
    // Activation goes parent first and finishes both hooks of one object before it moves to the
    // next, so a child's WhenCreated can count on an enabled parent.
    EXPECT_EQ(CallLog(),
              (std::vector<std::string>{"P.WhenCreated", "P.OnEnable", "C.WhenCreated", "C.OnEnable"}));
    CallLog().clear();

    parent->SetActive(false);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"P.OnDisable", "C.OnDisable"}));
    CallLog().clear();
    parent->SetActive(true);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"P.OnEnable", "C.OnEnable"})) << "WhenCreated runs once";
    CallLog().clear();

    Ref<SceneObject> childRef(child);
    Object::DestroyImmediate(parent);
    EXPECT_FALSE(childRef) << "destroying a parent destroys its children";
    // Two passes with different orders: disabling runs from the parent down, then destruction runs
    // from the child up, so the parent's OnDestroy comes last.
    EXPECT_EQ(CallLog(),
              (std::vector<std::string>{"P.OnDisable", "C.OnDisable", "C.OnDestroy", "P.OnDestroy"}));
}

TEST_F(LifecycleTest, DisabledBehaviourIsCreationButNotEnabledAndNeverStarts) {
    auto* go = SceneObject::Create("a");
    go->SetActive(false);
    Probe* p = AddProbe(go, "a");
    // Disabled before the object first becomes active. Activation then still runs WhenCreated but
    // skips OnEnable, and no frame hook follows.
    p->SetEnabled(false);
    go->SetActive(true);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"a.WhenCreated"}));
    Frames(2);
    EXPECT_EQ(CallLog().size(), 1u);
    p->SetEnabled(true);
    Frames(1);
    // Compared by index because the frame also logs its update hooks after these two. Entry 0 is
    // the WhenCreated from the activation.
    EXPECT_EQ(CallLog()[1], "a.OnEnable");
    EXPECT_EQ(CallLog()[2], "a.Start");
}

TEST_F(LifecycleTest, RefsReadEmptyAfterDestruction) {
    auto* go = SceneObject::Create("a");
    Probe* p = AddProbe(go, "a");
    Ref<Probe> rp(p);
    Ref<SceneObject> rg(go);
    Ref<Transform> rt(go->GetTransform());
    Object::Destroy(p);
    EXPECT_TRUE(rp) << "still alive until the end of the frame";
    // The end of this frame carries out the destruction; the Ref turns empty then, while the
    // object that owned the component lives on.
    Frames(1);
    EXPECT_FALSE(rp);
    EXPECT_TRUE(rg);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    Object::DestroyImmediate(go);
    EXPECT_FALSE(rg);
    // The transform belongs to the object and goes with it, so a Ref to it empties without a
    // separate destroy call.
    EXPECT_FALSE(rt);
    // A new object reusing the slot is not mistaken for the old one.
    auto* other = SceneObject::Create("b");
    EXPECT_FALSE(rg);
    EXPECT_NE(other->SerialNumber(), 0);
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        SS_CLASS(Spawner, Behaviour)
        SS_FIELDS()
        bool done = false;
        void EachFrame() override {
            // Without the flag the second frame would add another probe, and its creation hooks
            // would mix into the log checked there.
            if (done) return;
            done = true;
            Probe::nextName = "late";
            GetSceneObject()->AddComponent<Probe>();
        }
    };
    auto* go = SceneObject::Create("s");
    go->AddComponent<Spawner>();
    Frames(1);
    // Creation and enabling are immediate even in the middle of a frame, but the new probe gets no
    // EachLateFrame in that same frame: its frame hooks wait until Start has run in the next one.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"late.WhenCreated", "late.OnEnable"}));
    CallLog().clear();
    Frames(1);
    // Stops the test before the index below could read past the end of a short log.
    ASSERT_GE(CallLog().size(), 2u);
    EXPECT_EQ(CallLog()[0], "late.Start");
}

TEST_F(LifecycleTest, TransformWorldAndLocalAndChangeSignal) {
    auto* parent = SceneObject::Create("parent");
    auto* child = SceneObject::Create("child", parent->GetTransform());
    parent->GetTransform()->SetPosition({1, 2, 3});
    parent->GetTransform()->SetRotation(Quat::Euler(0, 90, 0));
    child->GetTransform()->SetLocalPosition({0, 0, 1});
    // The local offset (0,0,1) turned by the 90-degree yaw becomes (1,0,0); adding the parent's
    // position (1,2,3) gives (2,2,3).
    Vector3 w = child->GetTransform()->Position();
    EXPECT_NEAR(w.x, 2.0f, 1e-5f);  // forward of a 90-degree yaw is +X
    EXPECT_NEAR(w.y, 2.0f, 1e-5f);
    EXPECT_NEAR(w.z, 3.0f, 1e-5f);
    // Remembered to detect a change that the child did not make itself; the test asks for a
    // different number, not for a particular step.
    uint64_t v = child->GetTransform()->ChangeVersion();
    parent->GetTransform()->SetPosition({0, 0, 0});
    EXPECT_NE(child->GetTransform()->ChangeVersion(), v) << "a parent's move changes the child's world pose";

    // With the parent at the origin the child stands at (1,0,0) in the world. Keeping the world
    // pose must preserve that x of 1, where keeping the local offset (0,0,1) would give 0.
    child->GetTransform()->SetParent(nullptr, true);
    EXPECT_NEAR(child->GetTransform()->Position().x, 1.0f, 1e-5f);
    // A round trip through the quaternion in degrees. The tolerance is looser than for positions
    // because of the rounding in the conversions.
    Vector3 e = Quat::ToEuler(Quat::Euler(30, 45, 10));
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
}

TEST_F(LifecycleTest, FindByPathAndType) {
    auto* root = SceneObject::Create("Singletons");
    auto* a = SceneObject::Create("A", root->GetTransform());
    SceneObject::Create("B", a->GetTransform());
    EXPECT_EQ(SceneObject::Find("/Singletons"), root);
    EXPECT_EQ(SceneObject::Find("Singletons/A/B")->Name(), "B");
    EXPECT_EQ(SceneObject::Find("/A"), nullptr) << "a rooted path names a root object";
    // A bare name without a leading slash matches at any depth, here two levels below the root.
    EXPECT_EQ(SceneObject::Find("B")->Name(), "B");
    AddProbe(a, "x");
    EXPECT_NE(FindFirst<Probe>(), nullptr);
    a->SetActive(false);
    // The search skips components on inactive objects by default; passing true includes them.
    EXPECT_EQ(FindFirst<Probe>(), nullptr);
    EXPECT_NE(FindFirst<Probe>(true), nullptr);
}

TEST_F(LifecycleTest, SceneLoadKeepsPersistentObjects) {
    auto* keep = SceneObject::Create("keep");
    SceneLoader::KeepAcrossLoads(keep);
    Ref<SceneObject> gone(SceneObject::Create("gone"));
    // Creating the next scene drops the objects of the current one at once: the Ref is empty
    // without a frame in between. The kept object can still be found as a root.
    SceneLoader::CreateScene("Next");
    EXPECT_FALSE(gone);
    EXPECT_EQ(SceneObject::Find("/keep"), keep);
}

}  // namespace

namespace {
TEST_F(LifecycleTest, InstantiateAtAPoseUnderAScaledParentKeepsTheLocalScale) {
    auto* parent = SceneObject::Create("parent");
    parent->GetTransform()->SetLocalScale({2, 2, 2});
    auto* original = SceneObject::Create("original");
    original->GetTransform()->SetLocalScale({1, 3, 1});
    SceneObject* copy =
        Instantiate(original, Vector3(4, 0, 0), Quat::Euler(0, 90, 0), parent->GetTransform());
    Vector3 s = copy->GetTransform()->LocalScale();
    // The copy keeps the original's local 3 and is not compensated for the parent's scale of 2, so
    // its size in the world along y is 6. The position is given in world space: x stays 4 and does
    // not become 8.
    EXPECT_NEAR(s.y, 3.0f, 1e-5f);
    EXPECT_NEAR(copy->GetTransform()->Position().x, 4.0f, 1e-4f);
    EXPECT_NEAR(Vec::Angle(copy->GetTransform()->Forward(), Vec3::Right), 0.0f, 1e-2f);
}
}  // namespace

namespace {
// Logs pause and quit notifications, with the object's name for quit, so the test can tell which
// objects were reached.
class AppHooks : public Behaviour {
    SS_CLASS(AppHooks, Behaviour)
    SS_FIELDS()
  public:
    void WhenAppPaused(bool paused) override {
        CallLog().push_back(std::string("pause ") + (paused ? "1" : "0"));
    }
    void WhenQuitting() override {
        CallLog().push_back("quit " + GetSceneObject()->Name());
        // A quit hook that destroys a later object must not break the walk.
        if (SceneObject* other = SceneObject::Find("/b")) Object::DestroyImmediate(other);
    }
};

TEST_F(LifecycleTest, PauseAndQuitReachEveryEnabledBehaviourOnce) {
    auto* a = SceneObject::Create("a");
    a->AddComponent<AppHooks>();
    // Disabled on purpose: it must not receive the events. That leaves a and b, and so two entries
    // for each pause change.
    SceneObject::Create("child", a->GetTransform())->AddComponent<AppHooks>()->SetEnabled(false);
    SceneObject::Create("b")->AddComponent<AppHooks>();
    ApplicationEvents::NotifyPause(true);
    ApplicationEvents::NotifyPause(false);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"pause 1", "pause 1", "pause 0", "pause 0"}));
    CallLog().clear();
    ApplicationEvents::NotifyQuit();
    ApplicationEvents::NotifyQuit();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"quit a"}))
        << "b was destroyed by a's hook; quit runs once";
}
}  // namespace
