// Scene singletons, the persistent root, plain singletons, delayed calls and MainHandler.
#include <gtest/gtest.h>

#include "../GameCoreFixture.h"
#include "engine/core/Time.h"
#include "game/core/config/ExtendedMonoBehavior.h"
#include "game/core/config/MainHandler.h"
#include "game/core/config/Singleton.h"
#include "game/core/config/StaticInstance.h"

using namespace game;
using engine::SceneObject;

namespace {

// Checks how single instances come into being, are found and go away. Scene components publish
// themselves as they wake, may move under a shared root that survives scene loads, and fall back
// to a scene search when nothing is published. Plain objects are created on first request or
// registered by hand. Delayed calls are driven by engine frames, so those tests advance time with
// Frames. Hook logs and instance pointers are static and shared by the process, which is why tests
// clear what they are about to read.
class Crosshair : public MonoSingleton<Crosshair> {
  public:
    SS_CLASS(Crosshair, MonoSingleton<Crosshair>)
    SS_FIELDS()
    static inline std::vector<std::string> log;
    // Takes effect when the component wakes, so it has to be called while the object is inactive.
    void SetKeepAlive(bool k) { _keepAlive = k; }

  protected:
    void AwakeOverride() override { log.push_back("AwakeOverride"); }
    void InitializeOverride() override { log.push_back("InitializeOverride"); }
    void OnDestroyOverride() override { log.push_back("OnDestroyOverride"); }
};

class Counter : public StaticInstance<Counter> {
  public:
    SS_CLASS(Counter, StaticInstance<Counter>)
    SS_FIELDS()
};

class Timed : public ExtendedMonoBehavior {
  public:
    SS_CLASS(Timed, ExtendedMonoBehavior)
    SS_FIELDS()
};

// Serves as a second component that makes a scene object more than a bare holder, and as a type to
// look up or create.
class Extra : public engine::Behaviour {
  public:
    SS_CLASS(Extra, engine::Behaviour)
    SS_FIELDS()
};

// Needs no base class or engine registration to be held by Singleton<Settings>.
struct Settings {
    int value = 7;
};

struct Registry : SerializableSingleton<Registry> {
    static inline int saves = 0;
    // Counted so the test can show that one registration leads to one save.
    static void Save(Registry*) { ++saves; }
};

class SingletonTest : public gamecoretest::GameCoreFixture {};

}  // namespace

TEST_F(SingletonTest, LastCreatedIsPublishedAndDestroyFallsBackToASearch) {
    EXPECT_EQ(Counter::Instance(), nullptr);
    EXPECT_FALSE(Counter::InstanceExists());
    Counter* first = SceneObject::Create("A")->AddComponent<Counter>();
    Counter* second = SceneObject::Create("B")->AddComponent<Counter>();
    // The later component takes over the published slot from the first.
    EXPECT_EQ(Counter::Instance(), second);
    // Two components are alive and each reports 1, which fits a count of the others and not of the
    // total.
    EXPECT_EQ(first->InstancesInScene(), 1);
    EXPECT_EQ(second->InstancesInScene(), 1);
    engine::Object::DestroyImmediate(second->GetSceneObject());
    EXPECT_FALSE(Counter::InstanceExists());
    EXPECT_EQ(Counter::Instance(), first);  // found in the scene, not published
    EXPECT_FALSE(Counter::InstanceExists());
}

TEST_F(SingletonTest, KeepAliveMovesUnderOneRootThatSurvivesSceneLoads) {
    // The log is static, so entries from other tests would break the exact comparison below.
    Crosshair::log.clear();
    SceneObject* a = SceneObject::Create("Cross");
    // Set the flag before the component wakes: build it on an inactive object.
    a->SetActive(false);
    a->AddComponent<Crosshair>()->SetKeepAlive(true);
    a->SetActive(true);
    // InitializeOverride runs before AwakeOverride, so a subclass must not expect the work of the
    // latter in the former.
    EXPECT_EQ(Crosshair::log, (std::vector<std::string>{"InitializeOverride", "AwakeOverride"}));
    ASSERT_NE(a->Parent(), nullptr);
    EXPECT_EQ(a->Parent()->Name(), "Singletons");

    SceneObject* b = SceneObject::Create("Cross2");
    b->SetActive(false);
    b->AddComponent<Crosshair>()->SetKeepAlive(true);
    b->SetActive(true);
    EXPECT_EQ(b->Parent(), a->Parent());  // the root is reused
    std::vector<SceneObject*> roots;
    int singletonRoots = 0;
    // Walks the roots of every loaded scene; the comparison adds 1 for a match and 0 otherwise, so
    // a second root anywhere would show.
    for (engine::Scene* s : engine::SceneLoader::LoadedScenes())
        for (SceneObject* r : s->RootObjects()) singletonRoots += r->Name() == "Singletons";
    EXPECT_EQ(singletonRoots, 1);

    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    engine::Ref<SceneObject> keep(a);
    engine::Ref<SceneObject> plain(SceneObject::Create("Plain"));
    engine::SceneLoader::CreateScene("Next");
    Frames(1);
    EXPECT_TRUE(keep);
    EXPECT_FALSE(plain);
    // The lookup after the scene change finds the surviving root and does not make a new one.
    EXPECT_EQ(SingletonUtility::GetSingletonContainer(), keep->Parent()->GetTransform());
}

TEST_F(SingletonTest, DestroyedSingletonTakesItsBareObjectAlong) {
    Crosshair::log.clear();
    SceneObject* bare = SceneObject::Create("Bare");
    Crosshair* c = bare->AddComponent<Crosshair>();
    engine::Ref<SceneObject> bareRef(bare);
    engine::Object::Destroy(c);
    // The object goes as a consequence of the component's destruction, so the check waits two
    // frames.
    Frames(2);
    EXPECT_FALSE(bareRef);
    EXPECT_EQ(Crosshair::log.back(), "OnDestroyOverride");

    SceneObject* busy = SceneObject::Create("Busy");
    Crosshair* c2 = busy->AddComponent<Crosshair>();
    // With another component present the object is still in use, and destroying the singleton must
    // leave it standing.
    busy->AddComponent<Extra>();
    engine::Ref<SceneObject> busyRef(busy);
    engine::Object::Destroy(c2);
    Frames(2);
    EXPECT_TRUE(busyRef);
}

TEST_F(SingletonTest, ContainerChildrenAndInstancesByType) {
    engine::Transform* root = SingletonUtility::GetSingletonContainer();
    engine::Transform* audio = SingletonUtility::GetOrCreateSingletonChildObject("Audio");
    EXPECT_EQ(audio->Parent(), root);
    EXPECT_EQ(SingletonUtility::GetOrCreateSingletonChildObject("Audio"), audio);
    // Asking twice for the same name made one child, not two.
    EXPECT_EQ(root->ChildCount(), 1);

    int created = 0;
    auto make = [&]() -> engine::Object* {
        ++created;
        return SceneObject::Create("Made")->AddComponent<Extra>();
    };
    Extra* e = SingletonUtility::GetInstance<Extra>(make);
    EXPECT_NE(e, nullptr);
    // An Extra now exists in the scene, so the factory is not called again and the counter stays
    // at 1.
    EXPECT_EQ(SingletonUtility::GetInstance<Extra>(make), e);
    EXPECT_EQ(created, 1);
    // No Timed exists and the factory yields null; the null is passed on without an exception.
    EXPECT_EQ(SingletonUtility::GetInstance<Timed>([] { return static_cast<engine::Object*>(nullptr); }),
              nullptr);
}

TEST_F(SingletonTest, InvokeAtConditionAndAtTime) {
    Timed* t = SceneObject::Create("T")->AddComponent<Timed>();
    int calls = 0;
    // A condition that already holds runs the action before the call returns, so callers must be
    // ready for that.
    t->InvokeAtCondition([] { return true; }, [&] { ++calls; });
    EXPECT_EQ(calls, 1);  // within the call

    bool ready = false;
    // Not yet true, so the condition is polled in later frames until it holds, and the action then
    // runs once.
    t->InvokeAtCondition([&] { return ready; }, [&] { ++calls; });
    Frames(3);
    EXPECT_EQ(calls, 1);
    ready = true;
    Frames(1);
    EXPECT_EQ(calls, 2);
    Frames(2);
    EXPECT_EQ(calls, 2);  // ended

    float start = engine::Time::TimeSinceStart();
    float firedAt = -1;
    t->InvokeAtTime(0.5f, [&] { firedAt = engine::Time::TimeSinceStart(); });
    t->InvokeAtTime(0.2f, nullptr);  // no action: just ends
    Frames(40);
    // If the call never fired, firedAt is still -1 and the check fails. The small tolerance
    // absorbs float rounding; lateness has no limit here.
    EXPECT_GE(firedAt - start, 0.5f - 1e-4f);

    // Destroying the owner cancels a pending call.
    int late = 0;
    t->InvokeAtTime(0.1f, [&] { ++late; });
    engine::Object::Destroy(t->GetSceneObject());
    Frames(20);
    EXPECT_EQ(late, 0);
}

TEST_F(SingletonTest, GetOrAddComponentAddsOnce) {
    Timed* t = SceneObject::Create("T")->AddComponent<Timed>();
    t->GetOrAddComponent<Extra>();
    t->GetOrAddComponent<Extra>();
    std::vector<Extra*> extras;
    t->GetComponents(extras);
    EXPECT_EQ(extras.size(), 1u);
}

TEST_F(SingletonTest, SecondMainHandlerRemovesItsObject) {
    SceneObject* first = SceneObject::Create("Main");
    MainHandler* m = first->AddComponent<MainHandler>();
    EXPECT_EQ(MainHandler::Instance(), m);
    engine::Ref<SceneObject> second(SceneObject::Create("Main2"));
    second->AddComponent<MainHandler>();
    // The duplicate's object goes by the next frame, while the first handler stays published.
    Frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(MainHandler::Instance(), m);
    // The first handler's object was moved to the persistent scene, so loading another scene does
    // not take it along.
    EXPECT_EQ(first->GetScene(), engine::SceneLoader::PersistentScene());
}

TEST(PlainSingletons, CreatedOnceAndRegistered) {
    Settings* s = Singleton<Settings>::Instance();
    EXPECT_EQ(s->value, 7);
    EXPECT_EQ(Singleton<Settings>::Instance(), s);

    Registry r;
    Registry* seen = nullptr;
    Registry::InvokeRegistrationCallback(&r);  // no handlers: nothing happens
    // The handler list is static and this handler refers to a local variable, hence the Clear at
    // the end of the test.
    Registry::Registered.Add(engine::Delegate<void(Registry*)>::FromCallable([&](Registry* x) { seen = x; }));
    Registry::RegisterInternal(&r);
    Registry::InvokeRegistrationCallback(&r);
    EXPECT_EQ(seen, &r);
    EXPECT_EQ(Registry::Instance(), &r);
    EXPECT_EQ(Registry::saves, 1);
    EXPECT_EQ(Registry::className(), "Registry");
    Registry* out = &r;
    // An instance is already registered, so creation is refused and the passed pointer is reset to
    // null.
    EXPECT_FALSE(Registry::TryCreate(out));
    EXPECT_EQ(out, nullptr);
    Registry::Registered.Clear();
}

namespace {
class MarkedBase : public engine::DataAsset {
  public:
    SS_CLASS(MarkedBase, engine::DataAsset)
    SS_FIELDS()
};
class MarkedChild : public MarkedBase {
  public:
    SS_CLASS(MarkedChild, MarkedBase)
    SS_FIELDS()
};
// The pure virtual method makes it impossible to instantiate, so the list must omit it although
// its base is marked.
class AbstractMarked : public MarkedBase {
  public:
    SS_CLASS(AbstractMarked, MarkedBase)
    SS_FIELDS()
    virtual void Pure() = 0;
};
}  // namespace

TEST(SingletonAttributeTest, ListsConcreteMarkedClassesWithInheritance) {
    engine::RegisterType<MarkedBase>();
    engine::RegisterType<MarkedChild>();
    engine::RegisterType<AbstractMarked>();
    // Marks just the base; MarkedChild gets into the list by inheritance.
    SingletonAttribute::Mark<MarkedBase>();
    EXPECT_EQ(SingletonAttribute::GetListOfSingletonClassNames(),
              (std::vector<std::string>{"MarkedBase", "MarkedChild"}));
}
