/*
 * Predicts a throw as a list of points, either by stepping a formula with linecasts or by running
 * the real physics on a temporary copy. Both fill the same preallocated result, whose length comes
 * from the configuration. The physics variant disturbs the live scene, so it saves the registered
 * bodies, steps, restores them and then ends the simulation, in that order.
 */
#include "game/toolkit/trajectory/TrajectoryCalculationBase.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/toolkit/trajectory/PhysicCalculatedBody.h"

namespace game {

using engine::Physics;
using engine::Vector3;

TrajectoryCalculationBase::TrajectoryCalculationBase()
    : TrajectoryCalculationBase(TrajectoryConfig::Instance()) {}

TrajectoryCalculationBase::TrajectoryCalculationBase(TrajectoryConfig* config) : _config(config) {
    // A missing configuration or a negative count gives no points, and both calculations then
    // return early.
    const int n = config ? std::max(config->SimulationFramesCount(), 0) : 0;
    _result.Points.assign(static_cast<size_t>(n), Vector3(0));
}

// --- MathCalculation ---------------------------------------------------------------------------
void MathCalculation::UpdateTrajectory(engine::SceneObject*, Vector3 origin, Vector3 speed, Vector3) {
    TrajectoryConfig* cfg = _config.Get();
    auto& pts = _result.Points;
    if (!cfg || pts.empty()) return;
    const float dt = cfg->TrajectorySimulationToleraste();
    const Vector3 g = Physics::Gravity();
    Vector3 p = origin, v = speed;
    pts[0] = origin;
    _result.FirstCollisionPoint.reset();
    _result.SecondCollisionPointIndex.reset();
    for (size_t i = 1; i < pts.size(); ++i) {
        // Gravity is added before the move: with gravity y -10, a step of 0.1 and speed y 5, the
        // velocity becomes 4 and the step covers 0.4.
        v += g * dt;
        engine::RaycastHit hit;
        if (Physics::Linecast(p, p + v * dt, hit, Physics::AllLayers) && hit.collider &&
            !hit.collider->IsTrigger()) {
            // The bounce loses no speed: (3, -4, 0) against normal (0, 1, 0) becomes (3, 4, 0).
            v = glm::reflect(v, hit.normal);
            if (_result.FirstCollisionPoint) {
                // Marks where fresh points end: an index of 12 means points 0 to 11 belong to this
                // prediction.
                _result.SecondCollisionPointIndex = static_cast<int>(i);
                break;  // this point and the rest stay as they were
            }
            p = hit.point;
            _result.FirstCollisionPoint = hit.point;
        }
        // Stored before the advance, so without a hit the linecast of step i covers the stretch
        // from point i to point i + 1.
        pts[i] = p;
        p += v * dt;
    }
}

// --- PhysicCalculation -------------------------------------------------------------------------
void PhysicCalculation::UpdateTrajectory(engine::SceneObject* prefab, Vector3 origin, Vector3 speed,
                                         Vector3 angularVelocity) {
    TrajectoryConfig* cfg = _config.Get();
    auto& pts = _result.Points;
    if (!cfg || pts.empty()) return;
    if (!prefab) {
        SS_LOG_ERROR("PhysicCalculation: no template of the thrown body; no prediction");
        return;
    }
    const bool wasAuto = Physics::AutoSimulation();
    // Time must advance through the manual steps below alone. The early returns come before this,
    // so they leave the physics settings untouched.
    Physics::SetAutoSimulation(false);

    auto& saved = PhysicCalculatedBody::savedBodies();
    std::vector<engine::Ref<PhysicCalculatedBody>> snapshot;
    for (auto& [body, data] : saved) {
        PhysicCalculatedBody* b = body.Get();
        engine::Rigidbody* rb = b ? b->Body() : nullptr;
        if (!rb) continue;
        data = {rb->Position(), rb->Rotation(), rb->Velocity(), rb->AngularVelocity()};
        // A separate list, because callbacks during the steps may add or remove registry entries.
        snapshot.emplace_back(b);
    }

    engine::SceneObject* copy = engine::Instantiate(prefab, origin, engine::Quat::Identity());
    if (copy && !copy->ActiveSelf()) copy->SetActive(true);  // the copy must take part in the steps
    // The copy flies as the real throw would: with its launch speed and spin.
    engine::Ref<engine::Rigidbody> copyBody = copy ? copy->GetComponent<engine::Rigidbody>() : nullptr;
    if (copyBody) {
        copyBody->SetVelocity(speed);
        copyBody->SetAngularVelocity(angularVelocity);
    }

    // Gathered after the copy exists, so a registered body on the copy is included though it has
    // no snapshot. BeginSimulation can disable components and so change the registry, hence the
    // second list.
    std::vector<engine::Ref<PhysicCalculatedBody>> simulated;
    for (auto& entry : saved)
        if (PhysicCalculatedBody* b = entry.first.Get()) simulated.emplace_back(b);
    for (auto& b : simulated)
        if (b) b->BeginSimulation();

    const float dt = cfg->TrajectorySimulationToleraste();
    for (Vector3& point : pts) {
        // Steps before storing, so the first point is already one step past the origin; 50 points
        // at 0.02 cover one second.
        Physics::Simulate(dt);
        point = copyBody ? copyBody->Position() : (copy ? copy->GetTransform()->Position() : origin);
    }
    _result.SecondCollisionPointIndex.reset();

    for (auto& ref : snapshot) {
        PhysicCalculatedBody* b = ref.Get();
        engine::Rigidbody* rb = b ? b->Body() : nullptr;
        if (!rb) continue;
        // Found again by body, since positions in the registry may have shifted during the steps.
        for (auto& [body, data] : saved)
            if (body.Get() == b) {
                rb->SetPosition(data.position);
                rb->SetRotation(data.rotation);
                rb->SetVelocity(data.velocity);
                rb->SetAngularVelocity(data.angularVelocity);
                break;
            }
    }
    // Removed at once, before the simulation ends and automatic stepping can resume, so the copy
    // never takes part in the real scene.
    if (copy) engine::Object::DestroyImmediate(copy);

    // Comes after the restoration, so OnEndSimulate listeners see the bodies back in place.
    for (auto& b : simulated)
        if (b) b->EndSimulation();
    // Puts back the earlier setting, which may have been off.
    Physics::SetAutoSimulation(wasAuto);
}

}  // namespace game
