// SpawnTemplateAction: creates a copy of a template at the action's position and rotation, optionally
// under the action's object and optionally only for TemporaryLifespan seconds.
#pragma once

#include "game/toolkit/actions/ActionBase.h"

namespace game {

class SpawnTemplateAction : public ActionBase {
  public:
    SS_CLASS(SpawnTemplateAction, ActionBase)
    SS_FIELDS(_template, _attachToSelf, IsTemporary, TemporaryLifespan)
    bool IsTemporary = false;
    float TemporaryLifespan = 1.0f;

    void SetTemplate(engine::SceneObject* t) { _template.Reset(t); }
    void SetAttachToSelf(bool v) { _attachToSelf = v; }
    engine::SceneObject* LastSpawned() const { return _last.Get(); }
    void Fire() override {
        engine::SceneObject* t = _template.Get();
        if (!t) return;
        engine::Transform* self = GetTransform();
        engine::SceneObject* copy = engine::Instantiate(t, self->Position(), self->Rotation());
        if (!copy) return;
        if (_attachToSelf) copy->GetTransform()->SetParent(self, true);
        if (IsTemporary) engine::Object::Destroy(copy, TemporaryLifespan);
        _last.Reset(copy);
    }

  private:
    engine::Ref<engine::SceneObject> _template;
    bool _attachToSelf = false;
    engine::Ref<engine::SceneObject> _last;
};

}  // namespace game
