// DigitalCounter: counts the shown number towards a new value by _step per frame, in a fixed digit
// format ("000000" pads to six digits; _trimZeros drops the leading zeros).
#pragma once

#include <string>

#include "engine/ui/Text.h"
#include "game/ui/CounterViewBase.h"

namespace game {

class DigitalCounter : public CounterViewBase {
  public:
    SS_CLASS(DigitalCounter, CounterViewBase)
    SS_FIELDS(_target, _format, _step, _trimZeros, _currentValue, _targetValue)

    void SetTarget(engine::Text* t) { _target.Reset(t); }
    void SetFormat(std::string f) { _format = std::move(f); }
    void SetStep(int s) { _step = s; }
    void SetTrimZeros(bool t) { _trimZeros = t; }
    int CurrentValue() const { return _currentValue; }
    int TargetValue() const { return _targetValue; }

    void UpdateValue(int value) override;
    void UpdateValueInstantly(int value) override;
    // The text shown for a value.
    std::string Format(int value) const;
    // A number in a digit format: each '0' is a digit shown even when it is a leading zero, '#' a digit
    // shown only when significant; other characters are kept as they are.
    static std::string FormatNumber(int value, const std::string& format);

    void WhenCreated() override;

  private:
    engine::Routine Step();
    void Show(int value);

    engine::Ref<engine::Text> _target;
    std::string _format = "000000";
    int _step = 1;
    bool _trimZeros = false;
    int _currentValue = 0;
    int _targetValue = 0;
};

}  // namespace game
