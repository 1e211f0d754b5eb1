// One physics step of a scene built through the engine's components against the same scene built
// directly with Bullet, measured side by side in the same iterations (counters: engine_us,
// bullet_us and their ratio). Also ray and sphere casts against direct Bullet queries.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;

struct PartDef {
    int parent;
    Vector3 pos, size;
};
const PartDef kParts[11] = {
    {-1, {0, 1.0f, 0}, {0.35f, 0.2f, 0.2f}},      {0, {0, 1.35f, 0}, {0.4f, 0.45f, 0.22f}},
    {1, {0, 1.8f, 0}, {0.22f, 0.25f, 0.22f}},     {1, {-0.35f, 1.5f, 0}, {0.3f, 0.1f, 0.1f}},
    {3, {-0.65f, 1.5f, 0}, {0.3f, 0.09f, 0.09f}}, {1, {0.35f, 1.5f, 0}, {0.3f, 0.1f, 0.1f}},
    {5, {0.65f, 1.5f, 0}, {0.3f, 0.09f, 0.09f}},  {0, {-0.1f, 0.7f, 0}, {0.13f, 0.4f, 0.13f}},
    {7, {-0.1f, 0.3f, 0}, {0.11f, 0.4f, 0.11f}},  {0, {0.1f, 0.7f, 0}, {0.13f, 0.4f, 0.13f}},
    {9, {0.1f, 0.3f, 0}, {0.11f, 0.4f, 0.11f}},
};

Vector3 BoxPos(int i) {
    const int side = 15;
    return {static_cast<float>(i % side) * 1.3f - 9.0f, 1.0f + static_cast<float>(i / (side * side)) * 1.3f,
            static_cast<float>((i / side) % side) * 1.3f - 9.0f};
}
Vector3 RagdollPos(int i) {
    return {static_cast<float>(i) * 2.0f - 10.0f, 0.2f, 14.0f};
}

Vector3 AnchorOf(const PartDef& p) {
    Vector3 toParent = kParts[p.parent].pos - p.pos;
    return std::fabs(toParent.x) > std::fabs(toParent.y)
               ? Vector3(std::copysign(p.size.x * 0.5f, toParent.x), 0, 0)
               : Vector3(0, std::copysign(p.size.y * 0.5f, toParent.y), 0);
}

// --- the scene through the engine --------------------------------------------------------------
struct EngineScene {
    std::vector<Rigidbody*> bodies;
    void Build(int boxes, int ragdolls) {
        Log::SetLevel("warn");
        RegisterCoreTypes();
        EngineOptions o;
        Engine::Instance().Initialize(o);
        RegisterPhysicsTypes();
        Time::SetFixedDeltaTime(kDt);
        SceneLoader::CreateScene("Bench");
        auto* g = SceneObject::Create("Ground");
        g->GetTransform()->SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
        for (int i = 0; i < boxes; ++i) {
            auto* b = SceneObject::Create("Box");
            b->GetTransform()->SetPosition(BoxPos(i));
            b->AddComponent<BoxCollider>();
            bodies.push_back(b->AddComponent<Rigidbody>());
        }
        for (int r = 0; r < ragdolls; ++r) {
            std::vector<Rigidbody*> parts;
            auto* root = SceneObject::Create("Ragdoll");
            for (const PartDef& p : kParts) {
                Transform* parent = p.parent < 0 ? root->GetTransform()
                                                 : parts[static_cast<size_t>(p.parent)]->GetTransform();
                auto* go = SceneObject::Create("Part", parent);
                go->GetTransform()->SetPosition(RagdollPos(r) + p.pos);
                go->AddComponent<BoxCollider>()->SetSize(p.size);
                auto* rb = go->AddComponent<Rigidbody>();
                rb->SetMass(2);
                parts.push_back(rb);
                if (p.parent >= 0) {
                    auto* j = go->AddComponent<CharacterJoint>();
                    j->SetAnchor(AnchorOf(p));
                    j->SetAxis(Vec::Normalized(AnchorOf(p)));
                    j->SetConnectedBody(parts[static_cast<size_t>(p.parent)]);
                }
            }
            bodies.insert(bodies.end(), parts.begin(), parts.end());
        }
        Physics::SyncTransforms();
    }
    void Step() { Physics::Simulate(kDt); }
    ~EngineScene() { Engine::Instance().Shutdown(); }
};

// --- the same scene directly in Bullet -----------------------------------------------------------
struct BulletScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::unique_ptr<btCollisionObject> ground;
    std::vector<btTransform> poses;  // what a game reads back after each step

    btBoxShape* Box(Vector3 size) {
        Vector3 h = size * 0.5f;
        auto* s = new btBoxShape(btVector3(h.x, h.y, h.z));
        s->setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.5f));
        shapes.emplace_back(s);
        return s;
    }
    btRigidBody* Body(btCollisionShape* s, float mass, Vector3 p) {
        btVector3 inertia;
        s->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, s, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        info.m_friction = 0.6f;
        auto* b = new btRigidBody(info);
        b->setDamping(0, 1.0f - std::pow(1.0f / (1.0f + 0.05f * kDt), 1.0f / kDt));
        world.addRigidBody(b);
        bodies.emplace_back(b);
        return b;
    }
    void Build(int boxes, int ragdolls) {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(Box({100, 1, 100}));
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground->setFriction(0.6f);
        world.addCollisionObject(ground.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        btBoxShape* unit = Box({1, 1, 1});
        for (int i = 0; i < boxes; ++i) Body(unit, 1, BoxPos(i));
        for (int r = 0; r < ragdolls; ++r) {
            std::vector<btRigidBody*> parts;
            for (const PartDef& p : kParts) {
                btRigidBody* b = Body(Box(p.size), 2, RagdollPos(r) + p.pos);
                parts.push_back(b);
                if (p.parent >= 0) {
                    Vector3 a = AnchorOf(p);
                    Vector3 wp = RagdollPos(r) + p.pos + a;
                    btRigidBody* pb = parts[static_cast<size_t>(p.parent)];
                    btTransform fa(btQuaternion::getIdentity(), btVector3(a.x, a.y, a.z));
                    btTransform fb = pb->getWorldTransform().inverse() *
                                     btTransform(btQuaternion::getIdentity(), btVector3(wp.x, wp.y, wp.z));
                    auto* c = new btConeTwistConstraint(*pb, *b, fb, fa);
                    c->setLimit(0.7f, 0.7f, 0.8f, 0.9f, 0.3f, 1.0f);
                    world.addConstraint(c, true);
                    joints.emplace_back(c);
                }
            }
        }
        poses.resize(bodies.size());
    }
    void Step() {
        world.stepSimulation(kDt, 0, kDt);
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i]->isActive()) poses[i] = bodies[i]->getWorldTransform();
    }
    ~BulletScene() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(ground.get());
    }
};

double Micros(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void StepSideBySide(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    EngineScene e;
    e.Build(boxes, 10);
    BulletScene b;
    b.Build(boxes, 10);
    double te = 0, tb = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        e.Step();
        auto t1 = std::chrono::steady_clock::now();
        b.Step();
        auto t2 = std::chrono::steady_clock::now();
        te += Micros(t1 - t0);
        tb += Micros(t2 - t1);
        ++n;
        // The scene settles and falls asleep; rebuilding would cost more than a step, so every
        // 150 steps both scenes are thrown up again alike.
        if (n % 150 == 0) {
            state.PauseTiming();
            for (Rigidbody* rb : e.bodies) rb->SetVelocity({0, 6, 0});
            for (auto& body : b.bodies) {
                body->activate(true);
                body->setLinearVelocity(btVector3(0, 6, 0));
            }
            state.ResumeTiming();
        }
    }
    state.counters["engine_us"] = te / static_cast<double>(n);
    state.counters["bullet_us"] = tb / static_cast<double>(n);
    state.counters["ratio"] = te / tb;
    state.counters["bodies"] = static_cast<double>(e.bodies.size());
}
BENCHMARK(StepSideBySide)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond)->Iterations(600);

struct AllRays : btCollisionWorld::AllHitsRayResultCallback {
    using AllHitsRayResultCallback::AllHitsRayResultCallback;
};
struct AllSweeps : btCollisionWorld::ConvexResultCallback {
    int count = 0;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override {
        ++count;
        return 1.0f;
    }
};

void QueriesSideBySide(benchmark::State& state) {
    EngineScene e;
    e.Build(300, 10);
    BulletScene b;
    b.Build(300, 10);
    for (int i = 0; i < 100; ++i) {
        e.Step();
        b.Step();
    }
    std::vector<RaycastHit> hits(32);
    double te = 0, tb = 0;
    int64_t n = 0, found = 0;
    btSphereShape sphere(0.5f);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) {
            Vector3 o(-12.0f + 0.24f * static_cast<float>(i), 3, -12);
            found += Physics::RaycastAll(o, Vector3(0.3f, -0.1f, 1), hits.data(), 32, 40, Physics::AllLayers);
            found += Physics::SphereCastAll(o, 0.5f, Vector3(0.3f, -0.1f, 1), hits.data(), 32, 40,
                                            Physics::AllLayers);
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) {
            btVector3 o(-12.0f + 0.24f * static_cast<float>(i), 3, -12);
            btVector3 d = btVector3(0.3f, -0.1f, 1).normalized() * 40;
            AllRays rays(o, o + d);
            b.world.rayTest(o, o + d, rays);
            found += rays.m_collisionObjects.size();
            AllSweeps sw;
            b.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), o),
                                    btTransform(btQuaternion::getIdentity(), o + d), sw);
            found += sw.count;
        }
        auto t2 = std::chrono::steady_clock::now();
        te += Micros(t1 - t0);
        tb += Micros(t2 - t1);
        ++n;
    }
    benchmark::DoNotOptimize(found);
    state.counters["engine_us"] = te / static_cast<double>(n);
    state.counters["bullet_us"] = tb / static_cast<double>(n);
    state.counters["ratio"] = te / tb;
}
BENCHMARK(QueriesSideBySide)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
