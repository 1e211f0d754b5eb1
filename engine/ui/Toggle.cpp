/*
 * Switches a two-state control and keeps the members of a group exclusive. Toggles register with
 * their group while enabled. A change passes through Set, which asks the group whether switching
 * off is allowed, stores the state, lets the group turn the others off and then calls the
 * listeners.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

void Toggle::WhenEnabled() {
    Selectable::WhenEnabled();
    if (ToggleGroup* g = _group.Get()) g->Register(this);
    UpdateGraphic();
}

void Toggle::WhenDisabled() {
    if (ToggleGroup* g = _group.Get()) g->Unregister(this);
    Selectable::WhenDisabled();
}

void Toggle::SetGroup(ToggleGroup* g) {
    // Leaves the old group first, so that it no longer switches this toggle off.
    if (ToggleGroup* old = _group.Get()) old->Unregister(this);
    _group.Reset(g);
    if (g && IsActiveAndEnabled()) {
        g->Register(this);
        // A toggle that joins while on wins: the others in the group go off.
        if (_isOn) g->NotifyToggleOn(this);
    }
}

void Toggle::UpdateGraphic() {
    Graphic* g = _graphic.Get();
    if (!g) return;
    // The on-look is the graphic with whatever it holds (a label on it): shown and hidden together.
    std::vector<Graphic*> look;
    g->GetSceneObject()->GetComponentsInChildren(look, true);
    for (Graphic* part : look) part->SetTint(_isOn ? Color::White() : Color::Clear());
}

void Toggle::Set(bool on, bool notify) {
    // Setting the current state again does nothing, so a listener that echoes the value back does
    // not loop.
    if (_isOn == on) return;
    ToggleGroup* g = _group.Get();
    // A group that keeps one toggle on refuses to switch its last one off.
    if (!on && g && IsActiveAndEnabled() && !g->AllowSwitchOff()) {
        bool otherOn = false;
        for (const Ref<Toggle>& t : g->Toggles())
            if (t && t.Get() != this && t->IsOn()) otherOn = true;
        if (!otherOn) return;
    }
    _isOn = on;
    UpdateGraphic();
    // The others go off before this toggle's own listeners run, so those listeners find the group
    // already settled.
    if (on && g && IsActiveAndEnabled()) g->NotifyToggleOn(this, notify);
    if (notify) _onValueChanged.Invoke(_isOn);
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!_isOn);
}

void ToggleGroup::Register(Toggle* t) {
    for (const Ref<Toggle>& r : _toggles)
        if (r.Get() == t) return;
    _toggles.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    // Also drops references whose toggle is gone.
    std::erase_if(_toggles, [t](const Ref<Toggle>& r) { return !r || r.Get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
    // Listeners may register or unregister toggles, which would invalidate iteration over _toggles
    // itself.
    std::vector<Ref<Toggle>> copy = _toggles;
    for (const Ref<Toggle>& r : copy) {
        Toggle* t = r.Get();
        if (!t || t == on || !t->IsOn()) continue;
        t->_isOn = false;
        t->UpdateGraphic();
        if (notify) t->_onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(_toggles.begin(), _toggles.end(), [](const Ref<Toggle>& t) { return t && t->IsOn(); });
}

void ToggleGroup::SetAllTogglesOff() {
    std::vector<Ref<Toggle>> copy = _toggles;
    for (const Ref<Toggle>& r : copy)
        if (Toggle* t = r.Get(); t && t->IsOn()) {
            // Written directly because Set would refuse to switch off the last toggle when
            // _allowSwitchOff is false.
            t->_isOn = false;
            t->UpdateGraphic();
            t->_onValueChanged.Invoke(false);
        }
}

}  // namespace engine
