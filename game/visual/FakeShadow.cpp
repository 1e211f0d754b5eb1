/*
 * Places the shadow under its parent in the late frame: Follow finds the floor height, sets
 * position, rotation and scale, then records the inputs it used. While those inputs stay equal,
 * later calls return before the ray and the transform writes. All shadows share one configuration,
 * fetched on first need and again after it is unloaded or forgotten.
 */
#include "game/visual/FakeShadow.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"

namespace game {

using engine::Vector3;

float FakeShadowConfig::ScaleAt(float height) const {
    return _scaleByDistance.Length() == 0 ? 1.0f : _scaleByDistance.Evaluate(height);
}

namespace {
// Held by reference: an asset unloaded with its resources (a new run) is fetched again.
engine::Ref<FakeShadowConfig> sharedConfig;
// Remembers a failed fetch, so the warning is logged once instead of every frame; ForgetConfig
// allows another try.
bool configMissing = false;
}  // namespace

const FakeShadowConfig* FakeShadow::Config() {
    if (!sharedConfig && !configMissing) {
        try {
            sharedConfig = FakeShadowConfig::Instance();
        } catch (const ConfigError& e) {
            SS_LOG_WARN("FakeShadow: {}; the shadows use the default offset and scale", e.what());
        }
        configMissing = !sharedConfig;
    }
    return sharedConfig.Get();
}

void FakeShadow::ForgetConfig() {
    sharedConfig.Reset();
    configMissing = false;
}

void FakeShadow::WhenCreated() {
    _transform = GetTransform();
    // Taken before Follow first writes the scale. Each placement multiplies this value, so the
    // factors never pile up.
    _initialScale = _transform->LocalScale();
    Config();
}

void FakeShadow::EachLateFrame() {
    Follow();
}

void FakeShadow::Follow() {
    engine::Transform* parent = _transform ? _transform->Parent() : nullptr;
    if (!parent) return;
    const FakeShadowConfig* cfg = Config();
    // Nothing the placement is made from has changed (the followed object, the shadow itself, the
    // floor's colliders, the settings): it would come out the same, ray included.
    const uint64_t floorStamp = _groundLayers != 0 ? engine::Physics::ChangeStamp(_groundLayers) : 0;
    if (_placed.valid && _placed.parent == parent->ChangeVersion() &&
        _placed.own == _transform->ChangeVersion() && _placed.floor == floorStamp && _placed.cfg == cfg &&
        _placed.axis == RotationAxis && _placed.scale == _initialScale && _placed.layers == _groundLayers)
        return;
    const float yOffset = cfg ? cfg->YOffset() : 0.1f;
    const Vector3 p = parent->Position();
    float floor = 0;
    // Without floor layers the height is measured from the world level yOffset: at y 2 with offset
    // 0.1 it is 1.9, and the shadow sits at 2.1.
    float height = std::fabs(p.y - yOffset);
    if (_groundLayers != 0) {
        // Straight down from the followed object: the shadow lies on what is below it.
        engine::RaycastHit hit;
        // The ray starts 0.05 above the object's origin, so an origin level with the floor still
        // finds it.
        if (engine::Physics::Raycast(p + Vector3(0, 0.05f, 0), Vector3(0, -1, 0), hit, 100.0f, _groundLayers,
                                     engine::QueryTriggerInteraction::Ignore)) {
            // With the object at y 3, a floor at 1 and offset 0.1, the shadow lies at 1.1 and is
            // scaled for height 2.
            floor = hit.point.y;
            height = std::fabs(p.y - floor);
        } else {
            // Nothing below within reach: the object's own height serves as the floor.
            floor = p.y;
            height = 0;
        }
        _transform->SetPosition({p.x, floor + yOffset, p.z});
    } else {
        _transform->SetPosition({p.x, p.y + yOffset, p.z});
    }
    if (RotationAxis == RotationMode::None) {
        // Set in world space, so the parent's turning does not tilt the shadow.
        _transform->SetRotation(engine::Quat::Identity());
    } else {
        // Y (4), for example, keeps the local y angle and zeroes x and z.
        const int flags = static_cast<int>(RotationAxis);
        Vector3 e = _transform->LocalEulerAngles();
        if (!(flags & static_cast<int>(RotationMode::X))) e.x = 0;
        if (!(flags & static_cast<int>(RotationMode::Y))) e.y = 0;
        if (!(flags & static_cast<int>(RotationMode::Z))) e.z = 0;
        _transform->SetLocalEulerAngles(e);
    }
    _transform->SetLocalScale(_initialScale * (cfg ? cfg->ScaleAt(height) : 1.0f));
    // The versions are read after the writes above; read earlier, the shadow's own move would look
    // like a change on the next frame.
    _placed = {true,
               parent->ChangeVersion(),
               _transform->ChangeVersion(),
               floorStamp,
               cfg,
               RotationAxis,
               _initialScale,
               _groundLayers};
}

}  // namespace game
