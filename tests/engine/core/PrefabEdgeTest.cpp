// Copies of live objects and of nested prefab instances (which references follow the copy and
// which keep pointing to the originals), and prefab files that are wrong in ways level designers
// get them wrong.
#include <filesystem>
#include <fstream>

#include "CoreTestSupport.h"
#include "engine/core/CallbackList.h"
#include "tests/support/TempRoot.h"

using namespace engine;

namespace {

// A plain interface with no engine base class. A reference to it has to find its way from this
// type back to the component that implements it when a hierarchy is copied or a prefab is read.
struct IHittable {
    virtual ~IHittable() = default;
    virtual void Hit(int n) = 0;
};

// A reflected value that is neither a component nor an asset but holds a reference, used to check
// that copying looks inside owned values.
struct Aim : Reflectable {
    SS_CLASS(Aim, Reflectable)
    SS_FIELDS(at)
    Ref<Transform> at;
};

// Carries the kinds of reference a copy has to handle: to a component, an object, an interface, a
// list of transforms, one inside an owned value, and callback targets.
class Part : public Behaviour, public IHittable {
    SS_CLASS(Part, Behaviour)
    SS_FIELDS(_other, _root, _hittable, _chain, _aim, _onHit, _count)
    SS_METHODS(Bump)
  public:
    Ref<Part> _other;
    Ref<SceneObject> _root;
    // The interface is a second base, so its address normally differs from that of the Part
    // itself. The tests therefore cast to IHittable before they compare pointers.
    Ref<IHittable> _hittable;
    std::vector<Ref<Transform>> _chain;
    Poly<Aim> _aim;
    CallbackList<> _onHit;
    int _count = 0;
    // Called through its name: the callbacks store the text "Bump", which is why the method is
    // listed in SS_METHODS above.
    void Bump() { ++_count; }
    void Hit(int n) override { _count += n; }
};

class PrefabEdgeTest : public coretest::EngineFixture {
  protected:
    std::filesystem::path dir;
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterType<Part>();
        RegisterType<Aim>();
        // The folder carries the name of the running test, so tests of this fixture do not read
        // each other's files.
        dir = sstest::TempRoot() /
              ("ss-prefab-edge-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, since stale prefabs would change
        // what loads.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "Prefabs");
        Resources::SetRoots({dir.string()});
    }
    void TearDown() override {
        // The engine goes down first and the files afterwards, so nothing is removed while the
        // engine is still running on it.
        EngineFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the text is completely on disk
    // when the next line loads it. The folder must exist already.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST_F(PrefabEdgeTest, CopyOfALiveObjectRemapsInsideReferencesOnly) {
    SceneObject* outside = SceneObject::Create("outside");
    auto* outPart = outside->AddComponent<Part>();
    SceneObject* root = SceneObject::Create("root");
    SceneObject* arm = SceneObject::Create("arm", root->GetTransform());
    auto* rootPart = root->AddComponent<Part>();
    auto* armPart = arm->AddComponent<Part>();
    rootPart->_other = armPart;
    rootPart->_root = root;
    rootPart->_hittable = static_cast<IHittable*>(armPart);
    // Mixes a transform inside the copied hierarchy, one outside it and the root's own, so the
    // list has to be remapped entry by entry and not as a whole.
    rootPart->_chain = {arm->GetTransform(), outside->GetTransform(), root->GetTransform()};
    rootPart->_aim.Emplace<Aim>().at = arm->GetTransform();
    // One callback targets the arm inside the hierarchy and the other the outside part, so a
    // single Invoke shows both rules through the counters.
    rootPart->_onHit.Calls().resize(2);
    rootPart->_onHit.Calls()[0].target = armPart;
    rootPart->_onHit.Calls()[0].method = "Bump";
    rootPart->_onHit.Calls()[1].target = outPart;
    rootPart->_onHit.Calls()[1].method = "Bump";
    // The arm holds references that leave the hierarchy. They must still name the originals in the
    // copy, unlike those of the root part.
    armPart->_other = outPart;
    armPart->_root = outside;
    armPart->_hittable = static_cast<IHittable*>(outPart);

    SceneObject* copy = Instantiate(root);
    ASSERT_NE(copy, nullptr);
    SceneObject* copyArm = copy->GetTransform()->Find("arm")->GetSceneObject();
    auto* cp = copy->GetComponent<Part>();
    auto* ca = copyArm->GetComponent<Part>();
    ASSERT_TRUE(cp && ca);
    EXPECT_EQ(cp->_other.Get(), ca);
    EXPECT_EQ(cp->_root.Get(), copy);
    EXPECT_EQ(cp->_hittable.Get(), static_cast<IHittable*>(ca))
        << "a reference to an interface follows the copy";
    ASSERT_EQ(cp->_chain.size(), 3u);
    EXPECT_EQ(cp->_chain[0].Get(), copyArm->GetTransform());
    EXPECT_EQ(cp->_chain[1].Get(), outside->GetTransform());
    EXPECT_EQ(cp->_chain[2].Get(), copy->GetTransform());
    ASSERT_TRUE(cp->_aim);
    EXPECT_EQ(cp->_aim->at.Get(), copyArm->GetTransform()) << "references inside owned values are remapped";
    EXPECT_EQ(ca->_other.Get(), outPart) << "references leaving the copied hierarchy keep the originals";
    EXPECT_EQ(ca->_root.Get(), outside);
    EXPECT_EQ(ca->_hittable.Get(), static_cast<IHittable*>(outPart));
    // Raises the copied arm's count to 1 and leaves the original arm at 0, which shows that the
    // target was remapped. The outside part goes to 1 because it is shared, not copied.
    cp->_onHit.Invoke();
    EXPECT_EQ(ca->_count, 1);
    EXPECT_EQ(armPart->_count, 0);
    EXPECT_EQ(outPart->_count, 1);
    EXPECT_TRUE(ca->IsLiveEnabled());

    // The copy outlives its original; references into the destroyed original read empty.
    Object::DestroyImmediate(root);
    EXPECT_EQ(cp->_other.Get(), ca);
    Object::DestroyImmediate(outside);
    // The target was destroyed along with outside, so the copy's reference reads empty instead of
    // dangling.
    EXPECT_FALSE(ca->_hittable);
    cp->_onHit.Invoke();  // one target is gone: skipped
    // Rose from 1 to 2: the surviving callback still runs although the other entry in the list has
    // lost its target.
    EXPECT_EQ(ca->_count, 2);
}

TEST_F(PrefabEdgeTest, NestedPrefabInstancesAreCopiedWithTheirOverrides) {
    // Ids are local to the file: "$ref" 2 means the Part on Tip. Outer uses this prefab twice, and
    // the ids must resolve separately in the two instances.
    Write("Prefabs/Inner.json", R"({"$prefab": {"name": "Inner", "components": [
          {"$type": "Part", "id": 1, "_other": {"$ref": 2}, "_count": 1}],
        "children": [{"name": "Tip", "components": [{"$type": "Part", "id": 2}]}]}})");
    // Id 5 names the whole Left instance. The "set" block changes _count from 1 to 7 for Left;
    // Right has no such block and keeps 1.
    Write("Prefabs/Outer.json", R"({"$prefab": {"name": "Outer", "components": [
          {"$type": "Part", "_root": {"$ref": 5}, "_hittable": {"$ref": 5}}],
        "children": [{"prefab": "Prefabs/Inner", "id": 5, "name": "Left", "set": {"Part": {"_count": 7}}},
                     {"prefab": "Prefabs/Inner", "name": "Right"}]}})");
    auto* outer = Resources::Load<SceneObject>("Prefabs/Outer");
    ASSERT_NE(outer, nullptr);
    // Two copies are made from the same loaded prefab, so the second round would show whether the
    // first one had changed the template or left references into the first copy.
    for (int i = 0; i < 2; ++i) {
        SceneObject* g = Instantiate(outer);
        Transform* left = g->GetTransform()->Find("Left");
        Transform* right = g->GetTransform()->Find("Right");
        ASSERT_TRUE(left && right);
        auto* lp = left->GetSceneObject()->GetComponent<Part>();
        auto* rp = right->GetSceneObject()->GetComponent<Part>();
        EXPECT_EQ(lp->_count, 7) << "the override applies to that instance only";
        EXPECT_EQ(rp->_count, 1);
        // Left's reference must lead to the Tip under Left, and Right's to the Tip under Right. A
        // mix-up between instances of the same prefab would fail one of the two.
        EXPECT_EQ(lp->_other.Get(), left->Find("Tip")->GetSceneObject()->GetComponent<Part>());
        EXPECT_EQ(rp->_other.Get(), right->Find("Tip")->GetSceneObject()->GetComponent<Part>());
        auto* op = g->GetComponent<Part>();
        // The same id 5 is read in two ways: this field holds an object and gets Left itself,
        // while the interface field below gets the Part found on it.
        EXPECT_EQ(op->_root.Get(), left->GetSceneObject());
        EXPECT_EQ(op->_hittable.Get(), static_cast<IHittable*>(lp)) << "a game object id names its component";
        // The loaded prefab is a template and takes no part in the scene; its copies must shed
        // that mark and have live components.
        EXPECT_FALSE(g->IsTemplate());
        EXPECT_TRUE(lp->IsLiveEnabled());
    }
}

TEST_F(PrefabEdgeTest, BrokenPrefabsFailCleanly) {
    std::string deep = R"({"name": "leaf"})";
    // Wraps the text from the inside out: 200 parents around one leaf, 201 objects in all. The
    // last case expects this depth to load.
    for (int i = 0; i < 200; ++i) deep = R"({"name": "n", "children": [)" + deep + "]}";
    struct Case {
        std::string text;
        const char* expect;  // empty: loads
    };
    // The first three cases show that object ids and transform ids share one number space: a
    // repeat is refused between two objects, between an object and its own transform, and between
    // two transforms.
    const Case cases[] = {
        {R"({"$prefab": {"id": 1, "children": [{"id": 1}]}})", "used twice"},
        {R"({"$prefab": {"id": 1, "transformId": 1}})", "used twice"},
        {R"({"$prefab": {"transformId": 3, "children": [{"transformId": 3}]}})", "used twice"},
        {R"({"$prefab": {"components": [{"$type": "Part", "_other": {"$ref": 2}}],
              "children": [{"id": 2}]}})",
         "does not fit"},
        {R"({"$prefab": {"components": [{"$type": "Part", "_other": "Prefabs/Plain"}]}})", "does not fit"},
        {R"({"$prefab": {"children": [{"prefab": "Prefabs/Bad"}]}})",
         "prefab cycle: Prefabs/Bad -> Prefabs/Bad"},
        {R"({"$prefab": {"children": [{"prefab": "Prefabs/Plain", "set": {"Part": {}}}]}})",
         "no component 'Part'"},
        {R"({"$prefab": {"layer": 40}})", "between 0 and 31"},
        {R"({"$prefab": {"components": [{"$type": "Transform"}]}})", "has its transform already"},
        {R"({"$prefab": )" + deep + "}", ""},
    };
    Write("Prefabs/Plain.json", R"({"$prefab": {"name": "Plain"}})");
    // Loaded before the baseline is taken, because some cases refer to it. It stays loaded, so its
    // objects count in the baseline and not as leftovers of a case.
    ASSERT_NE(Resources::Load("Prefabs/Plain"), nullptr);
    const size_t baseline = internal::ObjectTable::LiveCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        // The same path is rewritten for each case, which works because a failed load is not kept
        // and the file is read again.
        Write("Prefabs/Bad.json", c.text);
        std::string err;
        Object* loaded = nullptr;
        try {
            // LoadChecked reports a problem by throwing, and its text is needed here; plain Load
            // returns null instead, as used further down.
            loaded = Resources::LoadChecked("Prefabs/Bad");
        } catch (const AssetError& e) {
            err = e.what();
        }
        if (*c.expect) {
            EXPECT_EQ(loaded, nullptr);
            // Clears away an asset that loaded against expectation, so that one failure does not
            // also upset the object count of the cases after it.
            if (loaded) Object::DestroyImmediate(loaded);
            EXPECT_NE(err.find(c.expect), std::string::npos) << err;
            EXPECT_NE(err.find("Bad.json"), std::string::npos) << err;
            EXPECT_EQ(internal::ObjectTable::LiveCount(), baseline)
                << "a failed load leaves no objects behind";
        } else {
            ASSERT_NE(loaded, nullptr) << err;
            SceneObject* copy = Instantiate(Resources::Load<SceneObject>("Prefabs/Bad"));
            ASSERT_NE(copy, nullptr);
            // Both the copy and the loaded prefab are destroyed, so that the count after the loop
            // can be compared with the same baseline.
            Object::DestroyImmediate(copy);
            Object::DestroyImmediate(loaded);
        }
    }
    // A prefab that contains itself, directly or through another one.
    Write("Prefabs/Self.json", R"({"$prefab": {"children": [{"prefab": "Prefabs/Self"}]}})");
    Write("Prefabs/A.json", R"({"$prefab": {"children": [{"prefab": "Prefabs/B"}]}})");
    Write("Prefabs/B.json", R"({"$prefab": {"children": [{"prefab": "Prefabs/A"}]}})");
    EXPECT_EQ(Resources::Load("Prefabs/Self"), nullptr);
    EXPECT_EQ(Resources::Load("Prefabs/A"), nullptr);
    EXPECT_EQ(internal::ObjectTable::LiveCount(), baseline);

    // An asset that game code destroyed is read again on the next request.
    Object::DestroyImmediate(Resources::Load("Prefabs/Plain"));
    // Plain was all that the baseline consisted of, so with it gone no object is left.
    EXPECT_EQ(internal::ObjectTable::LiveCount(), 0u);
    Object* again = Resources::Load("Prefabs/Plain");
    ASSERT_NE(again, nullptr);
    // The newly read object is registered under its path again, as it was before the destruction.
    EXPECT_EQ(Resources::PathOf(again), "Prefabs/Plain");
}

}  // namespace
