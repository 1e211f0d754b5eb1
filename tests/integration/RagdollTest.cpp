// Eleven-part ragdolls from a prefab: several copies simulated together, each copy's references
// pointing into that copy, and copies (or parts of them) destroyed in the middle of the simulation,
// also from inside contact delivery, without leaving bodies behind in the world.
#include <functional>
#include <map>
#include <memory>

#include "engine/core/Reflection.h"
#include "engine/core/StateHash.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/BonePhysics.h"
#include "game/combat/EntityPhysics.h"
#include "game/combat/Ragdoll.h"
#include "tests/integration/IntegrationFixture.h"
#include "tests/integration/IntegrationTypes.h"

using namespace engine;
using integ::IntegrationFixture;

namespace {

constexpr size_t kParts = 11;
// Leaning forward, so that every ragdoll falls over instead of balancing on its feet.
const Quaternion kTilt = Quat::Euler({20, 0, 0});

// Every object reference held in the reflected fields of `obj` (nested structures and lists too).
void CollectRefs(Reflectable& obj, const ClassInfo& cls, std::vector<std::pair<std::string, Object*>>& out,
                 const std::string& prefix);
void CollectValue(void* value, const TypeDesc* t, std::vector<std::pair<std::string, Object*>>& out,
                  const std::string& name) {
    switch (t->kind) {
        case TypeKind::Ref:
            out.emplace_back(name, t->refGet(value));
            break;
        case TypeKind::List:
            for (size_t i = 0; i < t->listSize(value); ++i)
                CollectValue(t->listAt(value, i), t->element, out, name + "[" + std::to_string(i) + "]");
            break;
        case TypeKind::Struct:
            if (t->classInfo && t->classInfo())
                CollectRefs(*static_cast<Reflectable*>(value), *t->classInfo(), out, name + ".");
            break;
        default:
            break;
    }
}
void CollectRefs(Reflectable& obj, const ClassInfo& cls, std::vector<std::pair<std::string, Object*>>& out,
                 const std::string& prefix) {
    for (const FieldInfo* f : cls.AllFields()) CollectValue(f->address(&obj), f->type, out, prefix + f->name);
}

// Checks that every reference set inside the copy `root` points into `root` (or to an asset).
void ExpectSelfContained(SceneObject* root) {
    std::vector<Component*> comps;
    root->GetComponentsInChildren(comps, true);
    size_t refs = 0;
    for (Component* c : comps) {
        std::vector<std::pair<std::string, Object*>> found;
        CollectRefs(*c, c->GetClass(), found, "");
        for (auto& [field, target] : found) {
            if (!target) continue;
            ++refs;
            if (!Resources::PathOf(target).empty()) continue;
            EXPECT_TRUE(integ::IsInside(target, root))
                << c->GetSceneObject()->Name() << "." << c->GetClass().name << "." << field << " points to '"
                << target->Name() << "' outside its copy";
        }
    }
    // Ragdoll 3, entity 22, handler 12, per part a bone and its body physics' 3-4, joints 10, impact 1.
    EXPECT_GE(refs, 70u);
}

struct Copy {
    Ref<SceneObject> root;
    Ref<game::Ragdoll> ragdoll;
    std::vector<Ref<Rigidbody>> bodies;
    std::map<std::string, Vector3> restLocal;  // local positions of the parts as built
};

class RagdollTest : public IntegrationFixture {
  protected:
    Copy Spawn(const SceneObject* original, Vector3 at) {
        Copy c;
        c.root = Instantiate(original, at, kTilt);
        c.ragdoll = c.root->GetComponent<game::Ragdoll>();
        std::vector<Rigidbody*> bodies;
        c.root->GetComponentsInChildren(bodies);
        for (Rigidbody* rb : bodies) {
            c.bodies.emplace_back(rb);
            c.restLocal[rb->GetSceneObject()->Name()] = rb->GetTransform()->LocalPosition();
        }
        return c;
    }
    // Colliders other than the floor near a point.
    int BodiesNear(Vector3 p, float radius) {
        Collider* hits[64];
        int n = Physics::OverlapSphere(p, radius, hits, 64);
        int count = 0;
        for (int i = 0; i < n; ++i)
            if (hits[i]->GetSceneObject()->Name() != "Floor") ++count;
        return count;
    }
    size_t ListedEntities() {
        auto* locator = game::PhysicsEntityLocator::Instance();
        size_t n = 0;
        if (locator)
            for (auto& r : locator->Observers) n += r ? 1 : 0;
        return n;
    }
};

TEST_F(RagdollTest, CopiesSimulateApartAndDestroyingThemMidStepLeavesNothingBehind) {
    ASSERT_TRUE(SceneLoader::LoadScene("RagdollArena"));
    auto* prefab = Resources::Load<SceneObject>("Prefabs/Ragdoll");
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(BodiesNear({0, 1, 0}, 3.0f), 0) << "the prefab's template is not in the world";

    std::vector<Copy> copies;
    for (int i = 0; i < 4; ++i) copies.push_back(Spawn(prefab, {-4.5f + 3.0f * i, 0.5f, 0}));
    for (Copy& c : copies) {
        ASSERT_TRUE(c.root);
        ASSERT_EQ(c.bodies.size(), kParts);
        ExpectSelfContained(c.root.Get());
        ASSERT_TRUE(c.ragdoll);
        EXPECT_TRUE(c.ragdoll->IsActive()) << "switched on at awake";
        EXPECT_FLOAT_EQ(c.ragdoll->CalculateMass(), 40.0f / kParts);
        for (auto& rb : c.bodies) {
            EXPECT_FALSE(rb->IsKinematic());
            EXPECT_FLOAT_EQ(rb->Mass(), 40.0f / kParts);
        }
        std::vector<CharacterJoint*> joints;
        c.root->GetComponentsInChildren(joints);
        EXPECT_EQ(joints.size(), kParts - 1);
        std::vector<game::Bone*> bones;
        c.root->GetComponentsInChildren(bones);
        ASSERT_EQ(bones.size(), kParts);
        for (game::Bone* b : bones) {
            ASSERT_NE(b->Physics(), nullptr);
            EXPECT_EQ(b->Physics()->mainHandler.Get(), c.root->GetComponent<game::RagdollHandler>());
            EXPECT_EQ(b->Physics()->attachedRigidbody.Get(), b->GetComponent<Rigidbody>());
        }
    }
    // Bodies enter the world, and joints bind, at the first physics step (fixed steps are 0.02 s).
    Frames(2);
    for (Copy& c : copies) {
        for (auto& rb : c.bodies) EXPECT_TRUE(rb->IsInWorld()) << rb->GetSceneObject()->Name();
        std::vector<CharacterJoint*> joints;
        c.root->GetComponentsInChildren(joints);
        for (CharacterJoint* j : joints) EXPECT_TRUE(j->IsActive()) << j->GetSceneObject()->Name();
    }
    EXPECT_EQ(ListedEntities(), 4u);

    // Copy 0 goes when its pelvis first touches something (Destroy during contact delivery).
    copies[0].root->GetComponentInChildren<integ::DestroyOnImpact>()->SetArmed(true);
    Frames(15);
    // Copy 1 goes at once in mid-air; copy 2 loses its upper body (spine, head, arms).
    const Vector3 lost1 = copies[1].bodies[0]->Position();
    Object::DestroyImmediate(copies[1].root.Get());
    SceneObject* spine = integ::FindIn(copies[2].root.Get(), "MiddleSpine");
    ASSERT_NE(spine, nullptr);
    const Vector3 headAt = integ::FindIn(spine, "Head")->GetTransform()->Position();
    Object::DestroyImmediate(spine);
    EXPECT_FALSE(copies[1].root);
    int alive2 = 0;
    for (auto& rb : copies[2].bodies) alive2 += rb ? 1 : 0;
    EXPECT_EQ(alive2, 5);
    EXPECT_EQ(BodiesNear(lost1, 1.2f), 0) << "the destroyed copy's colliders stayed in the world";
    // The damaged ragdoll keeps working with what it has left.
    copies[2].ragdoll->AddForceInPoint(headAt, {0, 0, 2});
    copies[2].ragdoll->SetMass(30);
    EXPECT_FLOAT_EQ(copies[2].bodies[0]->Mass(), 30.0f / kParts) << "mass is shared by the listed parts";

    // A copy of a live, damaged ragdoll and more copies from the prefab, mid-simulation.
    copies.push_back(Spawn(copies[3].root.Get(), {0, 0.5f, 4}));
    copies.push_back(Spawn(prefab, {3, 0.5f, 4}));
    ASSERT_TRUE(copies[4].root);
    ExpectSelfContained(copies[4].root.Get());
    ExpectSelfContained(copies[5].root.Get());

    Seconds(2.5f);
    EXPECT_FALSE(copies[0].root) << "destroyed at its first impact";
    EXPECT_GT(copies[0].root.Id().slot, 0u);
    EXPECT_EQ(BodiesNear({-4.5f, 0.3f, 0}, 1.5f), 0);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-4.5f, 5, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(hit.collider->GetSceneObject()->Name(), "Floor");

    for (size_t k : {2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(k);
        Copy& c = copies[k];
        ASSERT_TRUE(c.root);
        for (auto& rb : c.bodies) {
            if (!rb) continue;
            const std::string& part = rb->GetSceneObject()->Name();
            SCOPED_TRACE(part);
            // Fallen down, not through the floor, and still held together by the joints.
            EXPECT_GT(rb->Position().y, 0.0f);
            EXPECT_LT(rb->Position().y, 0.6f);
            if (rb->GetComponent<CharacterJoint>()) {
                EXPECT_LT(glm::length(rb->GetTransform()->LocalPosition() - c.restLocal[part]), 0.05f)
                    << "a joint let its part drift away";
            }
            EXPECT_LT(glm::length(rb->GetTransform()->Position() - rb->Position()), 1e-4f);
        }
    }
    EXPECT_EQ(ListedEntities(), 4u) << "copies 2 to 5";

    // Deactivating a copy takes it out of the world; back on, its joints hold the parts as built.
    copies[5].root->SetActive(false);
    Frames(2);
    EXPECT_FALSE(copies[5].bodies[0]->IsInWorld());
    EXPECT_EQ(BodiesNear(copies[5].bodies[0]->GetTransform()->Position(), 0.3f), 0);
    copies[5].root->SetActive(true);
    Seconds(1.0f);
    for (auto& rb : copies[5].bodies) {
        EXPECT_TRUE(rb->IsInWorld());
        if (rb->GetComponent<CharacterJoint>()) {
            EXPECT_LT(glm::length(rb->GetTransform()->LocalPosition() -
                                  copies[5].restLocal[rb->GetSceneObject()->Name()]),
                      0.05f)
                << rb->GetSceneObject()->Name();
        }
    }

    // Switching a ragdoll off makes its parts kinematic; destroying the rest clears the world.
    copies[3].ragdoll->SetIsActive(false);
    for (auto& rb : copies[3].bodies) EXPECT_TRUE(rb->IsKinematic());
    Frames(2);
    for (Copy& c : copies)
        if (c.root) Object::Destroy(c.root.Get());
    Frames(1);
    EXPECT_EQ(ListedEntities(), 0u);
    EXPECT_EQ(BodiesNear({0, 0.5f, 2}, 10.0f), 0);
    Frames(5);
}

}  // namespace

namespace {

// Game code reacting to a hit by removing the whole ragdoll at once, or by spawning another one,
// while the physics world is still delivering that step's contacts.
class HitReaction : public Behaviour {
  public:
    SS_CLASS(HitReaction, Behaviour)
    SS_FIELDS()
    enum class Mode { RemoveAtOnce, Spawn } mode = Mode::RemoveAtOnce;
    Ref<SceneObject> root;
    const SceneObject* prefab = nullptr;
    int hits = 0, spawned = 0;
    void ContactBegins(const Collision&) override {
        ++hits;
        if (mode == Mode::RemoveAtOnce && root) {
            Object::DestroyImmediate(root.Get());
        } else if (mode == Mode::Spawn && spawned < 2) {
            ++spawned;
            Instantiate(prefab, GetTransform()->Position() + Vector3(0, 2, 0), kTilt);
        }
    }
};

class ContactReactionTest : public RagdollTest {
  protected:
    // Two ragdolls fall; one removes itself at its pelvis' first contact, the other spawns two
    // more from its knee's. Returns the state hash after two seconds.
    uint64_t Play() {
        EXPECT_TRUE(SceneLoader::LoadScene("RagdollArena"));
        auto* prefab = Resources::Load<SceneObject>("Prefabs/Ragdoll");
        EXPECT_NE(prefab, nullptr);
        if (!prefab) return 0;
        Ref<SceneObject> removed = Instantiate(prefab, Vector3(-2, 0.5f, 0), kTilt);
        auto* remover = integ::FindIn(removed.Get(), "Pelvis")->AddComponent<HitReaction>();
        remover->root = removed;
        SceneObject* spawner = Instantiate(prefab, Vector3(2, 0.5f, 0), kTilt);
        auto* spawn = integ::FindIn(spawner, "LeftKnee")->AddComponent<HitReaction>();
        spawn->mode = HitReaction::Mode::Spawn;
        spawn->prefab = prefab;

        Seconds(2.0f);
        EXPECT_FALSE(removed);
        EXPECT_EQ(BodiesNear({-2, 0.3f, 0}, 1.2f), 0);
        EXPECT_EQ(spawn->spawned, 2);
        std::vector<game::Ragdoll*> ragdolls;
        FindAll(ragdolls);
        EXPECT_EQ(ragdolls.size(), 3u);
        for (game::Ragdoll* r : ragdolls) {
            ExpectSelfContained(r->GetSceneObject());
            EXPECT_GT(r->CenterBody()->Position().y, 0.0f);
            EXPECT_LT(r->CenterBody()->Position().y, 0.6f) << "spawned ones fell too";
        }
        EXPECT_EQ(ListedEntities(), 3u);
        return StateHash::Compute();
    }
};

TEST_F(ContactReactionTest, RemovingOrSpawningRagdollsInsideContactDeliveryIsSafeAndRepeatable) {
    const uint64_t first = Play();
    // Another run, with the heap laid out differently: contacts must not be delivered in an order
    // that depends on where objects happen to live in memory.
    Stop();
    Start(seed);
    std::vector<std::unique_ptr<char[]>> shift;
    for (int i = 0; i < 200; ++i) shift.emplace_back(new char[static_cast<size_t>(48 + 16 * i)]);
    for (int i = 0; i < 40; ++i) SceneObject::Create("Shift");
    EXPECT_EQ(Play(), first);
}

}  // namespace
