/*
 * Drives the in-game display from game events: the lit weapon mode, the magazine's fill, the
 * segments reached and the hint to load. HUDView subscribes at its first frame and starts hidden;
 * StartGame binds it to the current player's weapon and EndGame unbinds it again. The small
 * widgets draw the values it passes to them. A mode button does not switch the crosshair itself:
 * it requests the mode through an event, and the display follows when WeaponModeSwitched arrives.
 */
#include "game/gameplay/hud/HUDView.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/gameplay/level/SegmentLevelLogic.h"
#include "game/gameplay/player/Player.h"
#include "game/gameplay/weapon/WeaponConfig.h"

namespace game {

using engine::Vector3;

// --- HighlightButton -------------------------------------------------------------------------------
void HighlightButton::Init(engine::Delegate<void()> handler) {
    // The position is sampled at this moment, so the layout must have placed the button before
    // Init runs. WhenDisabled and the tutorial finger use it later as the button's resting place.
    StartPos = GetTransform()->Position();
    _button = GetComponent<engine::Button>();
    if (engine::Button* b = _button.Get()) {
        // On a repeated Init the old handler is removed before it is overwritten; otherwise one
        // click would run both.
        if (_inited) b->OnClick().RemoveListener(_handler);
        _handler = handler;
        b->OnClick().AddListener(_handler);
        _inited = true;
    }
}

void HighlightButton::Highlight(bool on) {
    if (engine::Image* i = _highlight.Get()) i->SetEnabled(on);
}

bool HighlightButton::IsHighlighted() const {
    engine::Image* i = _highlight.Get();
    return i && i->Enabled();
}

void HighlightButton::WhenDisabled() {
    // Before Init there is no sampled position, and the button would jump to whatever StartPos
    // holds.
    if (_inited) GetTransform()->SetPosition(StartPos);
}

// --- Level bar -------------------------------------------------------------------------------------
void UISegmentBox::SetActive(bool lit) {
    // The mask covers an unlit box, so lighting means switching the mask off. The box object
    // itself stays as it is.
    if (engine::SceneObject* m = _mask.Get()) m->SetActive(!lit);
}
bool UISegmentBox::IsLit() const {
    engine::SceneObject* m = _mask.Get();
    // A box without a mask counts as unlit.
    return m && !m->ActiveSelf();
}

void LevelBarView::Light() {
    // Boxes with an index below _currentSegment are lit: at 2, these are boxes 0 and 1.
    for (size_t i = 0; i < _boxes.size(); ++i)
        if (UISegmentBox* b = _boxes[i].Get()) b->SetActive(static_cast<int>(i) < _currentSegment);
}
void LevelBarView::Init(int segmentsCount) {
    (void)segmentsCount;
    Light();
}
void LevelBarView::ResetBar() {
    // The running segment counts as reached, so a fresh bar shows one lit box.
    _currentSegment = 1;
    // One box per segment of the running level; the rest are not shown.
    if (SegmentLevelLogic* level = SegmentLevelLogic::Instance()) {
        const int segments = level->SegmentCount();
        for (size_t i = 0; i < _boxes.size(); ++i)
            if (UISegmentBox* b = _boxes[i].Get())
                b->GetSceneObject()->SetActive(static_cast<int>(i) < segments);
    }
    Light();
}
void LevelBarView::ShowNextLevel() {
    // The old count is also the index of the next box: going from 1 to 2 lights box 1. Past the
    // last box the count still rises, but nothing more is lit.
    const int k = _currentSegment;
    _currentSegment = k + 1;
    if (static_cast<int>(_boxes.size()) >= k + 1)
        if (UISegmentBox* b = _boxes[static_cast<size_t>(k)].Get()) b->SetActive(true);
}
int LevelBarView::LitCount() const {
    int n = 0;
    // Boxes that ResetBar switched off, beyond the level's segments, are left out even when their
    // mask is off.
    for (const auto& b : _boxes) n += b && b->GetSceneObject()->ActiveSelf() && b->IsLit() ? 1 : 0;
    return n;
}

// --- StepProgressBar -------------------------------------------------------------------------------
void StepProgressBar::Init(float maxValue, float value) {
    // The maximum must be stored first, because UpdateValue divides by it.
    _maxValue = maxValue;
    UpdateValue(value);
}

void StepProgressBar::UpdateValue(float value) {
    // No maximum: an empty bar, never a division by zero.
    const float ratio = _maxValue > 0 ? value / _maxValue : 0.0f;
    // One item of eight gives 0.125, which becomes 12.5, rounds to 12 and ends as a fill of 0.12.
    _targetFillAmount = std::nearbyint(ratio * 100.0f) / 100.0f;  // 2 places, halves to even
    if (!_isSmooth)
        if (engine::Image* i = _fillMask.Get()) i->SetFillAmount(_targetFillAmount);
}

void StepProgressBar::EachFrame() {
    if (!_isSmooth) return;
    if (engine::Image* i = _fillMask.Get()) {
        const float now = i->FillAmount();
        // _speed is fill per second: at 0.5 a full bar takes two seconds to drain. MoveTowards
        // does not overshoot, so the fill comes to rest on the target and the writes stop.
        if (now != _targetFillAmount)
            i->SetFillAmount(
                engine::Mathf::MoveTowards(now, _targetFillAmount, engine::Time::DeltaTime() * _speed));
    }
}

// --- Finger, pause ---------------------------------------------------------------------------------
void TutFingerControl::Show(Vector3 position) {
    AutoDisabler* f = _finger.Get();
    if (!f) return;
    f->Show(position);
    // On a canvas the layout places the finger: put it there through its rectangle.
    if (engine::UiRect* r = f->GetComponent<engine::UiRect>())
        if (engine::Transform* parent = f->GetTransform()->Parent()) {
            const Vector3 local = parent->InverseTransformPoint(position);
            // The anchored position is measured from the anchor, while the local point is measured
            // from the parent's pivot, taken here as its centre. With the anchor in the lower left
            // corner this offset is (-0.5, -0.5), so in a parent of 800 by 600 the local point (0,
            // 0) becomes (400, 300). If the parent has no rectangle, its size counts as 0 and no
            // correction is made.
            const engine::Vector2 anchor = (r->AnchorMin() + r->AnchorMax()) * 0.5f - engine::Vector2(0.5f);
            engine::UiRect* pr = parent->GetSceneObject()->GetComponent<engine::UiRect>();
            const engine::Vector2 parentSize = pr ? pr->Size() : engine::Vector2(0);
            r->SetAnchoredPosition(engine::Vector2(local) - anchor * parentSize);
        }
}

void PauseRequestButton::AtFirstFrame() {
    if (engine::Button* b = GetComponent<engine::Button>())
        b->OnClick().AddListener({this, &PauseRequestButton::RequestPause});
}

void PauseRequestButton::RequestPause() {
    EventManager::Invoke(MainEnumEvent::Pause);
}

// --- HUDView ---------------------------------------------------------------------------------------
engine::SceneObject* HUDView::Root() const {
    engine::SceneObject* r = _root.Get();
    // Without a separate root, hiding switches off this component's own object. The event
    // subscriptions are not tied to that: they are dropped in WhenDestroyed.
    return r ? r : GetSceneObject();
}

bool HUDView::IsShown() const {
    return Root()->ActiveSelf();
}

void HUDView::AtFirstFrame() {
    // The buttons' places are read below: lay the interface out first.
    engine::UiSystem::Instance().LayoutAll();
    _disposal.Add(EventManager::Add(GameStatesEM::StartGame, this, &HUDView::Show));
    _disposal.Add(EventManager::Add(GameStatesEM::EndGame, this, &HUDView::Hide));
    _disposal.Add(EventManager::Add(LevelEnum::SegmentDone, this, &HUDView::UpdateLevelBar));
    _disposal.Add(EventManager::Add(PlayerEnum::WeaponModeSwitched, this, &HUDView::SwitchCrossHair));
    if (HighlightButton* b = _suckInButton.Get()) b->Init({this, &HUDView::OnSuckIn});
    if (HighlightButton* b = _pushOutModeButton.Get()) b->Init({this, &HUDView::OnPushOut});
    if (LevelBarView* l = _levelBarView.Get()) l->Init(2);
    _reloadListener = engine::AssetReloader::Instance().AddListener(
        [this](const engine::AssetReloader::Change& c) { OnAssetReloaded(c); });
    Hide();
}

void HUDView::OnAssetReloaded(const engine::AssetReloader::Change& change) {
    const auto* cfg = dynamic_cast<const WeaponConfig*>(change.asset);
    SuctionWeapon* w = _weapon.Get();
    // The cast yields null for other kinds of asset, so just a successful reload of a weapon
    // config gets past this line. The bar is then set up anew, because the same count means a
    // different fill: 3 items are 0.5 of 6 but 0.25 of 12.
    if (!change.ok || !cfg || !w) return;
    if (StepProgressBar* bar = _fillWeaponProgress.Get())
        bar->Init(static_cast<float>(cfg->MaxItemsCount), static_cast<float>(w->AmmoCount()));
}

bool HUDView::NeedsLoading() const {
    const SuctionWeapon* w = _weapon.Get();
    // The hint waits while the magazine holds anything or an item is still in flight, and it does
    // not appear outside PushOut mode.
    if (!w || w->Mode != SuctionWeapon::WeaponMode::PushOut || w->AmmoCount() > 0 || w->InFlight() > 0)
        return false;
    const WeaponConfig* cfg = WeaponConfig::Instance();
    // With infinite ammo an empty magazine needs no loading. A missing config is treated as finite
    // ammo.
    return !(cfg && cfg->InfiniteAmmo);
}

void HUDView::EachFrame() {
    const bool needs = IsShown() && NeedsLoading();
    // This is called with false as well, so the hint ends in the first frame in which its
    // condition no longer holds.
    ShowLoading(needs);
    if (!needs) return;
    HighlightButton* b = _suckInButton.Get();
    if (!b || _pulsePeriod <= 0) return;
    // Real time: the hint keeps its beat whatever the game's clock does.
    const double phase = engine::Time::UnscaledTime() / _pulsePeriod;
    // The wave rises from 0 to 1 and falls back once per period. With a _pulseScale of 0.2 the
    // button's scale is 1 at phase 0, 1.2 at phase 0.5 and 1 again at phase 1.
    const float wave = 0.5f - 0.5f * std::cos(static_cast<float>(phase * 2.0 * engine::Mathf::PI));
    b->GetTransform()->SetLocalScale(Vector3(1.0f + _pulseScale * wave));
}

void HUDView::ShowLoading(bool on) {
    // EachFrame calls this every frame, so only a change does any work.
    if (on == _pulsing) return;
    _pulsing = on;
    if (engine::SceneObject* hint = _loadHint.Get()) hint->SetActive(on);
    // The pulse can stop at any point of its wave; without this reset the button would stay
    // enlarged.
    if (HighlightButton* b = _suckInButton.Get()) b->GetTransform()->SetLocalScale(Vector3(1));
}

void HUDView::OnSuckIn() {
    EventManager::Invoke(PlayerEnum::SwitchWeaponMode, SuctionWeapon::WeaponMode::SuckIn);
    // The finger is optional: without it the mode request above still goes out. It is shown at the
    // resting place stored by Init, not at the button's current position.
    if (TutFingerControl* f = TutFingerControl::Instance())
        if (HighlightButton* b = _suckInButton.Get()) f->Show(b->StartPos);
}

void HUDView::OnPushOut() {
    EventManager::Invoke(PlayerEnum::SwitchWeaponMode, SuctionWeapon::WeaponMode::PushOut);
    if (TutFingerControl* f = TutFingerControl::Instance())
        if (HighlightButton* b = _pushOutModeButton.Get()) f->Show(b->StartPos);
}

void HUDView::WhenDestroyed() {
    // The weapon and the event manager may outlive this view, so every subscription is removed
    // here; a later call would otherwise reach a destroyed object.
    _disposal.Dispose();
    engine::AssetReloader::Instance().RemoveListener(_reloadListener);
    if (SuctionWeapon* w = _weapon.Get()) w->FillChanged.Remove(this, &HUDView::UpdateFillProgress);
}

void HUDView::Show() {
    // Show may run twice without a Hide between. Letting go of the old weapon first keeps one
    // subscription at most and stops a former player's weapon from moving the bar.
    if (SuctionWeapon* old = _weapon.Get()) old->FillChanged.Remove(this, &HUDView::UpdateFillProgress);
    Player* p = Player::Instance();
    _weapon = p ? p->Weapon() : nullptr;
    if (SuctionWeapon* w = _weapon.Get()) {
        w->FillChanged.Add(this, &HUDView::UpdateFillProgress);
        WeaponConfig* cfg = WeaponConfig::Instance();
        // FillChanged reports later changes, so the present count is set by hand. Without a config
        // the maximum is 0 and the bar stays empty.
        if (StepProgressBar* bar = _fillWeaponProgress.Get())
            bar->Init(cfg ? static_cast<float>(cfg->MaxItemsCount) : 0.0f,
                      static_cast<float>(w->AmmoCount()));
    }
    if (LevelBarView* l = _levelBarView.Get()) l->ResetBar();
    Root()->SetActive(true);
}

void HUDView::Hide() {
    if (LevelBarView* l = _levelBarView.Get()) l->ResetBar();
    if (SuctionWeapon* w = _weapon.Get()) w->FillChanged.Remove(this, &HUDView::UpdateFillProgress);
    // The hint must be ended here: once the root is inactive, EachFrame may no longer run to do
    // it, as when the root is this object itself.
    ShowLoading(false);
    Root()->SetActive(false);
}

void HUDView::SwitchCrossHair(SuctionWeapon::WeaponMode mode) {
    // The two modes are tested separately, so any other mode turns off both crosshairs and both
    // highlights.
    const bool suck = mode == SuctionWeapon::WeaponMode::SuckIn;
    const bool push = mode == SuctionWeapon::WeaponMode::PushOut;
    if (engine::SceneObject* c = _suckInCrossHair.Get()) c->SetActive(suck);
    if (engine::SceneObject* c = _shootCrossHair.Get()) c->SetActive(push);
    if (HighlightButton* b = _suckInButton.Get()) b->Highlight(suck);
    if (HighlightButton* b = _pushOutModeButton.Get()) b->Highlight(push);
}

void HUDView::UpdateFillProgress(int count) {
    // The count is a plain number of items; the bar turns it into a fill with the maximum set by
    // Show or by a config reload.
    if (StepProgressBar* bar = _fillWeaponProgress.Get()) bar->UpdateValue(static_cast<float>(count));
}

void HUDView::UpdateLevelBar() {
    // Each finished segment moves the bar on by one box, and the next Show or Hide starts it over.
    if (LevelBarView* l = _levelBarView.Get()) l->ShowNextLevel();
}

}  // namespace game
