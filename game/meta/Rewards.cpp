/*
 * Pays out the rewards that are not currency: a chest hands out its contents, the event rewards
 * raise their event, and a skin reward opens a skin through SkinsManager. CheckValues follows the
 * same nesting and carries along the asset place to name.
 */
#include "game/meta/Rewards.h"

#include "engine/core/Log.h"
#include "game/core/events/EventManager.h"
#include "game/persistence/SaveSystem.h"

namespace game {

void ChestReward::TakeReward() {
    // Groups the saves of the inner rewards until the loop is done.
    SaveScope chest;
    for (auto& r : Rewards)
        if (r) r->TakeReward();
}

void ChestReward::CheckValues(const AssetPlace& at) const {
    for (size_t i = 0; i < Rewards.size(); ++i)
        if (Rewards[i]) Rewards[i]->CheckValues(at.At("Rewards").At(i));
}

void CustomEventReward::TakeReward() {
    if (!_eventName.empty()) EventManager::Invoke(EventKey(_eventName));
}

void CustomEventReward::CheckValues(const AssetPlace& at) const {
    if (_eventName.empty()) at.At("_eventName").Fail("_eventName is empty: the reward would raise nothing");
}

void IntEventReward::TakeReward() {
    if (IntEvent* e = _event.Get()) e->Invoke();
}

void VoidEventReward::TakeReward() {
    if (VoidEvent* e = _event.Get()) e->Invoke();
}

void UnlockSkin::TakeReward() {
    SkinsConfig* c = SkinsManager::Config();
    const int index = c ? c->GetSkinIndex(SkinData.Get()) : -1;
    // An unlisted skin gives -1, and GetSkinIndex has already warned about it.
    if (index < 0) return;
    SkinsManager::OpenSkin(index);
}

bool UnlockSkin::IsLocked() const {
    SkinsConfig* c = SkinsManager::Config();
    const int index = c ? c->GetSkinIndex(SkinData.Get()) : -1;
    return index < 0 || !SkinsManager::IsSkinOpen(index);
}

}  // namespace game
