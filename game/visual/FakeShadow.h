// Fake shadows: a blob under a character or prop that follows it at a height offset and shrinks as
// it rises. One configuration serves every shadow.
//
// Index
//   FakeShadowConfig   _yOffset, _scaleByDistance (scale over height)
//   RotationMode       flags of the local Euler components a shadow keeps (None: flat in the world)
//   FakeShadow         sits on the shadow's own object, below the object it follows
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "game/core/config/ObjectConfig.h"

namespace game {

class FakeShadowConfig : public ObjectConfig<FakeShadowConfig> {
  public:
    SS_CLASS(FakeShadowConfig, ObjectConfig<FakeShadowConfig>)
    SS_FIELDS(_yOffset, _scaleByDistance)

    float YOffset() const { return _yOffset; }
    // The scale factor at a height above the ground; 1 without keys.
    float ScaleAt(float height) const;

    float _yOffset = 0.1f;
    engine::AnimationCurve _scaleByDistance;
};

enum class RotationMode : int { None = 0, X = 2, Y = 4, Z = 8, All = 14 };

class FakeShadow : public engine::Behaviour {
  public:
    SS_CLASS(FakeShadow, engine::Behaviour)
    SS_FIELDS(RotationAxis, _initialScale, _groundLayers)

    RotationMode RotationAxis = RotationMode::None;
    engine::Vector3 _initialScale{1};
    // Layers of the floor the shadow is laid on (a ray straight down from the followed object).
    // 0: at the followed object's own height plus the offset.
    int _groundLayers = 0;

    // Places, turns and scales the shadow for the followed object where it is now.
    void Follow();
    // The shared configuration, fetched once for all shadows (null when there is none: the shadows
    // then keep the default offset and their own size).
    static const FakeShadowConfig* Config();
    // Drops the shared configuration (tests load another).
    static void ForgetConfig();

  protected:
    void WhenCreated() override;
    void EachLateFrame() override;

  private:
    engine::Transform* _transform = nullptr;
    // What the last placement was made from.
    struct Placed {
        bool valid = false;
        uint64_t parent = 0, own = 0, floor = 0;  // change versions and the floor layers' stamp
        const FakeShadowConfig* cfg = nullptr;
        RotationMode axis = RotationMode::None;
        engine::Vector3 scale{1};
        int layers = 0;
    } _placed;
};

}  // namespace game

SS_ENUM_NAMES(game::RotationMode, None, X, Y, Z, All)

// The flags are not numbered 0, 1, 2...: their names carry their own values.
namespace engine {
template <>
inline const EnumInfo& EnumInfoOf<game::RotationMode>() {
    static const EnumInfo info{"RotationMode", {{0, "None"}, {2, "X"}, {4, "Y"}, {8, "Z"}, {14, "All"}}};
    return info;
}
}  // namespace engine
