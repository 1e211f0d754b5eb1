#include "CoreTestSupport.h"

using namespace engine;
using coretest::CallLog;

namespace {

class Probe : public MonoBehaviour {
    SS_CLASS(Probe, MonoBehaviour)
    SS_FIELDS(tagName)
  public:
    static inline std::string nextName = "p";
    std::string tagName = nextName;
    void Log(const char* what) { CallLog().push_back(tagName + "." + what); }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
};

// Overrides nothing per frame: it must never be scheduled.
class Quiet : public MonoBehaviour {
    SS_CLASS(Quiet, MonoBehaviour)
    SS_FIELDS()
};

// A private override is still found.
class PrivateUpdate : public MonoBehaviour {
    SS_CLASS(PrivateUpdate, MonoBehaviour)
    SS_FIELDS()
  public:
    int updates = 0;

  private:
    void Update() override { ++updates; }
};

class LifecycleTest : public coretest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        CallLog().clear();
    }
    Probe* AddProbe(GameObject* go, const char* name) {
        Probe::nextName = name;
        return go->AddComponent<Probe>();
    }
};

TEST_F(LifecycleTest, HookMaskOnlyHasOverriddenHooks) {
    EXPECT_EQ(Quiet::SsHookMask(), 0u);
    EXPECT_TRUE(Probe::SsHookMask() & kHookUpdate);
    EXPECT_TRUE(Probe::SsHookMask() & kHookFixedUpdate);
    EXPECT_FALSE(Probe::SsHookMask() & kHookCollisionEnter);
    EXPECT_TRUE(PrivateUpdate::SsHookMask() & kHookUpdate);

    auto* go = GameObject::Create("q");
    go->AddComponent<Quiet>();
    auto* pu = go->AddComponent<PrivateUpdate>();
    Frames(2);
    EXPECT_EQ(Engine::Instance().UpdateListSize(), 1u);
    EXPECT_EQ(pu->updates, 2);
}

TEST_F(LifecycleTest, OrderOfOneFrameAndDestruction) {
    Time::SetFixedDeltaTime(1.0f / 60.0f);
    auto* go = GameObject::Create("a");
    AddProbe(go, "a");
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    CallLog().clear();
    Frames(1);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    CallLog().clear();
    Object::Destroy(go);
    EXPECT_TRUE(CallLog().empty()) << "destruction is deferred to the end of the frame";
    Frames(1);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable",
                                                   "a.OnDestroy"}));
}

TEST_F(LifecycleTest, HierarchyActivationAndParentDestruction) {
    auto* parent = GameObject::Create("parent");
    parent->SetActive(false);
    auto* child = GameObject::Create("child", parent->GetTransform());
    AddProbe(parent, "P");
    AddProbe(child, "C");
    EXPECT_TRUE(CallLog().empty()) << "inactive objects get no hooks";
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());

    parent->SetActive(true);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable"}));
    CallLog().clear();

    parent->SetActive(false);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"P.OnDisable", "C.OnDisable"}));
    CallLog().clear();
    parent->SetActive(true);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"P.OnEnable", "C.OnEnable"})) << "Awake runs once";
    CallLog().clear();

    Ref<GameObject> childRef(child);
    Object::DestroyImmediate(parent);
    EXPECT_FALSE(childRef) << "destroying a parent destroys its children";
    EXPECT_EQ(CallLog(),
              (std::vector<std::string>{"P.OnDisable", "C.OnDisable", "C.OnDestroy", "P.OnDestroy"}));
}

TEST_F(LifecycleTest, DisabledBehaviourIsAwakeButNotEnabledAndNeverStarts) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    Probe* p = AddProbe(go, "a");
    p->SetEnabled(false);
    go->SetActive(true);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"a.Awake"}));
    Frames(2);
    EXPECT_EQ(CallLog().size(), 1u);
    p->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(CallLog()[1], "a.OnEnable");
    EXPECT_EQ(CallLog()[2], "a.Start");
}

TEST_F(LifecycleTest, RefsReadEmptyAfterDestruction) {
    auto* go = GameObject::Create("a");
    Probe* p = AddProbe(go, "a");
    Ref<Probe> rp(p);
    Ref<GameObject> rg(go);
    Ref<Transform> rt(go->GetTransform());
    Object::Destroy(p);
    EXPECT_TRUE(rp) << "still alive until the end of the frame";
    Frames(1);
    EXPECT_FALSE(rp);
    EXPECT_TRUE(rg);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    Object::DestroyImmediate(go);
    EXPECT_FALSE(rg);
    EXPECT_FALSE(rt);
    // A new object reusing the slot is not mistaken for the old one.
    auto* other = GameObject::Create("b");
    EXPECT_FALSE(rg);
    EXPECT_NE(other->GetInstanceID(), 0);
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : MonoBehaviour {
        SS_CLASS(Spawner, MonoBehaviour)
        SS_FIELDS()
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            Probe::nextName = "late";
            GetGameObject()->AddComponent<Probe>();
        }
    };
    auto* go = GameObject::Create("s");
    go->AddComponent<Spawner>();
    Frames(1);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    CallLog().clear();
    Frames(1);
    ASSERT_GE(CallLog().size(), 2u);
    EXPECT_EQ(CallLog()[0], "late.Start");
}

TEST_F(LifecycleTest, TransformWorldAndLocalAndChangeSignal) {
    auto* parent = GameObject::Create("parent");
    auto* child = GameObject::Create("child", parent->GetTransform());
    parent->GetTransform()->SetPosition({1, 2, 3});
    parent->GetTransform()->SetRotation(Quat::Euler(0, 90, 0));
    child->GetTransform()->SetLocalPosition({0, 0, 1});
    Vector3 w = child->GetTransform()->Position();
    EXPECT_NEAR(w.x, 2.0f, 1e-5f);  // forward of a 90-degree yaw is +X
    EXPECT_NEAR(w.y, 2.0f, 1e-5f);
    EXPECT_NEAR(w.z, 3.0f, 1e-5f);
    uint64_t v = child->GetTransform()->ChangeVersion();
    parent->GetTransform()->SetPosition({0, 0, 0});
    EXPECT_NE(child->GetTransform()->ChangeVersion(), v) << "a parent's move changes the child's world pose";

    child->GetTransform()->SetParent(nullptr, true);
    EXPECT_NEAR(child->GetTransform()->Position().x, 1.0f, 1e-5f);
    Vector3 e = Quat::ToEuler(Quat::Euler(30, 45, 10));
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
}

TEST_F(LifecycleTest, FindByPathAndType) {
    auto* root = GameObject::Create("Singletons");
    auto* a = GameObject::Create("A", root->GetTransform());
    GameObject::Create("B", a->GetTransform());
    EXPECT_EQ(GameObject::Find("/Singletons"), root);
    EXPECT_EQ(GameObject::Find("Singletons/A/B")->Name(), "B");
    EXPECT_EQ(GameObject::Find("/A"), nullptr) << "a rooted path names a root object";
    EXPECT_EQ(GameObject::Find("B")->Name(), "B");
    AddProbe(a, "x");
    EXPECT_NE(FindObjectOfType<Probe>(), nullptr);
    a->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Probe>(), nullptr);
    EXPECT_NE(FindObjectOfType<Probe>(true), nullptr);
}

TEST_F(LifecycleTest, SceneLoadKeepsPersistentObjects) {
    auto* keep = GameObject::Create("keep");
    SceneManager::DontDestroyOnLoad(keep);
    Ref<GameObject> gone(GameObject::Create("gone"));
    SceneManager::CreateScene("Next");
    EXPECT_FALSE(gone);
    EXPECT_EQ(GameObject::Find("/keep"), keep);
}

}  // namespace

namespace {
TEST_F(LifecycleTest, InstantiateAtAPoseUnderAScaledParentKeepsTheLocalScale) {
    auto* parent = GameObject::Create("parent");
    parent->GetTransform()->SetLocalScale({2, 2, 2});
    auto* original = GameObject::Create("original");
    original->GetTransform()->SetLocalScale({1, 3, 1});
    GameObject* copy = Instantiate(original, Vector3(4, 0, 0), Quat::Euler(0, 90, 0), parent->GetTransform());
    Vector3 s = copy->GetTransform()->LocalScale();
    EXPECT_NEAR(s.y, 3.0f, 1e-5f);
    EXPECT_NEAR(copy->GetTransform()->Position().x, 4.0f, 1e-4f);
    EXPECT_NEAR(Vec::Angle(copy->GetTransform()->Forward(), Vec3::Right), 0.0f, 1e-2f);
}
}  // namespace

namespace {
class AppHooks : public MonoBehaviour {
    SS_CLASS(AppHooks, MonoBehaviour)
    SS_FIELDS()
  public:
    void OnApplicationPause(bool paused) override {
        CallLog().push_back(std::string("pause ") + (paused ? "1" : "0"));
    }
    void OnApplicationQuit() override {
        CallLog().push_back("quit " + GetGameObject()->Name());
        // A quit hook that destroys a later object must not break the walk.
        if (GameObject* other = GameObject::Find("/b")) Object::DestroyImmediate(other);
    }
};

TEST_F(LifecycleTest, PauseAndQuitReachEveryEnabledBehaviourOnce) {
    auto* a = GameObject::Create("a");
    a->AddComponent<AppHooks>();
    GameObject::Create("child", a->GetTransform())->AddComponent<AppHooks>()->SetEnabled(false);
    GameObject::Create("b")->AddComponent<AppHooks>();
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
