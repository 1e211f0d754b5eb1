/*
 * Loads scenes from JSON files written for each test and checks what is built, when the switch
 * happens and what survives a failed load. A load asked for outside a frame takes effect at once,
 * one asked for inside a frame waits for its end, and an asynchronous one is spread over frames
 * and can be held before activation. When a scene is missing or cannot be built, the current one
 * must stay untouched. The last test covers the delegates and events that carry such
 * notifications, without starting the engine.
 */
#include <filesystem>
#include <fstream>

#include "CoreTestSupport.h"
#include "engine/core/CallbackList.h"
#include "tests/support/TempRoot.h"

using namespace engine;

namespace {

class Counter : public Behaviour {
    SS_CLASS(Counter, Behaviour)
    SS_FIELDS(_step, _onChanged)
    SS_METHODS(Add, Reset)
  public:
    int _step = 1;
    int value = 0;
    CallbackList<int> _onChanged;
    // Passes on the new total, not n. Adding 5 and then 2 invokes the callbacks with 5 and then 7.
    void Add(int n) {
        value += n;
        _onChanged.Invoke(value);
    }
    void Reset() { value = 0; }
    void WhenCreated() override { awakeOrder().push_back(GetSceneObject()->Name()); }
    // Shared by all Counters and kept for the life of the process, so SetUp has to clear it or
    // names from an earlier test would remain.
    static std::vector<std::string>& awakeOrder() {
        static std::vector<std::string> v;
        return v;
    }
};

class SceneTest : public coretest::EngineFixture {
  protected:
    std::filesystem::path dir;
    void SetUp() override {
        EngineFixture::SetUp();
        // Must come before a load of Level, whose components are looked up by the type name
        // "Counter".
        RegisterType<Counter>();
        Counter::awakeOrder().clear();
        // The test's name is part of the path, so tests do not write over each other's scene
        // files.
        dir = sstest::TempRoot() /
              ("ss-scenes-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir / "Scenes");
        std::filesystem::create_directories(dir / "Resources");
        Resources::SetRoots({(dir / "Resources").string()});
        SceneLoader::SetScenesRoot((dir / "Scenes").string());
        // A's callback refers to id 2, which is defined only later in the file, so references have
        // to be resolved after the objects are built. B is inactive and C1 is nested, to show
        // which objects get WhenCreated.
        std::ofstream(dir / "Scenes/Level.json") << R"({"objects": [
            {"name": "A", "components": [{"$type": "Counter", "id": 1,
                "_onChanged": [{"target": {"$ref": 2}, "method": "Add"}]}]},
            {"name": "B", "active": false, "components": [{"$type": "Counter", "id": 2}]},
            {"name": "C", "children": [{"name": "C1", "components": [{"$type": "Counter"}]}]}
        ], "renderSettings": {"fog": true}})";
        // The file is valid JSON but names a component type that is not registered, so it fails
        // while objects are being built, not while it is read.
        std::ofstream(dir / "Scenes/Broken.json")
            << R"({"objects": [{"components": [{"$type": "Missing"}]}]})";
    }
    void TearDown() override {
        // The engine goes down first, so the files are deleted only when nothing uses them any
        // more.
        EngineFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(SceneTest, LoadBuildsObjectsAwakesActiveOnesAndWiresCallbacks) {
    ASSERT_TRUE(SceneLoader::LoadScene("Level"));
    Scene* s = SceneLoader::ActiveScene();
    EXPECT_EQ(s->Name(), "Level");
    ASSERT_EQ(s->RootObjects().size(), 3u);
    EXPECT_TRUE(s->Settings()["renderSettings"]["fog"].get<bool>());
    EXPECT_EQ(Counter::awakeOrder(), (std::vector<std::string>{"A", "C1"})) << "inactive B is not awoken";

    auto* a = SceneObject::Find("/A")->GetComponent<Counter>();
    // Root objects include inactive ones, so B can be reached by its position in the file.
    auto* b = s->RootObjects()[1]->GetComponent<Counter>();
    a->Add(5);  // A's callback forwards the new value to B.Add (a dynamic argument)
    EXPECT_EQ(b->value, 5);
}

TEST_F(SceneTest, LoadInsideAFrameHappensAtItsEnd) {
    struct Loader : Behaviour {
        SS_CLASS(Loader, Behaviour)
        SS_FIELDS()
        bool done = false;
        void EachFrame() override {
            // Without this guard the load would be requested again on each update for as long as
            // the object lives.
            if (done) return;
            done = true;
            SceneLoader::LoadScene("Level");
            // The request has only been noted at this point. The scene changes after the hooks of
            // the frame, so this object can finish its update.
            EXPECT_EQ(SceneLoader::ActiveScene()->Name(), "Test");
        }
    };
    SceneObject::Create("loader")->AddComponent<Loader>();
    Frames(1);
    EXPECT_EQ(SceneLoader::ActiveScene()->Name(), "Level");
}

TEST_F(SceneTest, AsyncLoadReportsProgressAndWaitsForActivation) {
    auto op = SceneLoader::LoadSceneAsync("Level");
    // Set before the first frame runs, so the operation cannot activate the scene during the loop
    // below.
    op->SetAllowSceneActivation(false);
    float last = -1;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        EXPECT_GE(op->Progress(), last);
        last = op->Progress();
    }
    // Progress stops at 0.9 while activation is held back, and the last tenth is reached only with
    // the switch itself.
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(SceneLoader::ActiveScene()->Name(), "Test");
    bool completed = false;
    // Added after the loading work is finished but before activation, and still called, since
    // completion is raised only once the scene is active.
    op->Completed.Add(
        Delegate<void(SceneLoadOperation*)>::FromCallable([&](SceneLoadOperation*) { completed = true; }));
    op->SetAllowSceneActivation(true);
    Frames(1);
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(SceneLoader::ActiveScene()->Name(), "Level");
}

TEST_F(SceneTest, MissingOrBrokenScenesKeepTheCurrentOne) {
    SceneObject::Create("survivor");
    EXPECT_FALSE(SceneLoader::LoadScene("Nowhere"));
    EXPECT_NE(SceneObject::Find("/survivor"), nullptr);
    // An asynchronous load returns an operation even for an unknown scene. It ends as done with an
    // error text, so IsDone alone does not mean success.
    auto op = SceneLoader::LoadSceneAsync("Nowhere");
    Frames(2);
    EXPECT_TRUE(op->IsDone());
    EXPECT_NE(op->Error().find("not found"), std::string::npos);
    // A scene whose objects cannot be built is reported and the current one stays, whether it is
    // loaded at once, at the end of a frame or over several frames.
    EXPECT_FALSE(SceneLoader::LoadScene("Broken"));
    EXPECT_NE(SceneObject::Find("/survivor"), nullptr);
    struct LoadInUpdate : Behaviour {
        SS_CLASS(LoadInUpdate, Behaviour)
        SS_FIELDS()
        void EachFrame() override { SceneLoader::LoadScene("Broken"); }
    };
    // Stays attached and asks for the broken scene on every update, so the asynchronous load below
    // runs alongside these failing requests.
    SceneObject::Find("/survivor")->AddComponent<LoadInUpdate>();
    Frames(2);
    EXPECT_EQ(SceneLoader::ActiveScene()->Name(), "Test");
    auto broken = SceneLoader::LoadSceneAsync("Broken");
    Frames(4);
    EXPECT_TRUE(broken->IsDone());
    EXPECT_FALSE(broken->Error().empty());
    EXPECT_NE(SceneObject::Find("/survivor"), nullptr);
    // An exact count, so one object left behind by any of the failed attempts above would show up
    // here.
    EXPECT_EQ(internal::ObjectTable::LiveCount(), 3u) << "the half-built objects were removed";
}

TEST(DelegateTest, EqualityAndReentrantEvents) {
    struct H {
        int n = 0;
        void Hit() { ++n; }
        void Other() { n += 100; }
    };
    H a, b;
    using D = Delegate<void()>;
    EXPECT_EQ(D(&a, &H::Hit), D(&a, &H::Hit));
    EXPECT_NE(D(&a, &H::Hit), D(&b, &H::Hit));
    EXPECT_NE(D(&a, &H::Hit), D(&a, &H::Other));

    Event<> e;
    e.Add(&a, &H::Hit);
    e.Add(&a, &H::Hit);
    e.Remove(&a, &H::Hit);
    e.Invoke();
    EXPECT_EQ(a.n, 1) << "one Remove drops one of two equal handlers";

    // A handler that removes itself makes the next one be skipped in this raise only.
    Event<> r;
    int calls1 = 0, calls2 = 0;
    // Captures self by reference, since the delegate is not yet assigned when the lambda is built.
    // Remove needs this same delegate to find the handler.
    D self = D::FromCallable([&] {
        ++calls1;
        r.Remove(self);
    });
    r.Add(self);
    r.Add(D::FromCallable([&] { ++calls2; }));
    r.Invoke();
    EXPECT_EQ(calls1, 1);
    EXPECT_EQ(calls2, 0);
    // Only the second handler is left, so calls1 stays at 1 and calls2 goes from 0 to 1.
    r.Invoke();
    EXPECT_EQ(calls1, 1);
    EXPECT_EQ(calls2, 1);
}

}  // namespace
