// Object pools, the pool registry, pool components with beacons, and the component storage.
#include <gtest/gtest.h>

#include "../GameCoreFixture.h"
#include "game/core/config/CoreGameTypes.h"
#include "game/core/config/ObjectPool.h"

using namespace game;
using engine::SceneObject;
using engine::Transform;

namespace {

// Runs pooled objects through their whole cycle: a pool is registered under a key with an original
// to copy, objects are taken and given back by key, by object or through a beacon, and the
// bookkeeping is checked after each stage. Pools sit in a registry shared by the process, while
// the scene objects belong to the engine of one test. A component can also create its pool when it
// wakes, which requires its fields to be set beforehand. The last test covers the storage that
// finds components by scene object.
class Bullet : public engine::Behaviour {
  public:
    SS_CLASS(Bullet, engine::Behaviour)
    SS_FIELDS(damage)
    int damage = 3;
};

class ObjectPoolTest : public gamecoretest::GameCoreFixture {
  protected:
    void SetUp() override {
        GameCoreFixture::SetUp();
        RegisterCoreGameTypes();
        engine::RegisterType<Bullet>();
        // The running test's name serves as the pool key, so two tests never compete for one key
        // in the shared registry.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        key = std::string(info->name());
        original = SceneObject::Create("Bullet")->AddComponent<Bullet>();
        // Differs from the default 3, so a pooled copy showing 8 was cloned from this object and
        // not built from scratch.
        original->damage = 8;
        parent = SceneObject::Create("PoolRoot")->GetTransform();
    }
    std::string key;  // pools live for the whole process: one key per test
    Bullet* original = nullptr;
    Transform* parent = nullptr;
};

// Gives the PoolError text, or an empty string when f does not throw; other exception types pass
// through.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const PoolError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST_F(ObjectPoolTest, PreloadsThenCreatesAndHandsOutTheLastReturnedFirst) {
    ObjectPool<Bullet>* pool = PoolHandler::AddPool(original, key, 10, parent);
    EXPECT_EQ(pool->InPool.size(), 10u);
    EXPECT_EQ(parent->ChildCount(), 10);
    // Compares addresses of type_info objects, so the pool must store the address of
    // typeid(Bullet) itself.
    EXPECT_EQ(pool->BaseType, &typeid(Bullet));
    std::vector<Bullet*> taken;
    for (int i = 0; i < 10; ++i) taken.push_back(PoolHandler::Get<Bullet>(key));
    EXPECT_TRUE(pool->InPool.empty());
    // The ten preloaded objects are all out, and an empty pool creates another copy instead of
    // failing.
    Bullet* eleventh = PoolHandler::Get<Bullet>(key);
    EXPECT_EQ(parent->ChildCount(), 11);  // a new instance under the pool's parent
    EXPECT_EQ(eleventh->damage, 8);
    EXPECT_EQ(pool->InGame.size(), 11u);

    // Elsewhere in the scene, inactive: returning changes neither flag nor gives it away twice.
    taken[3]->GetTransform()->SetParent(nullptr);
    taken[3]->GetSceneObject()->SetActive(false);
    // No key is given: the pool is found from the object itself, which works because it was taken
    // from one.
    PoolHandler::Return(taken[3]);
    EXPECT_EQ(taken[3]->GetTransform()->Parent(), parent);
    EXPECT_FALSE(taken[3]->GetSceneObject()->ActiveSelf());
    PoolHandler::Return(key, taken[5]);
    // The idle list works as a stack. Object 3 was returned before object 5, so 5 comes out first
    // and 3 after it.
    EXPECT_EQ(PoolHandler::Get<Bullet>(key), taken[5]);
    EXPECT_EQ(PoolHandler::Get<Bullet>(key), taken[3]);
    // Eleven were out, two came back and the same two left again: 11 - 2 + 2 = 11.
    EXPECT_EQ(pool->InGame.size(), 11u);
}

TEST_F(ObjectPoolTest, ErrorsLeaveEverythingAsItWas) {
    PoolHandler::AddPool(original, key, 2, parent);
    struct Case {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] { PoolHandler::AddPool(original, key, 5, parent); }, "ERROR, KEY SETTED, POOLED CREATE BREAK"},
        {[&] { PoolHandler::Get<Bullet>(key + ".missing"); }, "Pool key not found"},
        {[&] { PoolHandler::Return(original); }, "Object 'Bullet' was not taken from a pool"},
        {[&] { PoolHandler::Return(key + ".missing", original); },
         "The given key '" + key + ".missing' was not present in the pools"},
        {[&] { PoolHandler::Get<Transform>(key); }, "Pool '" + key + "' does not pool this type"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.message);
    // Still the two preloaded copies: the refused AddPool asked for five and must not create any
    // before it fails on the taken key.
    EXPECT_EQ(parent->ChildCount(), 2);
}

TEST_F(ObjectPoolTest, IdleObjectsDestroyedElsewhereAreNotHandedOut) {
    ObjectPool<Bullet>* pool = PoolHandler::AddPool(original, key, 2, parent);
    // Destroys the object at the back, which is the one the next Get would hand out.
    engine::Object::DestroyImmediate(pool->InPool.back()->GetSceneObject());
    Bullet* a = PoolHandler::Get<Bullet>(key);
    ASSERT_NE(a, nullptr);
    // A pointer to a destroyed object can still be non-null, so the check asks the engine by id.
    EXPECT_TRUE(engine::Object::IsAlive(a->Id()));
}

TEST_F(ObjectPoolTest, TransformPoolRegistersOnCreationAndBeaconsLeadBack) {
    auto make = [&](const std::string& name) {
        SceneObject* go = SceneObject::Create(name);
        // While the object is inactive the added component does not wake, which leaves time to
        // fill the fields that its pool creation reads.
        go->SetActive(false);
        auto* p = go->AddComponent<TransformPool>();
        p->PoolKey = key;
        p->InitializeCount = 3;
        p->PoolParent.Reset(parent);
        p->pooledObject.Reset(original->GetTransform());
        // Activation wakes the component, and that creates and registers the pool.
        go->SetActive(true);
        return p;
    };
    TransformPool* pool = make("Pool");
    ASSERT_NE(pool->currentPool, nullptr);
    EXPECT_EQ(pool->currentPool->InPool.size(), 3u);
    TransformPool* duplicate = make("Pool2");  // logged: "ERROR, KEY SETTED, POOLED CREATE BREAK"
    // The key belongs to the first pool, so the duplicate stays without one and its GetObject
    // gives null.
    EXPECT_EQ(duplicate->currentPool, nullptr);
    EXPECT_EQ(duplicate->GetObject(), nullptr);

    Transform* t = pool->GetObject();
    ASSERT_NE(t, nullptr);
    // Taking an object from a component pool attaches a beacon, which records the way back.
    PoolBeacon* beacon = t->GetComponent<PoolBeacon>();
    ASSERT_NE(beacon, nullptr);
    EXPECT_EQ(ComponentStorage::GetElement<PoolBeacon>(t->GetSceneObject()), beacon);
    EXPECT_EQ(ComponentStorage::GetElement<Transform>(t), t);
    t->SetParent(nullptr);
    // Needs just the scene object: the beacon on it leads to the pool, and the object returns
    // under the pool's parent.
    PoolUtility::ReturnToPool_Beacon<Transform>(t->GetSceneObject());
    EXPECT_EQ(t->Parent(), parent);
    EXPECT_EQ(pool->currentPool->InPool.back().Get(), t);

    // Taken again: the beacon component is reused, its beacon replaced.
    EXPECT_EQ(pool->GetObject(), t);
    std::vector<PoolBeacon*> beacons;
    t->GetComponents(beacons);
    EXPECT_EQ(beacons.size(), 1u);
    // The stored beacon has a general type; the cast reaches the version for Transform, which can
    // return the object itself.
    auto* b = dynamic_cast<BaseBeacon<Transform>*>(beacons[0]->ThisBeacon.get());
    ASSERT_NE(b, nullptr);
    b->ReturnToThePool();
    // The idle count went 3, 2 on the first take, 3, 2 on the second take, and is 3 again.
    EXPECT_EQ(pool->currentPool->InPool.size(), 3u);

    // Without a beacon: logged, nothing happens.
    EXPECT_NO_THROW(PoolUtility::ReturnToPool_Beacon<Transform>(original->GetSceneObject()));
}

TEST_F(ObjectPoolTest, ComponentStorageKeepsTheFirstEntry) {
    // Two components of one type on one scene object compete for the same storage entry.
    Bullet* second = original->GetSceneObject()->AddComponent<Bullet>();
    ComponentStorage::Add(original);
    ComponentStorage::Add(second);
    int id = ComponentStorage::GetId(original->GetSceneObject());
    EXPECT_EQ(ComponentStorage::GetElement<Bullet>(id), original);
    // The lookup goes by the owning scene object, so asking with the second Bullet gives the
    // first, which holds the entry.
    EXPECT_EQ(ComponentStorage::GetElement<Bullet>(second), original);
    EXPECT_EQ(ComponentStorage::GetElement<PoolBeacon>(id), nullptr);
    struct Never : engine::Behaviour {
        SS_CLASS(Never, engine::Behaviour)
        SS_FIELDS()
    };
    EXPECT_EQ(ComponentStorage::GetElement<Never>(id), nullptr);  // no saver for that type
    ComponentStorage::Remove<Bullet>(original);
    EXPECT_EQ(ComponentStorage::GetElement<Bullet>(id), nullptr);
    // Accepted now because the entry is free. The null above shows that the earlier Add of this
    // component was dropped, not queued.
    ComponentStorage::Add(second);
    EXPECT_EQ(ComponentStorage::GetElement<Bullet>(original->GetSceneObject()), second);
    ComponentStorage::Remove<Bullet>(original->GetSceneObject());
    ComponentStorage::Remove<Bullet>(id);  // absent: nothing happens
    EXPECT_EQ(ComponentStorage::GetElement<Bullet>(id), nullptr);
}
