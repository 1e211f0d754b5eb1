// A body made of separately damageable parts: it dies when its head or torso is lost, or when
// enough small limbs are. Wired to editor reactions (a damageable's OnDead, animation events).
#pragma once

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/Damageable.h"

namespace game {

class LimbVisual final : public engine::Behaviour {
  public:
    SS_CLASS(LimbVisual, engine::Behaviour)
    SS_FIELDS()
    SS_METHODS(HideUsingScale, ShowUsingScale, Detach)
    void HideUsingScale();
    void ShowUsingScale();
    void Detach() { HideUsingScale(); }
};

class Limb : public engine::Behaviour {
  public:
    SS_CLASS(Limb, engine::Behaviour)
    SS_FIELDS(_limbVisual, _damageable)

    // Looks up the part's body and collider and listens for its damageable's death.
    void Init();
    bool IsDetached() const { return _isDetached; }
    Damageable::Team Team() const;
    void SetTeam(Damageable::Team team);
    Damageable* GetDamageable() const { return _damageable.Get(); }
    engine::Rigidbody* Body() const { return _rigidbody.Get(); }

    engine::Event<Limb*> Detached;

    void WhenDestroyed() override;

  private:
    void OnDeath();

    engine::Ref<LimbVisual> _limbVisual;
    engine::Ref<Damageable> _damageable;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<engine::Collider> _collider;
    engine::Ref<Damageable> _subscribedTo;
    bool _isDetached = false;
};

class Body : public engine::Behaviour {
  public:
    SS_CLASS(Body, engine::Behaviour)
    SS_FIELDS(detachedPartsToDeath, head, torso, smallLimbs)
    SS_METHOD_LIST(b.template Method<&Self::Init>("Init"); b.template Method<&Self::Death>("Death");)

    void Init();
    void Death();
    void SetTeam(Damageable::Team team);
    bool IsDead() const { return _isDead; }
    int DetachedParts() const { return _detachedParts; }

    engine::Event<> Dead;

    int detachedPartsToDeath = 3;
    engine::Ref<Limb> head;
    engine::Ref<Limb> torso;
    std::vector<engine::Ref<Limb>> smallLimbs;

    void WhenDestroyed() override;

  private:
    void OnLimbDetached(Limb* limb);
    std::vector<engine::Ref<Limb>> _subscribed;
    bool _isDead = false;
    int _detachedParts = 0;
};

class LimbDummyBehavior : public engine::Behaviour {
  public:
    SS_CLASS(LimbDummyBehavior, engine::Behaviour)
    SS_FIELDS(_dummyPrefab, _dummy)
    SS_METHODS(OnDetached)

    // Removes the stand-in dummy of the limb; nothing is created in its place.
    void OnDetached();
    void WhenCreated() override { _source = GetComponent<Limb>(); }

  private:
    engine::Ref<engine::SceneObject> _dummyPrefab;
    engine::Ref<engine::SceneObject> _dummy;
    engine::Ref<Limb> _source;
};

// Visual variants of a ragdoll (data for tools; nothing in the game reads them).
enum class RagdollVisualType { Visual1 = 0, Visual2 = 1 };

struct RagdollVisualContainer : public engine::Reflectable {
    SS_CLASS(RagdollVisualContainer, engine::Reflectable)
    SS_FIELDS(VisualType, VisualObject)
    RagdollVisualType VisualType = RagdollVisualType::Visual1;
    engine::Ref<engine::SceneObject> VisualObject;
};

struct RagdollVisual : public engine::Reflectable {
    SS_CLASS(RagdollVisual, engine::Reflectable)
    SS_FIELDS(needSetVisual, visualContainers)
    bool needSetVisual = true;
    std::vector<RagdollVisualContainer> visualContainers = MakeDefault();

  private:
    static std::vector<RagdollVisualContainer> MakeDefault() {
        std::vector<RagdollVisualContainer> v(2);
        v[1].VisualType = RagdollVisualType::Visual2;
        return v;
    }
};

class RagdollVisuals : public engine::Behaviour {
  public:
    SS_CLASS(RagdollVisuals, engine::Behaviour)
    SS_FIELDS()
};

}  // namespace game

SS_ENUM_NAMES(game::RagdollVisualType, Visual1, Visual2)
