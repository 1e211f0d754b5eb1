// Scene changes and engine restarts while hooks spawn, persist or destroy objects, and delayed
// destruction across them.
#include <filesystem>
#include <fstream>

#include "CoreTestSupport.h"

using namespace engine;

namespace {

// Drops a "loot" object when destroyed, the way enemies and breakables do.
class Dropper : public MonoBehaviour {
    SS_CLASS(Dropper, MonoBehaviour)
    SS_FIELDS()
  public:
    static inline int drops = 0;
    void OnDestroy() override {
        ++drops;
        GameObject* loot = GameObject::Create("loot");
        loot->AddComponent<Expiring>();
    }
    // Removes itself a little later.
    class Expiring : public MonoBehaviour {
        SS_CLASS(Expiring, MonoBehaviour)
        SS_FIELDS()
      public:
        void Start() override { Object::Destroy(GetGameObject(), 0.05f); }
        void Update() override {}
    };
};

class Loader : public MonoBehaviour {
    SS_CLASS(Loader, MonoBehaviour)
    SS_FIELDS()
  public:
    static inline std::string target;
    void Awake() override {
        if (!target.empty()) SceneManager::LoadScene(target);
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
            std::filesystem::temp_directory_path() /
            ("ss-scene-edge-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir / "Scenes");
        SceneManager::SetScenesRoot((dir / "Scenes").string());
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
        for (GameObject* r : SceneManager::GetActiveScene()->RootObjects()) have.push_back(r->Name());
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
        ASSERT_TRUE(SceneManager::LoadScene("Arena"));
        Frames(1);
        GameObject* keep = GameObject::Create("keeper");
        keep->AddComponent<Dropper>();
        SceneManager::DontDestroyOnLoad(keep);
        Dropper::drops = 0;
        switch (way) {
            case Immediate:
                SceneManager::LoadScene("Menu");
                break;
            case InFrame: {
                Loader::target = "Menu";
                GameObject::Create("trigger")->AddComponent<Loader>();
                Frames(1);
                break;
            }
            case Async: {
                auto op = SceneManager::LoadSceneAsync("Menu");
                Frames(4);
                EXPECT_TRUE(op->IsDone());
                break;
            }
            case NewScene:
                SceneManager::CreateScene("Menu");
                GameObject::Create("menu");
                break;
            case Shutdown:
                Engine::Instance().Shutdown();
                EXPECT_EQ(internal::ObjectTable::LiveCount(), baseline) << "shutdown leaves nothing alive";
                Engine::Instance().Initialize(EngineOptions{});
                SceneManager::LoadScene("Menu");
                break;
        }
        EXPECT_GE(Dropper::drops, 1);
        Frames(10);  // the delayed destruction of any stray loot would touch its dead scene
        if (way != Shutdown) {
            EXPECT_TRUE(OnlyRoots({"menu"})) << "loot dropped while unloading stays out of the next scene";
            ASSERT_EQ(SceneManager::DontDestroyOnLoadScene()->RootObjects().size(), 1u);
            Object::DestroyImmediate(SceneManager::DontDestroyOnLoadScene()->RootObjects()[0]);
            SceneManager::LoadScene("Menu");  // the keeper's loot
        }
        Frames(10);
        EXPECT_TRUE(OnlyRoots({"menu"}));
    }
    SceneManager::CreateScene("Empty");
    EXPECT_EQ(internal::ObjectTable::LiveCount(), baseline);
}

TEST_F(SceneEdgeTest, LoadsAskedForByHooksOfALoadWaitForItsEnd) {
    std::ofstream(dir / "Scenes/Hop.json")
        << R"({"objects": [{"name": "hop", "components": [{"$type": "Loader"}]},
                                                      {"name": "after"}]})";
    std::vector<std::string> loaded;
    auto onLoaded = Delegate<void(Scene*)>::FromCallable([&](Scene* s) { loaded.push_back(s->Name()); });
    SceneManager::SceneLoaded.Add(onLoaded);
    // Outside a frame, from the Awake of an object of the scene being loaded.
    Loader::target = "Menu";
    EXPECT_TRUE(SceneManager::LoadScene("Hop"));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Hop", "Menu"}));
    EXPECT_TRUE(OnlyRoots({"menu"}));
    // From an OnDestroy while the current scene unloads.
    ASSERT_TRUE(SceneManager::LoadScene("Arena"));
    struct LoadOnDestroy : MonoBehaviour {
        SS_CLASS(LoadOnDestroy, MonoBehaviour)
        SS_FIELDS()
        void OnDestroy() override { SceneManager::LoadScene("Hop"); }
    };
    GameObject::Create("leaver")->AddComponent<LoadOnDestroy>();
    loaded.clear();
    Loader::target.clear();
    EXPECT_TRUE(SceneManager::LoadScene("Menu"));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu", "Hop"}));
    EXPECT_TRUE(OnlyRoots({"hop", "after"}));
    SceneManager::SceneLoaded.Remove(onLoaded);
}

TEST_F(SceneEdgeTest, DelayedDestructionHitsOnlyItsOwnObject) {
    GameObject* a = GameObject::Create("a");
    Object::Destroy(a, 0.1f);
    Object::Destroy(a, 0.5f);  // a second, later request is harmless
    Object::DestroyImmediate(a);
    // The freed slot is taken by a new object: the pending requests must not hit it.
    Ref<GameObject> b(GameObject::Create("b"));
    Frames(40);
    EXPECT_TRUE(b);

    Ref<GameObject> c(GameObject::Create("c"));
    Object::Destroy(c.Get(), 0.1f);
    Time::SetTimeScale(0.0f);
    Frames(20);
    EXPECT_TRUE(c) << "delays are in game time";
    Time::SetTimeScale(1.0f);
    Frames(8);
    EXPECT_FALSE(c);

    // Pending requests die with the engine; a restarted engine does not act on them.
    Ref<GameObject> d(GameObject::Create("d"));
    Object::Destroy(d.Get(), 0.2f);
    Engine::Instance().Shutdown();
    Engine::Instance().Initialize(EngineOptions{});
    SceneManager::CreateScene("Again");
    Ref<GameObject> e(GameObject::Create("e"));
    Frames(30);
    EXPECT_TRUE(e);
}

}  // namespace
