// Everything the suction gun can take in and fire back: the wait in the suction area, the flight
// into the muzzle while it shrinks, storage (disabled) in the magazine, and the launch.
//
// Index
//   SuctionEntityBase   StartCapture / StopCapture, MoveTo (the flight), DoDisable,
//                       PrepareForPush, Push, CanSuckIn, SetupScaleCurve, AutoDestroy
//   SuctionProps        a loose prop listed by its segment's spawner
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/InRange.h"
#include "engine/core/Listed.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class DamageCollider;
class SuctionProps;
template <class T>
class IEntityHandler;

class SuctionEntityBase : public engine::Behaviour {
  public:
    SS_CLASS(SuctionEntityBase, engine::Behaviour)
    static void ReflectFields(engine::ClassBuilder<Self>& b);

    using CaptureCallback = engine::Event<SuctionEntityBase*>;

    // The flight into `targetPoint` (its position when the flight begins), 1 / speed seconds long.
    // It keeps low (bending below the straight line towards the view's lower edge) and is shrunk
    // so that it never looks bigger than FlightSizeOnScreen from the main camera.
    virtual engine::Routine MoveTo(engine::Transform* targetPoint, float speed);
    // The half size an item may show at most in flight, seen from the camera: half its width over
    // its distance (0.1 is a fifth of the view's height across).
    static constexpr float FlightSizeOnScreen = 0.1f;
    // The half size and the centre's offset from the pivot of this entity at scale 1, for the flight.
    virtual void FlightShape(float& halfSize, engine::Vector3& centreOffset) const;
    // Stored in the magazine.
    virtual void DoDisable() = 0;
    virtual void PrepareForPush();
    virtual void Push(engine::Transform* from, engine::Vector3 dir, float velocity) = 0;
    virtual bool CanSuckIn() const { return !InSuctionProcess; }

    // Starts the wait in the suction area; after it `captureCallback` (may be empty) hears this entity.
    void StartCapture(CaptureCallback captureCallback);
    void StopCapture();
    bool HasPendingCapture() const { return static_cast<bool>(_pendingCapture); }
    engine::AnimationCurve SetupScaleCurve() const;
    engine::Routine AutoDestroy();

    engine::Rigidbody* Body() const;
    DamageCollider* GetDamageCollider() const;
    float SuctionDelay() const { return _suctionDelay; }
    engine::Vector3 StartingScale() const { return _startingScale; }

    engine::Ref<engine::Rigidbody> _rigidbody;
    float _pointForChangeScale = 0.5f;
    engine::Ref<DamageCollider> _damageCollider;
    engine::InRange<float, 0, 60> _suctionDelay = 0.25f;

    bool IsShoted = false;
    bool InSuctionProcess = false;

  protected:
    void WhenDestroyed() override;
    engine::Routine Flight(engine::Transform* targetPoint, float speed);
    void CommonPrepareForPush();
    void OnHit(engine::Vector3 point);

    engine::Vector3 _startingScale{1};

  private:
    engine::Routine Capture(CaptureCallback captureCallback);
    engine::RoutineHandle _pendingCapture;
    bool _hitSubscribed = false;
};

class SuctionProps : public SuctionEntityBase {
  public:
    SS_CLASS(SuctionProps, SuctionEntityBase)
    SS_FIELDS()

    // Adopted or spawned by a spawner: records the starting scale and the handler that lists it.
    void Init(IEntityHandler<SuctionProps>* handler);
    void DoDisable() override;
    void PrepareForPush() override { CommonPrepareForPush(); }
    void Push(engine::Transform* from, engine::Vector3 dir, float velocity) override;

    IEntityHandler<SuctionProps>* EntityHandler() const { return _entityHandler.Get(); }

  protected:
    void WhenDisabled() override;
    void WhenDestroyed() override;

  private:
    void LeaveHandler();
    engine::Ref<IEntityHandler<SuctionProps>> _entityHandler;  // reads empty once the handler is gone
    engine::Listed<SuctionProps> _listed{this};                // found without walking the scene
};

}  // namespace game
