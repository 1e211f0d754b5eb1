/*
 * Ties the single PhysicsWorld to the engine's frame. A fixed step loads the layer settings if
 * needed, then simulates. One PhysicsDrawnPoses object blends poses into the transforms at camera
 * update, and its twin restores the physics poses at frame end. Type registration also feeds body
 * state into the state hash.
 */
#include "engine/physics/PhysicsModule.h"

#include "engine/core/StateHash.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

PhysicsSystem& PhysicsSystem::Instance() {
    static PhysicsSystem s;
    return s;
}

PhysicsDrawnPoses& PhysicsSystem::DrawnPosesBegin() {
    static PhysicsDrawnPoses s(true);
    return s;
}
PhysicsDrawnPoses& PhysicsSystem::DrawnPosesEnd() {
    static PhysicsDrawnPoses s(false);
    return s;
}

void PhysicsSystem::OnFixedStep(float dt) {
    auto& w = internal::PhysicsWorld::Get();
    // The layer matrix must be in place before the first pairs are made.
    if (!w.layersLoaded) Physics::LoadLayerSettings();
    // With autoSimulation off the fixed step moves nothing, and BeginDrawnPoses blends nothing
    // either.
    if (w.autoSimulation) w.Simulate(dt);
}

void PhysicsSystem::OnShutdown() {
    internal::PhysicsWorld::Shutdown();
}

void PhysicsDrawnPoses::OnCameraUpdate() {
    // Exists is asked first because Get would create a world just to draw nothing.
    if (_begin && internal::PhysicsWorld::Exists()) internal::PhysicsWorld::Get().BeginDrawnPoses();
}

void PhysicsDrawnPoses::OnFrameEnd() {
    // Does nothing if no drawn poses are open, as when SyncPoses has already closed them.
    if (!_begin && internal::PhysicsWorld::Exists()) internal::PhysicsWorld::Get().EndDrawnPoses();
}

void RegisterPhysicsTypes() {
    // The static's initialiser runs once, so a repeated call cannot add a second hash contributor.
    static bool once = [] {
        RegisterType<Rigidbody>();
        RegisterType<BoxCollider>();
        RegisterType<SphereCollider>();
        RegisterType<CapsuleCollider>();
        RegisterType<MeshCollider>();
        RegisterType<PhysicMaterial>();
        RegisterType<CharacterJoint>();
        RegisterType<CharacterController>();
        RegisterType<PhysicsLayers>();
        // The simulated state of each body, so repeated runs can be compared bit for bit.
        StateHash::AddContributor([](const Component& c, StateHasher& h) {
            // Contributors receive components of other types too; those add nothing here.
            auto* rb = dynamic_cast<const Rigidbody*>(&c);
            if (!rb) return;
            Vector3 p = rb->Position(), v = rb->Velocity(), w = rb->AngularVelocity();
            Quaternion q = rb->Rotation();
            h.Add(&p, sizeof p);
            h.Add(&q, sizeof q);
            h.Add(&v, sizeof v);
            h.Add(&w, sizeof w);
            h.AddValue(rb->IsKinematic());
            h.AddValue(rb->IsSleeping());
        });
        return true;
    }();
    (void)once;
}

}  // namespace engine
