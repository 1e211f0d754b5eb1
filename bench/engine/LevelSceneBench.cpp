// A level-like scene through the whole frame loop, beside the same scene stepped in raw Bullet:
// 40 resting props with a contact hook, 8 enemies of 11 kinematic bodies each with a 9-curve
// animator, walking along planned paths and re-planning every 0.5 s, and a 1.2 m trigger sphere
// sweeping the props. Frames are 60 a second over a 50 Hz physics step. Counters: engine_us and
// bullet_us per frame, their ratio, and heap allocations per steady frame on the engine side
// (operator new and Bullet's allocator both counted).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/app/Boot.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Crosshair.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "support/AllocationCounter.h"

namespace {
// Bullet asks for memory through this pair once SetBulletHeap installs it, so its requests land in
// the same counter as operator new. A request for zero bytes becomes one byte, because malloc(0)
// may return null.
void* CountedAlloc(size_t n) {
    bench::CountAllocation();
    return std::malloc(n ? n : 1);
}
// Must stay the partner of CountedAlloc's malloc. Frees are not counted, so the counter tells how
// many blocks were requested, not how many are live.
void CountedFree(void* p) {
    std::free(p);
}
}  // namespace

using namespace engine;

namespace {

// Both sides step at this length. A frame is shorter than a step, so six frames (0.1 s) hold five
// steps and one frame in six runs no physics at all.
constexpr float kStep = 0.02f;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kProps = 40;
constexpr int kEnemies = 8;
constexpr float kSweepRadius = 1.2f;

// Eight columns by five rows, 1.5 m apart: x runs from -6 to 4.5 and z from 0 to 6. Prop 13 is
// column 5, row 1, at x 1.5, z 1.5. The height is half the 0.5 m box, so each prop starts resting
// on the ground's top at y 0.
Vector3 PropPos(int i) {
    return {-6.0f + static_cast<float>(i % 8) * 1.5f, 0.25f, static_cast<float>(i / 8) * 1.5f};
}
// The sweeper's path over the props.
Vector3 SweepPos(double t) {
    // The x swing is centred on -0.75, the middle of the prop grid, and reaches from -8.75 to
    // 7.25; z covers 0 to 6, the same span as the rows. The two rates differ, so successive passes
    // cross different props.
    return {static_cast<float>(8.0 * std::sin(0.8 * t)) - 0.75f, 0.6f,
            static_cast<float>(3.0 + 3.0 * std::sin(0.3 * t))};
}
// Enemies patrol lanes beside the props, 3 m apart, turning at the lane ends.
float LaneZ(int e) {
    // Enemies 0 to 3 get z -17, -14, -11 and -8, enemies 4 to 7 get 9, 12, 15 and 18. Both groups
    // stay clear of the props and of the sweeper, which reaches from z -1.2 to 7.2.
    return e < 4 ? -17.0f + 3.0f * static_cast<float>(e) : 9.0f + 3.0f * static_cast<float>(e - 4);
}
Vector3 EnemyStart(int e) {
    return {-16, 0, LaneZ(e)};
}
// Goal 1 is the far end at x 16, goal 0 the starting end, so a walker turns round by flipping one
// bit.
Vector3 EnemyGoal(int e, int which) {
    return {which ? 16.0f : -16.0f, 0, LaneZ(e)};
}

// Bones of an enemy: parent, local offset, box size. The first nine swing (the animated ones).
struct Bone {
    const char* name;
    // Index into kBones, or -1 for a bone hung on the enemy's root. It must point to an earlier
    // entry: both levels look up the parent's result while they go through the table once.
    int parent;
    // The offset is from the parent's origin; the size is the full edge length, which Box halves
    // for Bullet.
    Vector3 offset, size;
};
// The order matters beyond the parents: the code takes indices 0 to 8 as the swinging bones, so
// the right leg at 9 and 10 keeps still. Adding a bone also means changing the literal 11 in
// BulletLevel.
const Bone kBones[11] = {
    {"Hips", -1, {0, 1.0f, 0}, {0.35f, 0.2f, 0.2f}},   {"Spine", 0, {0, 0.35f, 0}, {0.4f, 0.45f, 0.22f}},
    {"Head", 1, {0, 0.45f, 0}, {0.22f, 0.25f, 0.22f}}, {"ArmL", 1, {-0.35f, 0.15f, 0}, {0.3f, 0.1f, 0.1f}},
    {"ForeL", 3, {-0.3f, 0, 0}, {0.3f, 0.09f, 0.09f}}, {"ArmR", 1, {0.35f, 0.15f, 0}, {0.3f, 0.1f, 0.1f}},
    {"ForeR", 5, {0.3f, 0, 0}, {0.3f, 0.09f, 0.09f}},  {"LegL", 0, {-0.1f, -0.3f, 0}, {0.13f, 0.4f, 0.13f}},
    {"ShinL", 7, {0, -0.4f, 0}, {0.11f, 0.4f, 0.11f}}, {"LegR", 0, {0.1f, -0.3f, 0}, {0.13f, 0.4f, 0.13f}},
    {"ShinR", 9, {0, -0.4f, 0}, {0.11f, 0.4f, 0.11f}},
};
// Climbs the parents and puts each name in front: bone 4 gives "Hips/Spine/ArmL/ForeL". The
// enemy's root is left out, since the Animator sits on it and the curves are addressed from there.
std::string BonePath(int i) {
    std::string p = kBones[i].name;
    for (int k = kBones[i].parent; k >= 0; k = kBones[k].parent) p = std::string(kBones[k].name) + "/" + p;
    return p;
}
// Swings 25 degrees either way with a period of 2 pi / 6, about 1.05 s. The bone's index is added
// as a phase in radians, so the limbs do not move in step.
float SwingDegrees(int bone, double t) {
    return static_cast<float>(25.0 * std::sin(6.0 * t + bone));
}

class PropHits : public Behaviour {
    SS_CLASS(PropHits, Behaviour)
    SS_FIELDS()
  public:
    int hits = 0;
    // Adds one for each contact that begins with at least one point, however many points it has.
    void ContactBegins(const Collision& c) override { hits += c.ContactCount() > 0; }
};

class Sweeper : public Behaviour {
    SS_CLASS(Sweeper, Behaviour)
    SS_FIELDS()
  public:
    // inside goes up and down with the overlaps, while entered only grows and is what the
    // benchmark reports.
    int inside = 0, entered = 0;
    void EachFrame() override { GetTransform()->SetPosition(SweepPos(Time::TimeSinceStart())); }
    void OverlapBegins(Collider*) override {
        ++inside;
        ++entered;
    }
    void OverlapEnds(Collider*) override { --inside; }
};

// Build must set index and agent before the first tick, because EachFrame uses the agent without a
// null check.
class Walker : public Behaviour {
    SS_CLASS(Walker, Behaviour)
    SS_FIELDS()
  public:
    int index = 0, goal = 1;
    // Starts at zero so that the first frame plans a path at once.
    float untilPlan = 0;
    NavAgent* agent = nullptr;
    void EachFrame() override {
        untilPlan -= Time::DeltaTime();
        Transform* t = GetTransform();
        if (untilPlan <= 0) {
            // Adding, not assigning, carries the overshoot into the next wait: a timer at -0.01
            // restarts at 0.49, so plans average one per 0.5 s.
            untilPlan += 0.5f;
            if (glm::length(t->Position() - EnemyGoal(index, goal)) < 0.5f) goal ^= 1;
            agent->SetDestination(EnemyGoal(index, goal));
        }
        const auto& corners = agent->Path().corners;
        // Moves toward the first corner at least 0.05 m away. Nearer ones count as reached, which
        // also keeps the division by len away from zero.
        for (const Vector3& c : corners) {
            Vector3 d = c - t->Position();
            // Height is dropped so that a path lying slightly above or below the root neither
            // lifts the enemy nor keeps a corner out of reach.
            d.y = 0;
            const float len = glm::length(d);
            if (len < 0.05f) continue;
            // The step is capped at the corner's distance, so a long frame cannot overshoot. At 60
            // frames a second it is 0.025 m: a corner 0.1 m away is approached by a quarter of the
            // way.
            t->SetPosition(t->Position() + d * (std::min(len, 1.5f * Time::DeltaTime()) / len));
            break;
        }
    }
};

AnimationClip* WalkClip() {
    auto* clip = new AnimationClip();
    clip->SetName("BenchWalk");
    clip->SetLength(1.0f);
    clip->SetLooping(true);
    for (int b = 0; b < 9; ++b) {
        AnimationCurve c;
        // Nine keys over one second sample exactly one sine period: key 8 is taken at 2 pi / 6,
        // where the phase has grown by 2 pi, so it equals key 0 and the loop has no jump.
        for (int k = 0; k <= 8; ++k) c.AddKey(k / 8.0f, SwingDegrees(b, k / 8.0 * 2 * Mathf::PI / 6.0));
        clip->AddCurve(BonePath(b), "localEulerAngles.x", c);
    }
    Resources::Add("Animations/BenchWalk", clip);
    return clip;
}

// One layer with one state, which is also the default, so each Animator plays the walk without any
// transition.
AnimatorController* WalkController(AnimationClip* clip) {
    auto* ctrl = new AnimatorController();
    ctrl->SetName("BenchEnemy");
    AnimatorLayer layer;
    layer.name = "Base";
    layer.defaultState = "Walk";
    AnimatorState s;
    s.name = "Walk";
    s.clip.Reset(clip);
    layer.states.push_back(std::move(s));
    ctrl->Layers().push_back(std::move(layer));
    Resources::Add("Animations/BenchEnemy", ctrl);
    return ctrl;
}

// --- the scene through the engine --------------------------------------------------------------
struct EngineLevel {
    // Borrowed pointers to scene components; read them before the destructor shuts the engine
    // down.
    std::vector<PropHits*> props;
    Sweeper* sweeper = nullptr;

    // The order counts: types are registered and the resource root is set before the boot, and the
    // scene exists before objects are created in it.
    void Build() {
        Log::SetLevel("warn");
        RegisterCoreTypes();
        RegisterRenderTypes();
        RegisterUiTypes();
        RegisterAnimTypes();
        RegisterNavTypes();
        RegisterPhysicsTypes();
        RegisterType<PropHits>();
        RegisterType<Sweeper>();
        RegisterType<Walker>();
        Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
        // The engine as every run boots it: the frame the game ships.
        Boot(BootOptions{});
        Time::SetFixedDeltaTime(kStep);
        SceneLoader::CreateScene("Level");

        auto* g = SceneObject::Create("Ground");
        g->GetTransform()->SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        for (int i = 0; i < kProps; ++i) {
            auto* p = SceneObject::Create("Prop");
            p->GetTransform()->SetPosition(PropPos(i));
            p->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
            p->AddComponent<Rigidbody>();
            props.push_back(p->AddComponent<PropHits>());
        }
        auto* sw = SceneObject::Create("Sweeper");
        sw->GetTransform()->SetPosition(SweepPos(0));
        sw->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* sphere = sw->AddComponent<SphereCollider>();
        sphere->SetRadius(kSweepRadius);
        sphere->SetIsTrigger(true);
        sweeper = sw->AddComponent<Sweeper>();

        // The bake comes after the ground exists and before the first tick, when the walkers ask
        // for paths.
        NavMeshBuildSource ground;
        Physics::CollectStaticGeometry(ground.vertices, ground.indices);
        NavMesh::BakeLevel({ground});

        AnimatorController* ctrl = WalkController(WalkClip());
        for (int e = 0; e < kEnemies; ++e) {
            auto* root = SceneObject::Create("Enemy");
            root->GetTransform()->SetPosition(EnemyStart(e));
            std::vector<Transform*> bones;
            for (const Bone& b : kBones) {
                Transform* parent =
                    b.parent < 0 ? root->GetTransform() : bones[static_cast<size_t>(b.parent)];
                auto* bone = SceneObject::Create(b.name, parent);
                bone->GetTransform()->SetLocalPosition(b.offset);
                bone->AddComponent<BoxCollider>()->SetSize(b.size);
                bone->AddComponent<Rigidbody>()->SetIsKinematic(true);
                bones.push_back(bone->GetTransform());
            }
            // The controller is shared by all eight enemies.
            root->AddComponent<Animator>()->SetController(ctrl);
            auto* walker = root->AddComponent<Walker>();
            walker->index = e;
            walker->agent = root->AddComponent<NavAgent>();
        }
        // The UI has no counterpart in BulletLevel, nor do path planning and the Animator, so
        // their cost shows up in engine_us alone and raises the ratio.
        auto* canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<UiRect>();
        canvas->AddComponent<CanvasScaling>();
        canvas->AddComponent<Canvas>();
        auto* cross = SceneObject::Create("Crosshair", canvas->GetTransform());
        cross->AddComponent<UiRect>()->SetSizeDelta({120, 120});
        cross->AddComponent<Crosshair>();
        for (int i = 0; i < 3; ++i) {
            auto* img = SceneObject::Create("Button", canvas->GetTransform());
            auto* rt = img->AddComponent<UiRect>();
            rt->SetSizeDelta({160, 160});
            rt->SetAnchoredPosition({-300.0f + 300.0f * static_cast<float>(i), -700});
            img->AddComponent<Image>();
        }
    }
    // A fixed frame length makes the simulation independent of how long the frame really took.
    void Frame() { Engine::Instance().Tick(kFrame); }
    ~EngineLevel() {
        engine::Shutdown();
        NavMesh::ClearCache();
    }
};

// --- the same bodies directly in Bullet ----------------------------------------------------------
struct BulletLevel {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Declared after the four parts it points to, so it is destroyed before them. The shapes and
    // bodies below go even earlier, which is why the destructor takes the objects out of the world
    // first.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Declared before the bodies, so the shapes outlive the bodies that point to them.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> props;
    std::vector<btRigidBody*> bones;  // kEnemies x 11
    std::unique_ptr<btCollisionObject> ground, sweeper;
    std::vector<Vector3> enemyPos;
    std::vector<float> enemyDir;
    std::vector<btTransform> poses;
    double time = 0, acc = 0;
    int touching = 0;

    btBoxShape* Box(Vector3 size) {
        Vector3 h = size * 0.5f;
        auto* s = new btBoxShape(btVector3(h.x, h.y, h.z));
        // The margin is at most 0.04 and never over half the smallest half extent. A forearm 0.09
        // thick has a half extent of 0.045 and gets 0.0225; the ground keeps 0.04.
        s->setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.5f));
        shapes.emplace_back(s);
        return s;
    }
    // Mass zero makes a kinematic body that the caller moves; any other mass makes a dynamic one.
    // The body lands in bodies, which owns it, and the returned pointer is borrowed.
    btRigidBody* Body(btCollisionShape* s, float mass, Vector3 p) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) s->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, s, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        // Bullet multiplies the frictions of the two touching bodies, so the square root on each
        // side gives 0.6 for the pair.
        info.m_friction = std::sqrt(0.6f);
        auto* b = new btRigidBody(info);
        // Bullet scales velocity by (1 - damping) to the power of the step time. This value, about
        // 0.049, turns that into a factor of 1 / (1 + 0.05 * kStep), about 0.999, per step; only
        // rotation is damped.
        b->setDamping(0, 1.0f - std::pow(1.0f / (1.0f + 0.05f * kStep), 1.0f / kStep));
        if (mass == 0) {
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // A kinematic body must not fall asleep while it is moved each frame. Bullet's
            // setActivationState does not override this state later.
            b->setActivationState(DISABLE_DEACTIVATION);
        }
        world.addRigidBody(b);
        bodies.emplace_back(b);
        return b;
    }
    void Build() {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(Box({40, 1, 40}));
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground->setFriction(std::sqrt(0.6f));
        ground->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground->setActivationState(ISLAND_SLEEPING);  // as the engine keeps static colliders
        world.addCollisionObject(ground.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // One shape serves all the props, while each bone gets a box of its own.
        btBoxShape* prop = Box({0.5f, 0.5f, 0.5f});
        for (int i = 0; i < kProps; ++i) props.push_back(Body(prop, 1, PropPos(i)));
        for (int e = 0; e < kEnemies; ++e) {
            enemyPos.push_back(EnemyStart(e));
            enemyDir.push_back(1);
            // The offset is applied to the enemy's root here, not to the parent bone. The first
            // Frame sets the proper poses before any step runs.
            for (const Bone& b : kBones) bones.push_back(Body(Box(b.size), 0, EnemyStart(e) + b.offset));
        }
        auto* sphere = new btSphereShape(kSweepRadius);
        shapes.emplace_back(sphere);
        sweeper = std::make_unique<btCollisionObject>();
        sweeper->setCollisionShape(sphere);
        // Contacts are found but push nothing, the counterpart of the engine's trigger sphere.
        sweeper->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
        sweeper->setActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(sweeper.get());
        poses.resize(bodies.size());
    }
    // What the game does each frame: enemies walk and swing their limbs, the sweeper moves; the
    // world steps at 50 Hz and the touching pairs are read.
    void Frame() {
        time += kFrame;
        acc += kFrame;
        Vector3 sp = SweepPos(time);
        sweeper->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(sp.x, sp.y, sp.z)));
        for (int e = 0; e < kEnemies; ++e) {
            Vector3& root = enemyPos[static_cast<size_t>(e)];
            float& dir = enemyDir[static_cast<size_t>(e)];
            root.x += dir * 1.5f * static_cast<float>(kFrame);
            // Enemies here walk straight and turn at the lane ends, with no path behind it.
            if (std::fabs(root.x) > 16) dir = -dir;
            // Hides the member of the same name: inside this loop world means the bones'
            // transforms, not the Bullet world.
            btTransform world[11];
            for (int b = 0; b < 11; ++b) {
                const Bone& bone = kBones[b];
                btTransform local(
                    btQuaternion(btVector3(1, 0, 0), b < 9 ? glm::radians(SwingDegrees(b, time)) : 0),
                    btVector3(bone.offset.x, bone.offset.y, bone.offset.z));
                world[b] =
                    bone.parent < 0
                        ? btTransform(btQuaternion::getIdentity(), btVector3(root.x, root.y, root.z)) * local
                        : world[bone.parent] * local;
                // Bodies were added enemy by enemy, eleven each: bone 3 of enemy 2 is entry 25.
                btRigidBody* body = bones[static_cast<size_t>(e * 11 + b)];
                body->setWorldTransform(world[b]);
            }
        }
        // The small allowance absorbs rounding. After six frames and four steps acc is about 0.02,
        // and without it an error in the last digits could push the fifth step into the next
        // frame.
        while (acc + 1e-9 >= kStep) {
            acc -= kStep;
            // With zero substeps Bullet advances by exactly the time given, and leaves the
            // accumulating to this loop.
            world.stepSimulation(kStep, 0, kStep);
            for (size_t i = 0; i < bodies.size(); ++i)
                if (bodies[i]->isActive()) poses[i] = bodies[i]->getWorldTransform();
            touching = 0;
            // A manifold can exist for a pair whose boxes merely come near, so only those with
            // contact points count.
            for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
                touching += dispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0;
        }
    }
    ~BulletLevel() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(sweeper.get());
        world.removeCollisionObject(ground.get());
    }
};

double Micros(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void LevelFrameSideBySide(benchmark::State& state) {
    // Installed before either level creates a Bullet object and reset after the inner block has
    // destroyed both, so that no block is taken from one heap and returned to another.
    internal::SetBulletHeap(&CountedAlloc, &CountedFree);
    {
        EngineLevel e;
        e.Build();
        BulletLevel b;
        b.Build();
        // Props settle and fall asleep, paths and buffers reach their steady sizes.
        for (int i = 0; i < 300; ++i) {
            e.Frame();
            b.Frame();
        }
        double te = 0, tb = 0;
        long allocations = 0;
        int64_t n = 0;
        for (auto _ : state) {
            // Counted around the engine's frame only, and read outside t0 to t1 so the reading is
            // not timed.
            const long a0 = bench::Allocations();
            auto t0 = std::chrono::steady_clock::now();
            e.Frame();
            auto t1 = std::chrono::steady_clock::now();
            allocations += bench::Allocations() - a0;
            b.Frame();
            auto t2 = std::chrono::steady_clock::now();
            te += Micros(t1 - t0);
            tb += Micros(t2 - t1);
            ++n;
        }
        int hits = 0;
        for (PropHits* p : e.props) hits += p->hits;
        state.counters["engine_us"] = te / static_cast<double>(n);
        state.counters["bullet_us"] = tb / static_cast<double>(n);
        state.counters["ratio"] = te / tb;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(n);
        // Like the prop contacts, this total includes the 300 warm-up frames.
        state.counters["sweeps_entered"] = e.sweeper->entered;
        // The awake props and manifolds after the last frame show whether the two sides carried a
        // similar physics load, without which the ratio says little.
        int awakeE = 0, awakeB = 0;
        for (PropHits* p : e.props) awakeE += !p->GetComponent<Rigidbody>()->IsSleeping();
        for (btRigidBody* p : b.props) awakeB += p->isActive();
        state.counters["awake_props_engine"] = awakeE;
        state.counters["awake_props_bullet"] = awakeB;
        state.counters["manifolds_engine"] =
            internal::PhysicsWorld::Get().World()->getDispatcher()->getNumManifolds();
        state.counters["manifolds_bullet"] = b.dispatcher.getNumManifolds();
        state.counters["prop_contacts_began"] = hits;
    }
    internal::SetBulletHeap(nullptr, nullptr);
}
// The fixed count gives every run the same 50 s of simulated time, so the counters compare between
// runs.
BENCHMARK(LevelFrameSideBySide)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
