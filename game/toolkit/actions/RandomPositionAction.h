// RandomPositionAction: moves the target (its own object unless set) to a random local position
// between _positionMin and _positionMax, each axis drawn on its own.
#pragma once

#include "engine/core/Time.h"
#include "game/toolkit/actions/ActionBase.h"

namespace game {

class RandomPositionAction : public ActionBase {
  public:
    SS_CLASS(RandomPositionAction, ActionBase)
    SS_FIELDS(_target, _positionMin, _positionMax)
    void SetRange(engine::Vector3 mn, engine::Vector3 mx) {
        _positionMin = mn;
        _positionMax = mx;
    }
    void AtFirstFrame() override {
        if (!_target) _target.Reset(GetSceneObject());
    }
    void Fire() override {
        engine::SceneObject* go = _target ? _target.Get() : GetSceneObject();
        if (!go) return;
        engine::Vector3 p;
        for (int i = 0; i < 3; ++i) p[i] = engine::Random::Range(_positionMin[i], _positionMax[i]);
        go->GetTransform()->SetLocalPosition(p);
    }

  private:
    engine::Ref<engine::SceneObject> _target;
    engine::Vector3 _positionMin{0, 0, 0};
    engine::Vector3 _positionMax{1, 1, 1};
};

}  // namespace game
