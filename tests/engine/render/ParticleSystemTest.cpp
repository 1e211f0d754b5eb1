/*
 * Checks how many particles a system emits, how long they live, where they move and when the whole
 * effect ends. Most tests take a silent system from one helper, switch on just what they examine
 * and step it by hand, so that time passes in known amounts. Others let the engine's frames do the
 * stepping, which covers the render system and the removal of finished effects. A fixed seed keeps
 * the random values the same from run to run.
 */
#include "RenderTestSupport.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;
using rendertest::RenderFixture;

namespace {

// Returns a stopped, empty system with no emission over time. Particles live 100 seconds, longer
// than any test here runs, so unless a test shortens that, the count equals the number emitted.
ParticleSystem* MakeSystem(Vector3 pos = {0, 0, 0}) {
    SceneObject* go = SceneObject::Create("Particles");
    go->GetTransform()->SetPosition(pos);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->Stop(ParticleSystem::StopBehavior::StopEmittingAndClear);  // it played on creation
    ps->SetRateOverTime(0);
    ps->SetStartLifetime(100, 100);
    ps->SetRandomSeed(11);
    return ps;
}

void Advance(ParticleSystem* ps, float seconds, float dt = 0.05f) {
    // The quotient is rounded because a float division can land just below a whole number, and
    // cutting it off would lose a step. 3.5 seconds at 0.05 make 70 steps.
    int steps = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < steps; ++i) ps->Simulate(dt);
}

}  // namespace

TEST_F(RenderFixture, ParticleEmissionCounts) {
    struct Case {
        const char* name;
        float rate;
        int burst;
        int burstCycles;
        float duration;
        bool looping;
        int maxParticles;
        float seconds;
        size_t expected;
    };
    // The counts follow from the settings: 4 particles times 3 cycles are 12; 20 per second for 2
    // seconds are 40; a looping one-second cycle starts at 0, 1, 2 and 3 within 3.5 seconds, so 4
    // bursts of 5 are 20; a rate of 10 stops with its only cycle at 10.
    const Case cases[] = {
        {"one burst", 0, 25, 1, 5, false, 1000, 1, 25},
        {"burst repeated three times in a cycle", 0, 4, 3, 5, false, 1000, 1, 12},
        {"continuous 20 per second for 2 s", 20, 0, 1, 5, true, 1000, 2, 40},
        {"burst each cycle of a looping system", 0, 5, 1, 1, true, 1000, 3.5f, 20},
        {"rate stops after a single cycle", 10, 0, 1, 1, false, 1000, 3, 10},
        {"capped by the maximum", 100, 50, 1, 5, true, 30, 2, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* ps = MakeSystem();
        ps->SetRateOverTime(c.rate);
        ps->SetDuration(c.duration);
        ps->SetLooping(c.looping);
        ps->SetMaxParticles(c.maxParticles);
        if (c.burst > 0) {
            ParticleSystem::Burst b;
            b.time = 0;
            b.count = c.burst;
            b.cycles = c.burstCycles;
            b.interval = 0.2f;
            ps->SetBursts({b});
        }
        ps->Play();
        Advance(ps, c.seconds);
        EXPECT_EQ(ps->ParticleCount(), c.expected);
        // Every row gets a new system, so no bursts or particles carry over to the next.
        Object::DestroyImmediate(ps->GetSceneObject());
    }
}

TEST_F(RenderFixture, ParticlesLiveTheirLifetimeAndStopEnds) {
    ParticleSystem* ps = MakeSystem();
    ps->SetStartLifetime(1, 1);
    ps->SetDuration(0.5f);
    ps->SetLooping(false);
    ParticleSystem::Burst b;
    b.count = 8;
    ps->SetBursts({b});
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    // 0.6 seconds lies past the cycle of 0.5 but within the lifetime of 1, which separates the end
    // of emission from the end of the particles. The next 0.5 seconds pass the lifetime as well.
    Advance(ps, 0.6f);
    EXPECT_EQ(ps->ParticleCount(), 8u);
    EXPECT_FALSE(ps->IsEmitting()) << "the single cycle is over";
    EXPECT_TRUE(ps->IsPlaying()) << "still playing while particles live";
    Advance(ps, 0.5f);
    EXPECT_EQ(ps->ParticleCount(), 0u);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_FALSE(ps->IsAlive());

    // Stop keeps what flies, and stops new particles; the clearing stop removes them.
    ps->SetRateOverTime(50);
    ps->SetLooping(true);
    ps->SetBursts({});
    ps->Play();
    Advance(ps, 0.2f);
    size_t n = ps->ParticleCount();
    EXPECT_GT(n, 0u);
    ps->Stop();
    // An explicit stop ends playing at once even though particles are left, unlike the cycle that
    // ran out above.
    EXPECT_FALSE(ps->IsPlaying());
    Advance(ps, 0.2f);
    // Only 0.4 seconds have passed since Play, so no particle has reached its lifetime of 1
    // second, and a changed count would mean new emission.
    EXPECT_EQ(ps->ParticleCount(), n);
    ps->Stop(ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->ParticleCount(), 0u);
}

TEST_F(RenderFixture, ParticleSpaceSpeedAndGravity) {
    // Local particles move with their object; world particles stay where they were emitted.
    ParticleSystem* local = MakeSystem({0, 0, 0});
    ParticleSystem* world = MakeSystem({0, 0, 0});
    world->SetSimulationSpace(ParticleSystem::SimulationSpace::World);
    for (ParticleSystem* ps : {local, world}) {
        ps->SetShape(ParticleSystem::ShapeType::Point);
        ps->SetStartSpeed(2, 2);
        ps->Emit(1);
        Advance(ps, 1.0f);
        // The object moves only after the particles have flown. Their stored positions stay the
        // same in both systems, and just the world bounds tell them apart: centred at x 10 for
        // local space, at 0 for world space.
        ps->GetTransform()->SetPosition({10, 0, 0});
    }
    // Point shape: straight along +Z at 2 m/s for 1 s.
    EXPECT_NEAR(local->Particles()[0].position.z, 2.0f, 1e-3f);
    EXPECT_NEAR(world->Particles()[0].position.z, 2.0f, 1e-3f);
    EXPECT_NEAR(local->WorldBounds().center.x, 10.0f, 1e-3f);
    EXPECT_NEAR(world->WorldBounds().center.x, 0.0f, 1e-3f);

    ParticleSystem* falling = MakeSystem();
    falling->SetShape(ParticleSystem::ShapeType::Point);
    falling->SetStartSpeed(0, 0);
    falling->SetGravityModifier(1);
    falling->Emit(1);
    // The fine step keeps the integration error small. With Euler steps it is about 9.81 * dt / 2
    // after one second: 0.005 at this step, but 0.25 at the default 0.05, far beyond the
    // tolerance.
    Advance(falling, 1.0f, 0.001f);
    EXPECT_NEAR(falling->Particles()[0].position.y, -0.5f * 9.81f, 0.02f);
}

TEST_F(RenderFixture, ParticlesAreRepeatableAndSimulatedByTheHeadlessRenderer) {
    ParticleSystem* a = MakeSystem();
    ParticleSystem* b = MakeSystem();
    for (ParticleSystem* ps : {a, b}) {
        ps->SetShape(ParticleSystem::ShapeType::Sphere, 1);
        ps->SetStartSpeed(1, 3);
        // Both systems get the same seed and then the same calls in the same order, so the
        // positions are compared for exact equality.
        ps->SetRandomSeed(99);
        ps->Emit(20);
        Advance(ps, 0.5f);
    }
    ASSERT_EQ(a->ParticleCount(), b->ParticleCount());
    for (size_t i = 0; i < a->ParticleCount(); ++i)
        EXPECT_EQ(a->Particles()[i].position, b->Particles()[i].position);

    // Through the engine's frames: the render system advances every playing system.
    ParticleSystem* c = MakeSystem();
    c->SetRateOverTime(60);
    c->Play();
    Frames(30);  // half a second at the fixed 60 fps
    EXPECT_NEAR(static_cast<double>(c->ParticleCount()), 30.0, 1.0);
    MakeCamera({0, 0, -10});
    Frames(1);
    EXPECT_TRUE(c->IsVisible());
    // The statistic may be larger, since the two systems from the first half still hold their
    // particles.
    EXPECT_GE(render->LastStats().particles, c->ParticleCount());
}

TEST_F(RenderFixture, FinishedEffectsMarkedSoAreDestroyedAndOthersStay) {
    struct Case {
        const char* name;
        bool destroyWhenFinished, looping, stopEarly;
        bool expectGone;
    };
    const Case cases[] = {
        {"one-shot burst", true, false, false, true},
        {"one-shot stopped early", true, true, true, true},
        {"looping effect", true, true, false, false},
        {"one-shot without the option", false, false, false, false},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = MakeSystem();
        ps->SetStartLifetime(0.3f, 0.3f);
        ps->SetDuration(0.2f);
        ps->SetLooping(c.looping);
        ParticleSystem::Burst b;
        b.count = 5;
        ps->SetBursts({b});
        ps->SetDestroyWhenFinished(c.destroyWhenFinished);
        ps->Play();
        // The effect may destroy its object during the frames below, which leaves ps dangling. The
        // Ref turns false in that case and can be asked at any time.
        Ref<SceneObject> go(ps->GetSceneObject());
        // Six frames are 0.1 seconds, less than the lifetime of 0.3. The 60 frames further down
        // are a full second, more than the cycle of 0.2 and the lifetime together.
        Frames(6);
        ASSERT_TRUE(go) << c.name << ": alive while its particles fly";
        if (c.stopEarly) ps->Stop();
        Frames(60);
        EXPECT_EQ(!go, c.expectGone) << c.name;
        if (go) Object::DestroyImmediate(go.Get());
    }
}
