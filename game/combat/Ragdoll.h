// Ragdoll: switches an entity's body parts between kinematic, animation-driven bodies and
// simulated bodies with gravity, shares the total mass evenly among them and pushes the part
// nearest to a hit.
#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/EntityPhysics.h"

namespace game {

class Ragdoll : public engine::Behaviour {
  public:
    // Editor-bound reactions to switching on and off.
    struct Events : public engine::Reflectable {
        SS_CLASS(Events, engine::Reflectable)
        SS_FIELDS(OnEnable, OnDisable)
        engine::CallbackList<> OnEnable;
        engine::CallbackList<> OnDisable;
    };

    SS_CLASS(Ragdoll, engine::Behaviour)
    SS_FIELDS(_mass, _physics, _centerBody, _enableOnAwake, _events, _isActive)

    engine::Rigidbody* CenterBody() const { return _centerBody.Get(); }
    game::EntityPhysics* EntityPhysics() const { return _physics.Get(); }
    bool IsActive() const { return _isActive; }
    // Switches the ragdoll; also when the value does not change (the settings are reapplied).
    void SetIsActive(bool active);
    void Switch() { SetIsActive(!_isActive); }
    void ActivateRagdoll(bool activateColliders) {
        (void)activateColliders;
        SetIsActive(true);
    }
    void DisableRagdoll(bool disableColliders) {
        (void)disableColliders;
        SetIsActive(false);
    }

    // The total mass divided by the number of Bodies (the whole mass when there are none).
    float CalculateMass() const;
    // Stores the total and gives every entry of Bodies the new per-part mass.
    void SetMass(float mass);
    // Applies `direction` as an impulse to the body part nearest to `pos` (the centre body when
    // the entity lists no parts).
    void AddForceInPoint(engine::Vector3 pos, engine::Vector3 direction);

    float TotalMass() const { return _mass; }
    // Wiring for tools and code-built bodies (scenes set these in the editor).
    void SetEntityPhysics(game::EntityPhysics* p) { _physics = p; }
    void SetCenterBody(engine::Rigidbody* rb) { _centerBody = rb; }
    void SetEnableOnAwake(bool on) { _enableOnAwake = on; }
    Events& GetEvents() { return _events; }

    void WhenCreated() override;

  private:
    float _mass = 20.0f;
    engine::Ref<game::EntityPhysics> _physics;
    engine::Ref<engine::Rigidbody> _centerBody;
    bool _enableOnAwake = false;
    Events _events;
    bool _isActive = false;
};

}  // namespace game
