// UiPingPong: moves an interface element back and forth along an offset in real time (the
// tutorial's finger), smoothly turning at both ends.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiRect.h"

namespace game {

class UiPingPong : public engine::Behaviour {
  public:
    SS_CLASS(UiPingPong, engine::Behaviour)
    SS_FIELDS(_offset, _period)

    engine::Vector2 _offset{300, 0};
    float _period = 1.5f;  // seconds for there and back

  protected:
    void WhenEnabled() override;
    void EachFrame() override;

  private:
    engine::Vector2 _start{0, 0};
    double _startTime = 0;
    bool _hasStart = false;
};

}  // namespace game
