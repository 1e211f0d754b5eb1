/*
 * Turns a requested upgrade number into a valid place in an upgrade list and announces the upgrade
 * found there. The example component follows two sources, a shop item and a MonoUpgrades found
 * through GetComponent, and logs the Damage of each. WhenCreated obtains the containers that its
 * other callbacks use, and those callbacks skip a container that is unset.
 */
#include "game/meta/Upgrades.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/meta/ShopItem.h"

namespace game {

int UpgradeIndexRule::Apply(int64_t value, int count, bool looped) {
    if (count <= 0) return 0;
    if (looped) {
        // The loop leaves out the last entry: with 4 upgrades m is 3, so 3 gives 0 and 4 gives 1.
        // The lower bound of 1 avoids a division by zero for a single upgrade.
        const int64_t m = std::max(count - 1, 1);
        // The remainder keeps the sign of the value, so m is added before the second one: for m =
        // 3, -1 becomes 2.
        return static_cast<int>(((value % m) + m) % m);
    }
    return static_cast<int>(std::clamp<int64_t>(value, 0, count - 1));
}

// The largest index Apply can return: for 4 upgrades it is 2 when looped and 3 when not.
int UpgradeIndexRule::Highest(int count, bool looped) {
    if (count <= 0) return 0;
    return looped ? std::max(count - 2, 0) : count - 1;
}

void MonoUpgrades::ReflectFields(engine::ClassBuilder<Self>& b) {
    b.Field<&Self::_upgrades>("Upgrades");
    b.Field<&Self::_isLoopedUpgrades>("IsLoopedUpgrades");
}

std::vector<Upgrade*> MonoUpgrades::Upgrades() {
    std::vector<Upgrade*> out;
    out.reserve(_upgrades.size());
    // Unset entries keep their place, so a position in the result equals an upgrade index.
    for (auto& u : _upgrades) out.push_back(u.Get());
    return out;
}

void MonoUpgrades::SetCurrentUpgradeIndex(int value) {
    _currentUpgradeIndex =
        UpgradeIndexRule::Apply(value, static_cast<int>(_upgrades.size()), _isLoopedUpgrades);
    // Raised even when the index stays the same, as when a value past the end is clamped. An empty
    // list passes null, so handlers must check for it.
    Upgraded.Invoke(CurrentUpgrade());
}

Upgrade* MonoUpgrades::CurrentUpgrade() {
    return _currentUpgradeIndex < static_cast<int>(_upgrades.size()) ? _upgrades[_currentUpgradeIndex].Get()
                                                                     : nullptr;
}

// UsageUpgradeExample ----------------------------------------------------------------------------
void UsageUpgradeExample::WhenCreated() {
    try {
        // Both look-ups share one try block, so a throw from the first leaves _mono unset as well.
        if (ShopItem* item = ScriptableUpgrades.Get()) _scriptable = item->GetContainer<UpgradeExample>();
        if (auto* mono = GetComponent<MonoUpgrades>()) _mono = mono->GetContainer<UpgradeExample>();
    } catch (const std::invalid_argument& e) {
        SS_LOG_ERROR("{}", e.what());
    }
}

void UsageUpgradeExample::AtFirstFrame() {
    // The events report only later changes, so the starting upgrade is read directly and logged
    // through the same handlers.
    if (_scriptable)
        if (UpgradeExample* u = _scriptable->TypedCurrentUpgrade()) OnScriptable(u);
    if (_mono)
        if (UpgradeExample* u = _mono->TypedCurrentUpgrade()) OnMono(u);
}

void UsageUpgradeExample::WhenEnabled() {
    if (_scriptable) _scriptable->TypedUpgraded.Add(this, &UsageUpgradeExample::OnScriptable);
    if (_mono) _mono->TypedUpgraded.Add(this, &UsageUpgradeExample::OnMono);
}

void UsageUpgradeExample::WhenDisabled() {
    if (_scriptable) _scriptable->TypedUpgraded.Remove(this, &UsageUpgradeExample::OnScriptable);
    if (_mono) _mono->TypedUpgraded.Remove(this, &UsageUpgradeExample::OnMono);
}

void UsageUpgradeExample::WhenDestroyed() {
    _scriptable.reset();
    _mono.reset();
}

void UsageUpgradeExample::OnScriptable(UpgradeExample* u) {
    if (u) SS_LOG_INFO("current scriptable Damage equal: {}", u->Damage);
}

void UsageUpgradeExample::OnMono(UpgradeExample* u) {
    if (u) SS_LOG_INFO("current mono Damage equal: {}", u->Damage);
}

void UsageUpgradeExample::UpgradeScriptable() {
    if (_scriptable) _scriptable->SetCurrentUpgradeIndex(_scriptable->CurrentUpgradeIndex() + 1);
}

void UsageUpgradeExample::UpgradeMono() {
    if (_mono) _mono->SetCurrentUpgradeIndex(_mono->CurrentUpgradeIndex() + 1);
}

void UsageUpgradeExample::BuyScriptable() {
    // Goes through the shop item's purchase, whereas the two methods above set the index with no
    // payment step here.
    if (ShopItem* item = ScriptableUpgrades.Get()) item->TryBuy();
}

}  // namespace game
