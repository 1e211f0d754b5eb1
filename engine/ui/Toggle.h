// Toggle: an on/off switch. A click flips it (unless its group keeps one toggle on); the _graphic
// (a check mark or a knob) shows while it is on. ToggleGroup: at most one of its toggles is on.
#pragma once

#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/ui/Selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    SS_CLASS(Toggle, Selectable)
    SS_FIELDS(_isOn, _graphic, _group, _onValueChanged)
    SS_METHODS(SetIsOn)

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    Graphic* GetGraphic() const { return _graphic.Get(); }
    void SetGraphic(Graphic* g) {
        _graphic.Reset(g);
        UpdateGraphic();
    }
    ToggleGroup* Group() const { return _group.Get(); }
    void SetGroup(ToggleGroup* g);
    CallbackList<bool>& OnValueChanged() { return _onValueChanged; }

    void WhenEnabled() override;
    void WhenDisabled() override;
    void OnPointerClick(const PointerEventData&) override;

  private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void UpdateGraphic();
    bool _isOn = false;
    Ref<Graphic> _graphic;
    Ref<ToggleGroup> _group;
    CallbackList<bool> _onValueChanged;
};

class ToggleGroup : public Behaviour {
  public:
    SS_CLASS(ToggleGroup, Behaviour)
    SS_FIELDS(_allowSwitchOff)

    bool AllowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool v) { _allowSwitchOff = v; }
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void NotifyToggleOn(Toggle* t, bool notify = true);
    bool AnyTogglesOn() const;
    void SetAllTogglesOff();
    const std::vector<Ref<Toggle>>& Toggles() const { return _toggles; }

  private:
    bool _allowSwitchOff = false;
    std::vector<Ref<Toggle>> _toggles;
};

}  // namespace engine
