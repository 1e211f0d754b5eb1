// PhysicalCondition: a test on the other collider of a contact. ColliderTagCondition checks its tag;
// NotFirstTimeCondition lets its inner condition through from its second success on.
#pragma once

#include <string>

#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"

namespace game {

class PhysicalCondition : public engine::Reflectable {
  public:
    SS_CLASS(PhysicalCondition, engine::Reflectable)
    SS_FIELDS()
    virtual bool IsMet(engine::Collider* other) = 0;
};

class ColliderTagCondition : public PhysicalCondition {
  public:
    SS_CLASS(ColliderTagCondition, PhysicalCondition)
    SS_FIELDS(_targetTag)
    explicit ColliderTagCondition(std::string tag = {}) : _targetTag(std::move(tag)) {}
    bool IsMet(engine::Collider* other) override {
        return other && other->GetSceneObject() && other->GetSceneObject()->CompareTag(_targetTag);
    }

  private:
    std::string _targetTag;
};

// The first time the inner condition holds is taken as a rehearsal: reported as not met (the name's
// promise); every later success is met. Without an inner condition every contact counts.
class NotFirstTimeCondition : public PhysicalCondition {
  public:
    SS_CLASS(NotFirstTimeCondition, PhysicalCondition)
    SS_FIELDS(_condition, _isFirstTime)
    engine::Poly<PhysicalCondition>& Inner() { return _condition; }
    bool IsFirstTime() const { return _isFirstTime; }
    bool IsMet(engine::Collider* other) override {
        bool met = _condition ? _condition->IsMet(other) : true;
        if (!met) return false;
        if (_isFirstTime) {
            _isFirstTime = false;
            return false;
        }
        return true;
    }

  private:
    engine::Poly<PhysicalCondition> _condition;
    bool _isFirstTime = true;
};

}  // namespace game
