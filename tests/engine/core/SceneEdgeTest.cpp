// Scene changes and engine restarts while hooks spawn, persist or destroy objects, and delayed
// destruction across them.
#include <filesystem>
#include <fstream>

#include "CoreTestSupport.h"
#include "tests/support/TempRoot.h"

using namespace engine;

namespace {

// Drops a "loot" object when destroyed, the way enemies and breakables do.
class Dropper : public Behaviour {
    SS_CLASS(Dropper, Behaviour)
    SS_FIELDS()
  public:
    static inline int drops = 0;
    void WhenDestroyed() override {
        ++drops;
        SceneObject* loot = SceneObject::Create("loot");
        loot->AddComponent<Expiring>();
    }
    // Removes itself a little later.
    class Expiring : public Behaviour {
        SS_CLASS(Expiring, Behaviour)
        SS_FIELDS()
      public:
        void AtFirstFrame() override { Object::Destroy(GetSceneObject(), 0.05f); }
        void EachFrame() override {}
    };
};

class Loader : public Behaviour {
    SS_CLASS(Loader, Behaviour)
    SS_FIELDS()
  public:
    static inline std::string target;
    void WhenCreated() override {
        if (!target.empty()) SceneLoader::LoadScene(target);
        target.clear();
    }
};

class SceneEdgeTest : public coretest::EngineFixture {
  protected:
    std::filesystem::path dir;
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterType<Dropper>();
        RegisterType<Loader>();
        Dropper::drops = 0;
        dir =
            sstest::TempRoot() /
            ("ss-scene-edge-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir / "Scenes");
        SceneLoader::SetScenesRoot((dir / "Scenes").string());
        std::ofstream(dir / "Scenes/Arena.json")
            << R"({"objects": [{"name": "enemy", "components": [{"$type": "Dropper"}]},
                               {"name": "loader", "components": [{"$type": "Loader"}]}]})";
        std::ofstream(dir / "Scenes/Menu.json") << R"({"objects": [{"name": "menu"}]})";
    }
    void TearDown() override {
        EngineFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    static bool OnlyRoots(std::vector<std::string> names) {
        std::vector<std::string> have;
        for (SceneObject* r : SceneLoader::ActiveScene()->RootObjects()) have.push_back(r->Name());
        return have == names;
    }
};

TEST_F(SceneEdgeTest, ObjectsSpawnedWhileASceneUnloadsDoNotOutliveIt) {
    const size_t baseline = internal::ObjectTable::LiveCount();
    // Every way the current scene goes away: immediate load, load inside a frame, async load,
    // a plain new scene, and engine shutdown.
    enum Way { Immediate, InFrame, Async, NewScene, Shutdown };
    for (Way way : {Immediate, InFrame, Async, NewScene, Shutdown}) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(SceneLoader::LoadScene("Arena"));
        Frames(1);
        SceneObject* keep = SceneObject::Create("keeper");
        keep->AddComponent<Dropper>();
        SceneLoader::KeepAcrossLoads(keep);
        Dropper::drops = 0;
        switch (way) {
            case Immediate:
                SceneLoader::LoadScene("Menu");
                break;
            case InFrame: {
                Loader::target = "Menu";
                SceneObject::Create("trigger")->AddComponent<Loader>();
                Frames(1);
                break;
            }
            case Async: {
                auto op = SceneLoader::LoadSceneAsync("Menu");
                Frames(4);
                EXPECT_TRUE(op->IsDone());
                break;
            }
            case NewScene:
                SceneLoader::CreateScene("Menu");
                SceneObject::Create("menu");
                break;
            case Shutdown:
                Engine::Instance().Shutdown();
                EXPECT_EQ(internal::ObjectTable::LiveCount(), baseline) << "shutdown leaves nothing alive";
                Engine::Instance().Initialize(EngineOptions{});
                SceneLoader::LoadScene("Menu");
                break;
        }
        EXPECT_GE(Dropper::drops, 1);
        Frames(10);  // the delayed destruction of any stray loot would touch its dead scene
        if (way != Shutdown) {
            EXPECT_TRUE(OnlyRoots({"menu"})) << "loot dropped while unloading stays out of the next scene";
            ASSERT_EQ(SceneLoader::PersistentScene()->RootObjects().size(), 1u);
            Object::DestroyImmediate(SceneLoader::PersistentScene()->RootObjects()[0]);
            SceneLoader::LoadScene("Menu");  // the keeper's loot
        }
        Frames(10);
        EXPECT_TRUE(OnlyRoots({"menu"}));
    }
    SceneLoader::CreateScene("Empty");
    EXPECT_EQ(internal::ObjectTable::LiveCount(), baseline);
}

TEST_F(SceneEdgeTest, LoadsAskedForByHooksOfALoadWaitForItsEnd) {
    std::ofstream(dir / "Scenes/Hop.json")
        << R"({"objects": [{"name": "hop", "components": [{"$type": "Loader"}]},
                                                      {"name": "after"}]})";
    std::vector<std::string> loaded;
    auto onLoaded = Delegate<void(Scene*)>::FromCallable([&](Scene* s) { loaded.push_back(s->Name()); });
    SceneLoader::SceneLoaded.Add(onLoaded);
    // Outside a frame, from the WhenCreated of an object of the scene being loaded.
    Loader::target = "Menu";
    EXPECT_TRUE(SceneLoader::LoadScene("Hop"));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Hop", "Menu"}));
    EXPECT_TRUE(OnlyRoots({"menu"}));
    // From an WhenDestroyed while the current scene unloads.
    ASSERT_TRUE(SceneLoader::LoadScene("Arena"));
    struct LoadOnDestroy : Behaviour {
        SS_CLASS(LoadOnDestroy, Behaviour)
        SS_FIELDS()
        void WhenDestroyed() override { SceneLoader::LoadScene("Hop"); }
    };
    SceneObject::Create("leaver")->AddComponent<LoadOnDestroy>();
    loaded.clear();
    Loader::target.clear();
    EXPECT_TRUE(SceneLoader::LoadScene("Menu"));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu", "Hop"}));
    EXPECT_TRUE(OnlyRoots({"hop", "after"}));
    SceneLoader::SceneLoaded.Remove(onLoaded);
}

TEST_F(SceneEdgeTest, DelayedDestructionHitsOnlyItsOwnObject) {
    SceneObject* a = SceneObject::Create("a");
    Object::Destroy(a, 0.1f);
    Object::Destroy(a, 0.5f);  // a second, later request is harmless
    Object::DestroyImmediate(a);
    // The freed slot is taken by a new object: the pending requests must not hit it.
    Ref<SceneObject> b(SceneObject::Create("b"));
    Frames(40);
    EXPECT_TRUE(b);

    Ref<SceneObject> c(SceneObject::Create("c"));
    Object::Destroy(c.Get(), 0.1f);
    Time::SetTimeScale(0.0f);
    Frames(20);
    EXPECT_TRUE(c) << "delays are in game time";
    Time::SetTimeScale(1.0f);
    Frames(8);
    EXPECT_FALSE(c);

    // Pending requests die with the engine; a restarted engine does not act on them.
    Ref<SceneObject> d(SceneObject::Create("d"));
    Object::Destroy(d.Get(), 0.2f);
    Engine::Instance().Shutdown();
    Engine::Instance().Initialize(EngineOptions{});
    SceneLoader::CreateScene("Again");
    Ref<SceneObject> e(SceneObject::Create("e"));
    Frames(30);
    EXPECT_TRUE(e);
}

}  // namespace
