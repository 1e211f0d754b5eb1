// One physics step of a scene built through the engine's components against the same scene built
// directly with Bullet, measured side by side in the same iterations (counters: engine_us,
// bullet_us and their ratio). The two sides are the same scene: shapes and margins, masses,
// combined friction (the engine's default material gives 0.6), damping, joint frames and limits,
// solver settings, step, and the order things enter the world; `max_apart_m` is the largest
// distance between a body and its twin after the run (0: the same simulation). The awake case is
// 3000 boxes spinning in the air without touching: the engine's bookkeeping per awake body.
// Also ray and sphere casts against direct Bullet queries.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/app/Boot.h"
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
// Floating boxes sit farther apart: turning, a unit box reaches 0.87 m from its centre.
Vector3 FloatPos(int i) {
    const int side = 15;
    return {static_cast<float>(i % side) * 2.2f - 16.0f, 5.0f + static_cast<float>(i / (side * side)) * 2.2f,
            static_cast<float>((i / side) % side) * 2.2f - 16.0f};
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
    std::vector<CharacterJoint*> joints;
    void Build(int boxes, int ragdolls, bool floating = false) {
        Log::SetLevel("warn");
        RegisterCoreTypes();
        RegisterPhysicsTypes();
        // The engine as every run boots it: the frame the game ships.
        Boot(BootOptions{});
        Time::SetFixedDeltaTime(kDt);
        SceneLoader::CreateScene("Bench");
        auto* g = SceneObject::Create("Ground");
        g->GetTransform()->SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
        for (int i = 0; i < boxes; ++i) {
            auto* b = SceneObject::Create("Box");
            b->GetTransform()->SetPosition(floating ? FloatPos(i) : BoxPos(i));
            b->AddComponent<BoxCollider>();
            auto* rb = b->AddComponent<Rigidbody>();
            if (floating) rb->SetUseGravity(false);
            bodies.push_back(rb);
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
                    joints.push_back(j);
                }
            }
            bodies.insert(bodies.end(), parts.begin(), parts.end());
        }
        Physics::SyncTransforms();
        if (floating) Spin();
    }
    // Floating boxes turn fast enough to stay awake, too slowly to reach each other.
    void Spin() {
        for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->SetAngularVelocity(SpinOf(i));
    }
    static Vector3 SpinOf(size_t i) { return {0, i % 2 ? 2.0f : -2.0f, 0.5f}; }
    void Step() { Physics::Simulate(kDt); }
    ~EngineScene() { engine::Shutdown(); }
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

    // A box as a box collider makes it (one shape per collider, margin inside thin boxes).
    btBoxShape* Box(Vector3 size) {
        Vector3 h = glm::max(glm::abs(size) * 0.5f, Vector3(1e-3f));
        auto* s = new btBoxShape(btVector3(h.x, h.y, h.z));
        s->setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.5f));
        shapes.emplace_back(s);
        return s;
    }
    // A body as a rigidbody makes it: the default material's friction (0.6 combined), no
    // bounce, the default angular drag as Bullet damping.
    btRigidBody* Body(btCollisionShape* s, float mass, const btTransform& pose, bool floating) {
        btVector3 inertia;
        s->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, s, inertia);
        info.m_startWorldTransform = pose;
        info.m_friction = std::sqrt(0.6f);
        info.m_restitution = 0;
        auto* b = new btRigidBody(info);
        const float perStep = 1.0f / (1.0f + 0.05f * kDt);
        b->setDamping(0, std::clamp(1.0f - std::pow(perStep, 1.0f / kDt), 0.0f, 1.0f));
        if (floating) b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        world.addRigidBody(b, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b->setGravity(floating ? btVector3(0, 0, 0) : world.getGravity());
        bodies.emplace_back(b);
        return b;
    }
    // The engine's joint frame: twist along the anchor's direction, swing from the Y axis, asymmetric
    // twist limits turned to their middle on the connected side.
    void Joint(btRigidBody* self, btRigidBody* parent, const PartDef& p, Vector3 selfPos) {
        const Vector3 anchor = AnchorOf(p);
        const Vector3 anchorWorld = selfPos + anchor;
        Vector3 twist = Vec::Normalized(anchor);
        Vector3 swing = Vec::Normalized(Vector3(0, 1, 0) - twist * glm::dot(Vector3(0, 1, 0), twist));
        if (glm::length(swing) < 0.5f)
            swing = Vec::Normalized(glm::cross(twist, std::fabs(twist.y) < 0.9f ? Vec3::Up : Vec3::Right));
        const Vector3 third = glm::cross(twist, swing);
        const Quaternion frameRot = glm::normalize(glm::quat_cast(glm::mat3(twist, swing, third)));
        const btTransform worldFrame(btQuaternion(frameRot.x, frameRot.y, frameRot.z, frameRot.w),
                                     btVector3(anchorWorld.x, anchorWorld.y, anchorWorld.z));
        const btTransform fa = self->getWorldTransform().inverse() * worldFrame;
        btTransform fb = parent->getWorldTransform().inverse() * worldFrame;
        const float mid = (-20.0f + 70.0f) * 0.5f * Mathf::Deg2Rad;
        fb = fb * btTransform(btQuaternion(btVector3(1, 0, 0), mid));
        auto* c = new btConeTwistConstraint(*parent, *self, fb, fa);
        c->setLimit(40.0f * Mathf::Deg2Rad, 40.0f * Mathf::Deg2Rad, 90.0f * 0.5f * Mathf::Deg2Rad, 0.9f, 0.3f,
                    1.0f);
        world.addConstraint(c, true);
        joints.emplace_back(c);
    }
    // Built from the engine scene's start poses, in the order the engine puts things in its world.
    void Build(const EngineScene& e, int boxes, int ragdolls, bool floating = false) {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(Box({100, 1, 100}));
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground->setInterpolationWorldTransform(ground->getWorldTransform());
        ground->setFriction(std::sqrt(0.6f));
        ground->setRestitution(0);
        ground->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground->setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(ground.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
        size_t k = 0;
        for (int i = 0; i < boxes; ++i, ++k)
            Body(Box({1, 1, 1}), 1, e.bodies[k]->NativeBody()->getWorldTransform(), floating);
        std::vector<btRigidBody*> all;
        for (int r = 0; r < ragdolls; ++r)
            for (const PartDef& p : kParts) {
                (void)p;
                all.push_back(Body(Box(p.size), 2, e.bodies[k++]->NativeBody()->getWorldTransform(), false));
            }
        // Joints go in after every body, as the engine binds them.
        size_t first = 0;
        for (int r = 0; r < ragdolls; ++r, first += 11)
            for (int i = 0; i < 11; ++i)
                if (kParts[i].parent >= 0) {
                    btRigidBody* self = all[first + static_cast<size_t>(i)];
                    const btVector3& o = self->getWorldTransform().getOrigin();
                    Joint(self, all[first + static_cast<size_t>(kParts[i].parent)], kParts[i],
                          Vector3(o.x(), o.y(), o.z()));
                }
        if (floating)
            for (size_t i = 0; i < bodies.size(); ++i) {
                const Vector3 w = EngineScene::SpinOf(i);
                bodies[i]->setAngularVelocity(btVector3(w.x, w.y, w.z));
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

// The largest distance between an engine body and its twin.
double MaxApart(const EngineScene& e, const BulletScene& b) {
    double worst = 0;
    for (size_t i = 0; i < e.bodies.size() && i < b.bodies.size(); ++i) {
        const Vector3 p = e.bodies[i]->Position();
        const btVector3& q = b.bodies[i]->getWorldTransform().getOrigin();
        worst = std::max(worst, static_cast<double>(glm::length(p - Vector3(q.x(), q.y(), q.z()))));
    }
    return worst;
}

double Micros(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void StepSideBySide(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    const bool floating = state.range(1) != 0;
    const int ragdolls = floating ? 0 : 10;
    EngineScene e;
    e.Build(boxes, ragdolls, floating);
    BulletScene b;
    b.Build(e, boxes, ragdolls, floating);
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
        // 150 steps both scenes are thrown up again alike (floating boxes are spun again).
        if (n % 150 == 0) {
            state.PauseTiming();
            if (floating) {
                e.Spin();
                for (size_t i = 0; i < b.bodies.size(); ++i) {
                    const Vector3 w = EngineScene::SpinOf(i);
                    b.bodies[i]->activate(true);
                    b.bodies[i]->setAngularVelocity(btVector3(w.x, w.y, w.z));
                }
            } else {
                for (Rigidbody* rb : e.bodies) rb->SetVelocity({0, 6, 0});
                for (auto& body : b.bodies) {
                    body->activate(true);
                    body->setLinearVelocity(btVector3(0, 6, 0));
                }
            }
            state.ResumeTiming();
        }
    }
    state.counters["engine_us"] = te / static_cast<double>(n);
    state.counters["bullet_us"] = tb / static_cast<double>(n);
    state.counters["ratio"] = te / tb;
    state.counters["bodies"] = static_cast<double>(e.bodies.size());
    state.counters["max_apart_m"] = MaxApart(e, b);
}
BENCHMARK(StepSideBySide)
    ->ArgNames({"boxes", "floating"})
    ->Args({300, 0})
    ->Args({1000, 0})
    ->Args({3000, 0})
    ->Args({3000, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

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
    b.Build(e, 300, 10);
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
