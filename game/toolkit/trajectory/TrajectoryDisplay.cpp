/*
 * Shows a predicted flight with a fixed set of marker objects. Enabling the component instantiates
 * them hidden, UpdateTrajectory runs one of two predictors and passes the result to LayOut, which
 * places, scales or hides them, and disabling destroys them. WhenCreated has to run first, since
 * it resolves the configuration and builds the predictors. The forwarding class at the end stands
 * in front of another trajectory and drops updates whose target has barely moved.
 */
#include "game/toolkit/trajectory/TrajectoryDisplay.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace game {

using engine::SceneObject;
using engine::Vector3;

TrajectoryDisplay::TrajectoryDisplay() = default;
TrajectoryDisplay::~TrajectoryDisplay() = default;

namespace {
// Markers are copies of the thrown body's template: they only show where it flies.
void MakeStill(SceneObject* g) {
    // Kinematic bodies are not pulled down by gravity, and disabled colliders keep a marker from
    // touching anything. Inactive children are included in both searches, because one switched on
    // later would otherwise still carry a live body or collider.
    std::vector<engine::Rigidbody*> bodies;
    g->GetComponentsInChildren(bodies, true);
    for (engine::Rigidbody* rb : bodies) rb->SetIsKinematic(true);
    std::vector<engine::Collider*> colliders;
    g->GetComponentsInChildren(colliders, true);
    for (engine::Collider* c : colliders) c->SetEnabled(false);
}

}  // namespace

void TrajectoryDisplay::WhenCreated() {
    // A configuration given through SetConfig beforehand wins over the asset. If the asset is
    // missing the error is logged and _config stays null, after which CreateMarkers and
    // UpdateTrajectory return early.
    if (!_config) {
        try {
            _config = TrajectoryConfig::Instance();
        } catch (const ConfigError& e) {
            SS_LOG_ERROR("TrajectoryDisplay '{}': {}", GetSceneObject()->Name(), e.what());
        }
    }
    if (SceneObject* t = _target.Get()) t->SetActive(false);
    // Built after the configuration is resolved, because they receive it in their constructor. A
    // later SetConfig changes what the display reads but is not passed on to them.
    _math = std::make_unique<MathCalculation>(_config.Get());
    _physic = std::make_unique<PhysicCalculation>(_config.Get());
}

void TrajectoryDisplay::WhenEnabled() {
    CreateMarkers();
}
void TrajectoryDisplay::WhenDisabled() {
    DestroyMarkers();
}

void TrajectoryDisplay::CreateMarkers() {
    TrajectoryConfig* cfg = _config.Get();
    // The second test keeps a repeated call from adding another set of markers on top of the
    // existing ones.
    if (!cfg || !_instances.empty()) return;
    if (SceneObject* prefab = _bulletPrefab.Get()) {
        for (int i = 0; i < cfg->ObjectsCount(); ++i) {
            SceneObject* m = engine::Instantiate(prefab, GetTransform());
            MakeStill(m);
            // Stays hidden until LayOut has a position for it.
            m->SetActive(false);
            _instances.emplace_back(m);
        }
    }
    if (SceneObject* impact = cfg->RigballCollisionPrefab()) {
        SceneObject* m = engine::Instantiate(impact, GetTransform());
        MakeStill(m);
        m->SetActive(false);
        _rigballTargetInstance = m;
    }
}

void TrajectoryDisplay::DestroyMarkers() {
    for (auto& m : _instances)
        if (m) engine::Object::Destroy(m.Get());
    // Emptying the list is what lets CreateMarkers build a new set at the next enabling, as it
    // returns early while entries remain.
    _instances.clear();
    if (_rigballTargetInstance) engine::Object::Destroy(_rigballTargetInstance.Get());
    _rigballTargetInstance = nullptr;
}

const TrajectoryCalculationBase* TrajectoryDisplay::Predictor(bool physical) const {
    // The cast gives both branches one pointer type; the two predictor classes share only their
    // base. Null until WhenCreated has run.
    return physical ? static_cast<const TrajectoryCalculationBase*>(_physic.get()) : _math.get();
}

void TrajectoryDisplay::EnableTrajectory() {
    if (SceneObject* t = _target.Get()) t->SetActive(true);
}

void TrajectoryDisplay::DisableTrajectory() {
    // Markers are hidden but kept, so the next preview reuses them without instantiating anything.
    for (auto& m : _instances)
        if (m) m->SetActive(false);
    if (_rigballTargetInstance) _rigballTargetInstance->SetActive(false);
    if (SceneObject* t = _target.Get()) t->SetActive(false);
}

void TrajectoryDisplay::UpdateTrajectory(Vector3) {
    // Both predictors are created together, so testing _math covers _physic as well.
    if (!_math || !_config) return;
    _origin = GetTransform()->Position();
    TrajectoryCalculationBase& p = UsePhysicMode ? static_cast<TrajectoryCalculationBase&>(*_physic) : *_math;
    LayOut(p.ShowTrajectory(_bulletPrefab.Get(), _origin, _velocity, _angularVelocity));
}

void TrajectoryDisplay::LayOut(const TrajectoryCalculationBase::Result& r) {
    TrajectoryConfig* cfg = _config.Get();
    // Every step gets a marker when the setting is missing or below one.
    const int every = std::max(1, cfg->EmitBallEachSimulationStep());
    const size_t markers = _instances.size();
    size_t used = 0;
    for (size_t i = 0; i < r.Points.size(); ++i) {
        // The path ends at the second bounce. That point and the later ones belong to an older
        // prediction, and markers left there would show it; they are hidden below instead.
        if (r.SecondCollisionPointIndex && static_cast<int>(i) >= *r.SecondCollisionPointIndex) break;
        // Takes every n-th point while markers last. With a step of 5, ten markers and a second
        // bounce at index 23, points 0, 5, 10, 15 and 20 use markers 0 to 4, and markers 5 to 9
        // are hidden by the loop below.
        if (i % static_cast<size_t>(every) != 0 || used >= markers) continue;
        if (SceneObject* m = _instances[used].Get()) {
            m->SetActive(true);
            m->GetTransform()->SetPosition(r.Points[i]);
            // The curve is read at the point index divided by the number of markers, not by the
            // path length. With ten markers, point 5 reads it at 0.5, where the default line from
            // 1 to 0.5 gives 0.75.
            const float s =
                cfg->SizeByDistance().Evaluate(static_cast<float>(i) / static_cast<float>(markers));
            m->GetTransform()->SetLocalScale(Vector3(s));
        }
        // A destroyed marker still uses up its slot, leaving a gap in the row instead of shifting
        // the others.
        ++used;
    }
    for (size_t k = used; k < markers; ++k)
        if (SceneObject* m = _instances[k].Get()) m->SetActive(false);
    if (SceneObject* impact = _rigballTargetInstance.Get()) {
        // A flight that hits nothing has no first collision point, so the impact marker is hidden.
        impact->SetActive(r.FirstCollisionPoint.has_value());
        if (r.FirstCollisionPoint) impact->GetTransform()->SetPosition(*r.FirstCollisionPoint);
    }
}

void TrajectoryDisplay::UpdateTrajectoryBalls(Vector3 origin, Vector3 direction) {
    TrajectoryConfig* cfg = _config.Get();
    if (!cfg) return;
    const Vector3 g = engine::Physics::Gravity();
    for (size_t i = 0; i < _instances.size(); ++i) {
        // Marker i stands where the body would be after i steps: with a step of 0.02, marker 3 is
        // at 0.06 seconds. The length of `direction` acts as the launch speed. Collisions are
        // ignored, and neither visibility nor scale changes.
        const float t = static_cast<float>(i) * cfg->TrajectorySimulationToleraste();
        if (SceneObject* m = _instances[i].Get())
            m->GetTransform()->SetPosition(origin + t * direction + 0.5f * g * t * t);
    }
}

// --- TrajectoryCallOptimazed -------------------------------------------------------------------
void TrajectoryCallOptimazed::WhenCreated() {
    if (_config) return;
    try {
        _config = TrajectoryConfig::Instance();
    } catch (const ConfigError& e) {
        SS_LOG_ERROR("TrajectoryCallOptimazed '{}': {}", GetSceneObject()->Name(), e.what());
    }
}

void TrajectoryCallOptimazed::EnableTrajectory() {
    // After enabling, the first update is therefore measured from the world origin.
    _xLastPos = _xyLastPos = Vector3(0);
    if (TrajectoryBase* t = _attachedTrajectory.Get()) t->EnableTrajectory();
}

void TrajectoryCallOptimazed::DisableTrajectory() {
    if (TrajectoryBase* t = _attachedTrajectory.Get()) t->DisableTrajectory();
}

void TrajectoryCallOptimazed::UpdateTrajectory(Vector3 targetPos) {
    const float tolerance = _config ? _config->StartCalculateToleraste() : 0.1f;
    // The distance is taken from the last forwarded position, not the last received one, so slow
    // drift adds up. With a tolerance of 0.1 and moves of 0.04 in one direction, the third call,
    // at 0.12, gets through.
    if (glm::length(targetPos - _xLastPos) <= tolerance) return;
    _xLastPos = _xyLastPos = targetPos;
    if (TrajectoryBase* t = _attachedTrajectory.Get()) t->UpdateTrajectory(targetPos);
}

}  // namespace game
