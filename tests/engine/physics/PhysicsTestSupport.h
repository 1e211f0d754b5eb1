// Fixture of the physics tests: a fresh engine with the physics step plugged in, and helpers that
// build bodies from components the way scenes do.
#pragma once

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <memory>
#include <string>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"

namespace phystest {

// Collects the engine log's lines while alive.
class LogCapture {
  public:
    // The ring keeps the last 256 messages; older ones drop out and are no longer seen by Text or
    // Count.
    LogCapture() : _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
        // Level and message alone, with no time stamp, so the text is the same from run to run.
        _sink->set_pattern("%l %v");
        engine::Log::Get().sinks().push_back(_sink);
    }
    ~LogCapture() {
        auto& sinks = engine::Log::Get().sinks();
        // Removes this capture's own sink by pointer and leaves the logger's others in place. Left
        // behind, it would go on collecting after the capture is gone.
        std::erase(sinks, std::static_pointer_cast<spdlog::sinks::sink>(_sink));
    }
    std::string Text() const {
        std::string all;
        for (auto& l : _sink->last_formatted()) all += l + "\n";
        return all;
    }
    // Counts lines that contain the needle; a line holding it twice counts once.
    int Count(const std::string& needle) const {
        int n = 0;
        for (auto& l : _sink->last_formatted()) n += l.find(needle) != std::string::npos;
        return n;
    }

  private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
};

class PhysicsFixture : public ::testing::Test {
  protected:
    // A fixture that overrides this must call it before building objects, which need the
    // registered types and the scene made here.
    void SetUp() override {
        engine::RegisterCoreTypes();
        engine::EngineOptions o;
        o.seed = 3;
        engine::Engine::Instance().Initialize(o);
        engine::RegisterPhysicsTypes();
        // The physics module's systems at their places of the shipped frame (engine/app/Boot.cpp).
        engine::Engine& e = engine::Engine::Instance();
        e.Install(engine::PhysicsSystem::Instance(), engine::SubsystemPhase::Physics);
        // This pair brackets the part of the frame in which transforms hold drawn poses. A
        // subsystem at the Cameras phase reads those, while game code and code after the tick see
        // the physics pose.
        e.Install(engine::PhysicsSystem::DrawnPosesBegin(), engine::SubsystemPhase::Physics);
        e.Install(engine::PhysicsSystem::DrawnPosesEnd(), engine::SubsystemPhase::Render);
        // Matches the 0.02 used by Frames and Steps, so tests can count time in either.
        engine::Time::SetFixedDeltaTime(0.02f);
        engine::SceneLoader::CreateScene("PhysicsTest");
    }
    void TearDown() override { engine::Engine::Instance().Shutdown(); }
    // Runs whole engine ticks, so behaviours run too and physics advances only while auto
    // simulation is on.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick(0.02);
    }
    // Advances physics directly, without an engine tick.
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) engine::Physics::Simulate(0.02f);
    }

    // The box is 1 high and centred at -0.5, which puts its top face at y = 0: a unit box at rest
    // has its centre at 0.5.
    static engine::SceneObject* Ground(float halfSize = 20, int layer = 0) {
        auto* g = engine::SceneObject::Create("Ground");
        g->SetLayer(layer);
        g->GetTransform()->SetPosition({0, -0.5f, 0});
        g->AddComponent<engine::BoxCollider>()->SetSize({halfSize * 2, 1, halfSize * 2});
        return g;
    }
    static engine::Rigidbody* Box(engine::Vector3 p, engine::Vector3 size = {1, 1, 1}, float mass = 1) {
        auto* g = engine::SceneObject::Create("Box");
        g->GetTransform()->SetPosition(p);
        g->AddComponent<engine::BoxCollider>()->SetSize(size);
        auto* rb = g->AddComponent<engine::Rigidbody>();
        rb->SetMass(mass);
        return rb;
    }
    static engine::Rigidbody* Ball(engine::Vector3 p, float radius = 0.5f) {
        auto* g = engine::SceneObject::Create("Ball");
        g->GetTransform()->SetPosition(p);
        g->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        return g->AddComponent<engine::Rigidbody>();
    }
    // Has no Rigidbody, so it stays where it is put. The collider is returned because queries
    // report colliders.
    static engine::BoxCollider* StaticBox(const char* name, engine::Vector3 p, engine::Vector3 size,
                                          int layer = 0, bool trigger = false) {
        auto* g = engine::SceneObject::Create(name);
        g->SetLayer(layer);
        g->GetTransform()->SetPosition(p);
        auto* c = g->AddComponent<engine::BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return c;
    }
};

}  // namespace phystest
