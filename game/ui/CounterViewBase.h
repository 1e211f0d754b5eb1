// CounterViewBase: an interface piece that shows an integer (a currency count, say). The deriving
// views show it at once, count towards it step by step, or float it up as a short-lived text.
#pragma once

#include <string>

#include "engine/core/SceneObject.h"

namespace game {

class CounterViewBase : public engine::Behaviour {
  public:
    SS_CLASS(CounterViewBase, engine::Behaviour)
    SS_FIELDS(Prefix, Postfix)
    SS_METHODS(UpdateValue, UpdateValueInstantly)

    std::string Prefix;
    std::string Postfix;

    virtual void UpdateValue(int value) = 0;
    virtual void UpdateValueInstantly(int value) = 0;
    std::string PrepareValue(int value) const { return Prefix + std::to_string(value) + Postfix; }
};

}  // namespace game
