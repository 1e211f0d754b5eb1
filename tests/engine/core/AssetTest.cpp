/*
 * Loads small JSON assets and prefabs, written to a temporary directory by each test, through
 * Resources and checks the objects that come out. The reflected types declared first cover the
 * field kinds that the loader must handle, from enums and nested lists to polymorphic values and
 * references. The fixture starts the engine, registers those types and points Resources at the
 * directory, in that order, before a test loads anything. The tests then cover good assets, the
 * wording of errors, the remapping of references when a prefab is copied, and a state hash that
 * repeats for the same seed.
 */
#include <filesystem>
#include <fstream>

#include "CoreTestSupport.h"
#include "engine/core/CallbackList.h"
#include "engine/core/StateHash.h"
#include "tests/support/TempRoot.h"

using namespace engine;

namespace {

enum class Mood { Calm, Angry };

}  // namespace
// Assets spell the enum by these names: "Angry" loads as Mood::Angry, while "Sleepy" is refused
// with an error that names Mood.
SS_ENUM_NAMES(Mood, Calm, Angry)

namespace {

// Assets choose the implementation with "$type", and a type that does not implement this interface
// is an error.
struct IShape {
    virtual ~IShape() = default;
    virtual float Area() const = 0;
};
struct Square : Reflectable, IShape {
    SS_CLASS(Square, Reflectable)
    SS_FIELDS(side)
    float side = 1;
    float Area() const override { return side * side; }
};
// Fields left out of the JSON keep their defaults, so an entry with only a key has a count of 0.
struct Entry : Reflectable {
    SS_CLASS(Entry, Reflectable)
    SS_FIELDS(key, count)
    std::string key;
    int count = 0;
};

// The order in SS_FIELDS is the order in which WriteFields puts out the keys, and a test compares
// it, so a new or moved field has to be changed there as well.
class Settings : public DataAsset {
    SS_CLASS(Settings, DataAsset)
    SS_FIELDS(_speed, _mood, _entries, _shape, _other, _tint)
  public:
    float _speed = 1;
    Mood _mood = Mood::Calm;
    std::vector<Entry> _entries;
    Poly<IShape> _shape;
    Ref<Settings> _other;
    Color _tint;
};

// References to a Transform and to another component, plus a callback list, are the three places
// where a prefab copy must swap template objects for its own. Bump and Add are listed in
// SS_METHODS because the prefab's JSON calls them by name.
class Link : public Behaviour {
    SS_CLASS(Link, Behaviour)
    SS_FIELDS(_target, _body, _onPing, _count)
    SS_METHODS(Bump, Add)
  public:
    Ref<Transform> _target;
    Ref<Link> _body;
    CallbackList<> _onPing;
    int _count = 0;
    void Bump() { ++_count; }
    void Add(int n) { _count += n; }
};

class AssetTest : public coretest::EngineFixture {
  protected:
    std::filesystem::path dir;
    // The engine has to be up first, and the types must be registered before an asset names them
    // in "$type".
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterType<Settings>();
        RegisterType<Square>();
        RegisterType<Link>();
        // The random seed and the test's name are part of the directory name, and anything left
        // there by an earlier run is removed before use.
        dir = sstest::TempRoot() /
              ("ss-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "Configs");
        std::filesystem::create_directories(dir / "Prefabs");
        Resources::SetRoots({dir.string()});
    }
    // The engine shuts down before its asset files are deleted.
    void TearDown() override {
        EngineFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the text is complete on disk
    // before the next load. The subdirectory must already exist.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // Gives the text of the AssetError, or an empty string when the asset loads. Other exceptions
    // pass through and fail the test.
    std::string LoadError(const std::string& path) {
        try {
            Resources::LoadChecked(path);
        } catch (const AssetError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(AssetTest, DataAssetFieldsPolymorphicValuesAndReferences) {
    // B is written before A is loaded, because a reference to a missing asset is an error.
    Write("Configs/B.json", R"({"$type": "Settings", "_speed": 2})");
    Write("Configs/A.json", R"({"$type": "Settings", "_speed": 3.5, "_mood": "Angry",
        "_entries": [{"key": "x", "count": 2}, {"key": "y"}],
        "_shape": {"$type": "Square", "side": 3}, "_other": "Configs/B", "_tint": "#FF000080"})");
    auto* a = Resources::Load<Settings>("Configs/A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name(), "A");
    EXPECT_FLOAT_EQ(a->_speed, 3.5f);
    EXPECT_EQ(a->_mood, Mood::Angry);
    ASSERT_EQ(a->_entries.size(), 2u);
    EXPECT_EQ(a->_entries[1].key, "y");
    EXPECT_EQ(a->_entries[1].count, 0);
    ASSERT_TRUE(a->_shape);
    EXPECT_FLOAT_EQ(a->_shape->Area(), 9.0f);
    ASSERT_TRUE(a->_other);
    EXPECT_FLOAT_EQ(a->_other->_speed, 2.0f);
    // The last two hex digits of the colour are alpha: 80 is 128, so alpha is 128 / 255, about
    // 0.5.
    EXPECT_NEAR(a->_tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(Resources::Load<Settings>("Configs/A"), a) << "loaded once, then cached";

    // Writing follows the declaration order; a copy of a Poly is deep.
    SaveContext sc;
    OrderedJson out;
    WriteFields(*a, out, sc);
    std::vector<std::string> keys;
    for (auto& [k, v] : out.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"_speed", "_mood", "_entries", "_shape", "_other", "_tint"}));
    // A reference is written back as the asset's path, in the same form in which it was read.
    EXPECT_EQ(out["_other"], "Configs/B");
    Poly<IShape> copy = a->_shape;
    EXPECT_NE(copy.Get(), a->_shape.Get());
    EXPECT_FLOAT_EQ(copy->Area(), 9.0f);
}

TEST_F(AssetTest, BadAssetsNameFilePointerAndProblem) {
    struct Case {
        const char* text;
        const char* expect;
    };
    // Each text has one mistake, and the expected part is only a piece of the message. Positions
    // are JSON pointers: /_entries/0/key is the key of the first entry.
    const Case cases[] = {
        {R"({"$type": "Nope"})", "unknown type 'Nope'"},
        {R"({"$type": "Settings", "_speed": "fast"})", "at /_speed: expected a number, got a text"},
        {R"({"$type": "Settings", "_entries": [{"key": 5}]})", "at /_entries/0/key: expected a text"},
        {R"({"$type": "Settings", "_other": "Configs/Missing"})",
         "reference to missing asset 'Configs/Missing'"},
        {R"({"$type": "Settings", "_mood": "Sleepy"})", "'Sleepy' is not a value of Mood"},
        {R"({"$type": "Settings", "_shape": {"$type": "Settings"}})", "does not implement"},
        {R"({"$type": "Settings", )", "invalid JSON"},
        {R"({"_speed": 1})", "needs \"$type\""},
    };
    for (const Case& c : cases) {
        // Every round rewrites the same file, so a failed load must not be remembered, or the next
        // round would not see its own error.
        Write("Configs/Bad.json", c.text);
        std::string err = LoadError("Configs/Bad");
        EXPECT_NE(err.find("Bad.json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << "for " << c.text << " got: " << err;
        // LoadChecked throws, whereas Load turns the same problem into a null result.
        EXPECT_EQ(Resources::Load("Configs/Bad"), nullptr)
            << "a broken asset loads as empty, without a crash";
    }
    EXPECT_NE(LoadError("Configs/NotThere").find("not found"), std::string::npos);
    EXPECT_EQ(Resources::Load("Configs/NotThere"), nullptr);
}

TEST_F(AssetTest, PrefabLocalReferencesAreRemappedInCopies) {
    // The ids are local to the prefab: 1 is Pair, 2 its Link, 3 Child and 4 the Link on Child. Id
    // 3 names a scene object, yet _target is a Transform, so the reference resolves to that
    // object's transform.
    Write("Prefabs/Pair.json", R"({"$prefab": {"name": "Pair", "id": 1, "components": [
          {"$type": "Link", "id": 2, "_target": {"$ref": 3}, "_body": {"$ref": 4},
           "_onPing": [{"target": {"$ref": 4}, "method": "Bump"},
                       {"target": {"$ref": 4}, "method": "Add", "mode": "Int", "intArgument": 10}]}],
        "children": [{"name": "Child", "id": 3, "position": [0, 1, 0],
                      "components": [{"$type": "Link", "id": 4}]}]}})");
    auto* tmpl = Resources::Load<SceneObject>("Prefabs/Pair");
    ASSERT_NE(tmpl, nullptr);
    // The loaded template is never active in the scene; only its copies are.
    EXPECT_TRUE(tmpl->IsTemplate());
    EXPECT_FALSE(tmpl->ActiveInHierarchy());

    SceneObject* a = Instantiate(tmpl);
    SceneObject* b = Instantiate(tmpl, Vector3(5, 0, 0), Quat::Identity());
    ASSERT_TRUE(a && b);
    auto* la = a->GetComponent<Link>();
    auto* lb = b->GetComponent<Link>();
    Transform* childA = a->GetTransform()->Find("Child");
    ASSERT_NE(childA, nullptr);
    EXPECT_EQ(la->_target.Get(), childA) << "a reference inside the copy points into the copy";
    EXPECT_EQ(la->_body.Get(), childA->GetSceneObject()->GetComponent<Link>());
    EXPECT_NE(lb->_body.Get(), la->_body.Get());
    // The copy's root stands at x = 5 and the child's local x is 0, so the child is at 5.
    EXPECT_NEAR(b->GetTransform()->Find("Child")->Position().x, 5.0f, 1e-5f);

    la->_onPing.Invoke();
    // Bump adds 1 and Add adds its stored argument 10, both on the child of the first copy. The
    // second copy stays at 0, which shows that the calls were remapped too.
    EXPECT_EQ(la->_body->_count, 11);
    EXPECT_EQ(lb->_body->_count, 0);

    // Cloning a live object remaps the same way.
    SceneObject* c = Instantiate(a);
    EXPECT_EQ(c->GetComponent<Link>()->_target.Get(), c->GetTransform()->Find("Child"));
}

TEST_F(AssetTest, DanglingLocalReferenceAndUnknownComponent) {
    // No object in this prefab has the id 9.
    Write("Prefabs/Bad1.json", R"({"$prefab": {"components": [{"$type": "Link", "_target": {"$ref": 9}}]}})");
    EXPECT_NE(LoadError("Prefabs/Bad1").find("dangling reference"), std::string::npos);
    Write("Prefabs/Bad2.json", R"({"$prefab": {"children": [{"components": [{"$type": "Gizmo"}]}]}})");
    std::string err = LoadError("Prefabs/Bad2");
    EXPECT_NE(err.find("/$prefab/children/0/components/0"), std::string::npos) << err;
    EXPECT_NE(err.find("unknown type 'Gizmo'"), std::string::npos) << err;
}

TEST_F(AssetTest, SameSeedSameStateHash) {
    // Each run starts a whole new engine, so nothing from an earlier run can reach the hash. The
    // Shutdown comes first because SetUp, or the run before, left an engine running.
    auto run = [&](uint64_t seed) {
        Engine::Instance().Shutdown();
        EngineOptions o;
        o.seed = seed;
        Engine::Instance().Initialize(o);
        SceneLoader::CreateScene("Hash");
        for (int i = 0; i < 20; ++i) {
            auto* g = SceneObject::Create(std::string("o").append(std::to_string(i)));
            // The values in a braced list are evaluated from left to right, so x is always drawn
            // before z and the same seed places the objects the same way.
            g->GetTransform()->SetPosition({Random::Range(-5.0f, 5.0f), 0, Random::Range(0.0f, 1.0f)});
        }
        Frames(5);
        return StateHash::Compute();
    };
    uint64_t a = run(42), b = run(42), c = run(43);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
