/*
 * Keeps the record of opened and selected skins, finds skins in the configuration, and sells them
 * or opens them for victories. SkinsManager::Data returns a copy of the record; a change edits
 * that copy and gives it to SetData, which updates store and cache together. An index stands for a
 * skin, while the asset behind it depends on the visual variant in use. A new selection raises
 * SelectedSkinChange, and each SkinVariant answers by showing or hiding its object.
 */
#include "game/meta/Skins.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Preferences.h"
#include "game/meta/Prices.h"
#include "game/persistence/SaveSystem.h"

namespace game {

namespace {

// The cached record belongs to one opened store; warnings are given once per store and text.
struct SkinsState {
    // Starts at the largest value so that the first call of State sees a different generation and
    // takes the current one.
    uint64_t generation = ~uint64_t{0};
    // Empty until Data or SetData fills it for this store.
    std::optional<SkinsManagerSaveData> data;
    std::set<std::string> warned;
};

SkinsState& State() {
    static SkinsState s;
    const uint64_t g = engine::Preferences::Generation();
    if (s.generation != g) {
        s = SkinsState{};
        s.generation = g;
    }
    return s;
}

void WarnOnce(const std::string& text) {
    // The whole text is the key, so the same message about index 9 and about index 10 is logged
    // once for each.
    if (State().warned.insert(text).second) SS_LOG_WARN("{}", text);
}

std::string NameOf(const engine::Object* o) {
    return o ? o->Name() : std::string("(none)");
}

const GameProgressionPrice* ProgressionPrice(const SkinData* skin) {
    // Null covers three cases alike: no skin, a skin without a price, and a price of another kind.
    return skin ? dynamic_cast<const GameProgressionPrice*>(skin->Price()) : nullptr;
}

}  // namespace

// SkinData ---------------------------------------------------------------------------------------
int SkinData::RequiredWins() const {
    const GameProgressionPrice* p = ProgressionPrice(this);
    // 0 is also the answer for a skin that is not opened by victories.
    return p ? p->_requiresVictories : 0;
}

void SkinData::OnLoaded() {
    if (ShopDefaultPrice)
        ShopDefaultPrice->CheckValues(AssetPlace::Of(this, "Skins/" + Name()).At("ShopDefaultPrice"));
}

// SkinInfo ---------------------------------------------------------------------------------------
// Skins open through SkinsManager; the unlock operations of an entry are not part of the game.
bool SkinsConfig::SkinInfo::TryUnlock() {
    throw std::logic_error("SkinsConfig.SkinInfo.TryUnlock is not implemented");
}
void SkinsConfig::SkinInfo::ForceUnlock() {
    throw std::logic_error("SkinsConfig.SkinInfo.ForceUnlock is not implemented");
}
bool SkinsConfig::SkinInfo::IsUnlocked() {
    throw std::logic_error("SkinsConfig.SkinInfo.IsUnlocked is not implemented");
}
bool SkinsConfig::SkinInfo::TryEarnReward() {
    throw std::logic_error("SkinsConfig.SkinInfo.TryEarnReward is not implemented");
}
void SkinsConfig::SkinInfo::ForceEarnReward() {
    throw std::logic_error("SkinsConfig.SkinInfo.ForceEarnReward is not implemented");
}
bool SkinsConfig::SkinInfo::IsEarnedReward() {
    throw std::logic_error("SkinsConfig.SkinInfo.IsEarnedReward is not implemented");
}

// SkinsConfig ------------------------------------------------------------------------------------
void SkinsConfig::OnLoaded() {
    const AssetPlace at = AssetPlace::Of(this, "Configs/SkinsConfig");
    if (UnlockedSkinsByGameProgress.empty())
        at.At("UnlockedSkinsByGameProgress")
            .Fail("UnlockedSkinsByGameProgress is empty: the game needs a skin");
    for (size_t i = 0; i < UnlockedSkinsByGameProgress.size(); ++i) {
        const AssetPlace entry = at.At("UnlockedSkinsByGameProgress").At(i).At("SkinVariantsByVisual");
        const auto& variants = UnlockedSkinsByGameProgress[i].SkinVariantsByVisual;
        if (variants.empty()) entry.Fail("the skin has no asset for any visual variant");
        for (size_t v = 0; v < variants.size(); ++v)
            if (!variants[v].Skin) entry.At(v).At("Skin").Fail("Skin is empty");
    }
    // With three skins the accepted values are 0, 1 and 2.
    if (UnlockFromStartIndex < 0 || UnlockFromStartIndex >= Count())
        at.At("UnlockFromStartIndex")
            .Fail("UnlockFromStartIndex is " + std::to_string(UnlockFromStartIndex) + ": it must be 0 … " +
                  std::to_string(Count() - 1));
}

int SkinsConfig::StartIndex() const {
    // An index outside the list reads as the first skin: with five skins, 5 gives 0.
    return UnlockFromStartIndex >= 0 && UnlockFromStartIndex < Count() ? UnlockFromStartIndex : 0;
}

SkinData* SkinsConfig::GetSkin(int index) const {
    // Without a CurrentVisual callback the search runs with null, which matches an entry whose
    // Visual is empty and otherwise falls to the first entry with an asset.
    return GetSkin(index, CurrentVisual ? CurrentVisual() : nullptr);
}

SkinData* SkinsConfig::GetSkin(int index, const engine::DataAsset* visual) const {
    if (index < 0 || index >= Count()) {
        WarnOnce("skins: no skin of index " + std::to_string(index) + " (the game has " +
                 std::to_string(Count()) + ")");
        return nullptr;
    }
    const auto& variants = UnlockedSkinsByGameProgress[static_cast<size_t>(index)].SkinVariantsByVisual;
    // The first pass wants the exact visual and skips a match that has no asset, leaving it to the
    // second pass.
    for (const auto& v : variants)
        if (v.Visual.Get() == visual && v.Skin) return v.Skin.Get();
    for (const auto& v : variants)
        if (v.Skin) {
            // A fallback is worth a warning only when a certain visual was asked for.
            if (visual)
                WarnOnce("skins: Visual not found: " + NameOf(visual) + " for skin " + std::to_string(index) +
                         "; it shows its " + NameOf(v.Visual.Get()) + " look");
            return v.Skin.Get();
        }
    return nullptr;
}

// Every visual variant of a skin leads to the same index: if the third entry lists two assets,
// both give 2. An asset listed under several entries gives the lowest index. Null is not searched
// for, only warned about as (none).
int SkinsConfig::GetSkinIndex(const SkinData* skin) const {
    if (skin)
        for (int i = 0; i < Count(); ++i)
            for (const auto& v : UnlockedSkinsByGameProgress[static_cast<size_t>(i)].SkinVariantsByVisual)
                if (v.Skin.Get() == skin) return i;
    WarnOnce("skins: Skin not found: " + NameOf(skin));
    return -1;
}

std::vector<SkinData*> SkinsConfig::GetAllSkins() const {
    return GetAllSkins(CurrentVisual ? CurrentVisual() : nullptr);
}

std::vector<SkinData*> SkinsConfig::GetAllSkins(const engine::DataAsset* visual) const {
    std::vector<SkinData*> all;
    all.reserve(UnlockedSkinsByGameProgress.size());
    // A skin that cannot be found still takes its place as null, so positions in the result equal
    // skin indexes.
    for (int i = 0; i < Count(); ++i) all.push_back(GetSkin(i, visual));
    return all;
}

// SkinsManager -----------------------------------------------------------------------------------
SkinsConfig* SkinsManager::Config() {
    // An exception from loading the configuration ends here as null with one warning, so callers
    // test the pointer and need no handler.
    try {
        return SkinsConfig::Instance();
    } catch (const std::exception& e) {
        WarnOnce(std::string("skins off: ") + e.what());
        return nullptr;
    }
}

SkinsManagerSaveData SkinsManager::Data() {
    // The reference stays good across the calls below that may warn, since State returns the same
    // static object each time.
    SkinsState& s = State();
    if (s.data) return *s.data;
    SkinsConfig* c = Config();
    // Without a configuration the list counts as one skin, so 0 is the only selection that can
    // pass.
    const int count = c ? c->Count() : 1;
    SkinsManagerSaveData start;
    start.SelectedIndex = c ? c->StartIndex() : 0;
    // The start skin is both opened and selected, because a selection missing from OpenedIndexes
    // is refused below.
    start.OpenedIndexes = {start.SelectedIndex};
    if (!SaveSystem::HasKey(SaveDataKey)) {
        // The first read of a store without the key writes the start record at once.
        SaveSystem::Save(SaveDataKey, start);
        s.data = start;
        return start;
    }
    std::optional<SkinsManagerSaveData> saved =
        SaveSystem::Load<std::optional<SkinsManagerSaveData>>(SaveDataKey, {});
    const char* problem = nullptr;
    // The order matters, as the later tests read through saved. With five skins, a selected 5 is
    // past the list, and a selected 3 with only 0 and 1 opened is not opened.
    if (!saved)
        problem = "cannot be read";
    else if (saved->SelectedIndex < 0 || saved->SelectedIndex >= count)
        problem = "selects a skin past the list";
    else if (std::find(saved->OpenedIndexes.begin(), saved->OpenedIndexes.end(), saved->SelectedIndex) ==
             saved->OpenedIndexes.end())
        problem = "selects a skin that is not opened";
    if (problem) {
        WarnOnce(std::string("saved data: '") + SaveDataKey + "' " + problem +
                 "; it is read as the start record (the start skin opened and selected)");
        // Only the cache takes the start record; the store keeps its old text until the next
        // SetData.
        s.data = start;
    } else {
        s.data = std::move(saved);
    }
    return *s.data;
}

// Values are stored unchecked. Callers keep the selected index within the list and among the
// opened ones, or the next read from the store falls back to the start record.
void SkinsManager::SetData(const SkinsManagerSaveData& data) {
    SaveSystem::Save(SaveDataKey, data);
    State().data = data;
}

int SkinsManager::SelectedSkinIndex() {
    return Data().SelectedIndex;
}

// Takes the index as given; SelectSkin is the way in that checks the range and that the skin is
// opened.
void SkinsManager::SetSelectedSkinIndex(int index) {
    SkinsManagerSaveData d = Data();
    d.SelectedIndex = index;
    SetData(d);
    // The asset is looked up only when somebody listens.
    if (SelectedSkinChange.Count() > 0) {
        SkinsConfig* c = Config();
        SelectedSkinChange.Invoke(c ? c->GetSkin(index) : nullptr);
    }
}

SkinData* SkinsManager::SelectedSkin() {
    SkinsConfig* c = Config();
    return c ? c->GetSkin(SelectedSkinIndex()) : nullptr;
}

float SkinsManager::NextSkinProgress() {
    return Data().NextItemProgress;
}

void SkinsManager::SetNextSkinProgress(float value) {
    SkinsManagerSaveData d = Data();
    d.NextItemProgress = value;
    SetData(d);
}

bool SkinsManager::IsSkinOpen(int index) {
    const SkinsManagerSaveData d = Data();
    return std::find(d.OpenedIndexes.begin(), d.OpenedIndexes.end(), index) != d.OpenedIndexes.end();
}

bool SkinsManager::IsAllSkinOpened(int skinCount) {
    // Compares numbers only, which relies on OpenSkin not adding an index twice.
    return static_cast<int>(Data().OpenedIndexes.size()) >= skinCount;
}

void SkinsManager::OpenSkin(int index) {
    // Keeps the list free of repeats and spares a write for a skin already opened.
    if (IsSkinOpen(index)) return;
    SkinsManagerSaveData d = Data();
    d.OpenedIndexes.push_back(index);
    SetData(d);
}

bool SkinsManager::CanBuySkin(int index) {
    SkinsConfig* c = Config();
    // An opened skin is refused here, so its price is not paid a second time.
    if (!c || index < 0 || index >= c->Count() || IsSkinOpen(index)) return false;
    SkinData* skin = c->GetSkin(index);
    if (!skin) return false;
    IPrice* price = skin->Price();
    // A skin without a price is free.
    return !price || price->IsCanBuy();
}

bool SkinsManager::TryBuySkin(int index) {
    if (!CanBuySkin(index)) return false;
    // CanBuySkin has just found the configuration and the skin, so neither is tested again; the
    // price may still be null for a free skin.
    IPrice* price = Config()->GetSkin(index)->Price();
    {
        // The payment, the opened skin and the selection land together.
        SaveScope purchase;
        if (price) price->Buy();
        OpenSkin(index);
        // The copy must be taken after OpenSkin: an earlier one would lack the new index, and
        // SetData would write the list back without it.
        SkinsManagerSaveData d = Data();
        d.SelectedIndex = index;
        SetData(d);
    }
    SS_LOG_INFO("skin {} bought", index);
    // Raised after the block has closed the save scope, so listeners see a finished purchase. That
    // is why the selection above goes through SetData and not SetSelectedSkinIndex, which would
    // raise the event inside the scope.
    if (SelectedSkinChange.Count() > 0) SelectedSkinChange.Invoke(Config()->GetSkin(index));
    return true;
}

bool SkinsManager::SelectSkin(int index) {
    SkinsConfig* c = Config();
    if (!c || index < 0 || index >= c->Count() || !IsSkinOpen(index)) return false;
    SetSelectedSkinIndex(index);
    return true;
}

// Opens the closed skins whose victory price is met, without calling Buy, then updates the
// progress toward the nearest one left. Returns how many this call opened, and 0 without a
// configuration.
int SkinsManager::OpenEarnedSkins() {
    SkinsConfig* c = Config();
    if (!c) return 0;
    int opened = 0;
    int nextWins = 0;
    for (int i = 0; i < c->Count(); ++i) {
        SkinData* skin = c->GetSkin(i);
        const GameProgressionPrice* p = ProgressionPrice(skin);
        if (!p || IsSkinOpen(i)) continue;
        if (p->IsCanBuy()) {
            OpenSkin(i);
            ++opened;
        } else if (nextWins == 0 || p->_requiresVictories < nextWins) {
            // Keeps the lowest requirement still ahead, with 0 meaning none found yet: closed
            // skins needing 10 and then 5 victories take it from 0 to 10 to 5.
            nextWins = p->_requiresVictories;
        }
    }
    const double wins = GameProgressionPrice::WinsCount ? GameProgressionPrice::WinsCount() : 0.0;
    // Progress counts from zero victories, not from the last opened skin: 4 of 5 gives 0.8. With
    // nothing left ahead it is 1, and that test also keeps the division from a zero.
    const float progress = nextWins > 0 ? static_cast<float>(std::clamp(wins / nextWins, 0.0, 1.0)) : 1.0f;
    // Saved only when it differs, so repeated calls with the same victories need not write.
    if (progress != NextSkinProgress()) SetNextSkinProgress(progress);
    return opened;
}

// SkinVariant ------------------------------------------------------------------------------------
void SkinVariant::WhenCreated() {
    // Subscribed from creation to destruction, not while enabled: the handler switches its own
    // object off, and must still hear the change that switches it on again.
    SkinsManager::SelectedSkinChange.Add(this, &SkinVariant::OnSelectedSkinChange);
}

void SkinVariant::WhenDestroyed() {
    SkinsManager::SelectedSkinChange.Remove(this, &SkinVariant::OnSelectedSkinChange);
}

void SkinVariant::WhenEnabled() {
    if (_looked) return;
    // Set before the call, because the handler may activate the object and so bring control back
    // here. Later enablings do not look again; the event keeps the object up to date.
    _looked = true;
    OnSelectedSkinChange(SkinsManager::SelectedSkin());
}

void SkinVariant::OnSelectedSkinChange(SkinData* skin) {
    // The same skin under another visual variant is another asset: compare the skins' indexes.
    SkinsConfig* c = SkinsManager::Config();
    const SkinData* mine = _attachedSkin.Get();
    // The direct comparison comes first, so a matching asset shows even without a configuration.
    // With no attached skin or no selected skin the object is hidden.
    const bool show = mine && skin && (mine == skin || (c && c->GetSkinIndex(mine) == c->GetSkinIndex(skin)));
    GetSceneObject()->SetActive(show);
}

void RegisterSkinTypes() {
    engine::RegisterType<SkinData>();
    engine::RegisterType<SkinsConfig>();
    engine::RegisterType<SkinVariant>();
}

}  // namespace game
