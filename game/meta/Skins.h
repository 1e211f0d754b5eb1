// Skins: how the player's gun looks. Each skin is a SkinData asset per visual variant of the game
// (its icon, its shop price and the gun's colours); SkinsConfig lists the skins in index order and
// SkinsManager keeps, in one saved record, which are opened, which is selected and the progress
// toward the next skin won by play.
//
// Index
//   SkinData           one skin under one visual variant: Icon, ShopDefaultPrice, Title, gun colours
//   SkinsConfig        the skins (SkinInfo: the SkinData per visual), the start skin, the look-ups
//   SkinsManager       the saved record "Skins" (SkinsManagerSaveData), open / select / buy
//   SkinVariant        shows its scene object only while its skin is selected
//
// Look-ups go by index (a skin's place in UnlockedSkinsByGameProgress). A skin that has no asset for
// the current visual variant shows its first listed (Classic) asset, with one warning; a skin that
// no entry holds has index -1 (warned). Nothing here throws at a designer's omission.
//
// A skin priced with GameProgressionPrice is won by play: it opens by itself once the player has won
// that many levels (OpenEarnedSkins), and its price reads "win N levels".
//
// Use:
//   SkinsManager::SelectedSkinIndex();  SkinsManager::IsSkinOpen(i);
//   SkinsManager::TryBuySkin(i);        // pays, opens and selects in one group of saves
//   SkinsManager::SelectSkin(i);        // an opened skin only
//   SkinsManager::SelectedSkinChange.Add(this, &Me::OnSkin);   // raised with the new SkinData
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "game/core/config/ObjectConfig.h"
#include "game/meta/Currency.h"
#include "game/meta/SkinsManagerSaveData.h"
#include "game/meta/Unlocks.h"
#include "game/persistence/TrackingVariable.h"

namespace game {

class SkinData : public engine::DataAsset {
  public:
    SS_CLASS(SkinData, engine::DataAsset)
    SS_FIELDS(Icon, ShopDefaultPrice, Title, Body, Accent, Dark, LightLow, LightHigh)

    engine::Ref<engine::Texture> Icon;
    engine::Poly<IPrice> ShopDefaultPrice;  // none: free
    std::string Title;                      // the name shown in the skins popup
    // The gun in this skin: its body, its accent (the nozzle), its dark parts, and the fill bar's
    // lights from the first (LightLow) to the last (LightHigh).
    engine::Color Body{0.23f, 0.26f, 0.31f, 1};
    engine::Color Accent{1, 0.54f, 0.12f, 1};
    engine::Color Dark{0.13f, 0.15f, 0.18f, 1};
    engine::Color LightLow{0.31f, 0.9f, 0.27f, 1};
    engine::Color LightHigh{1, 0.31f, 0.27f, 1};

    IPrice* Price() const { return ShopDefaultPrice.Get(); }
    // The wins a progression price asks for; 0 when the skin is not won by play.
    int RequiredWins() const;
    void OnLoaded() override;
};

class SkinsConfig : public ObjectConfig<SkinsConfig> {
  public:
    struct SkinDataByVisual : public engine::Reflectable {
        SS_CLASS(SkinDataByVisual, engine::Reflectable)
        SS_FIELDS(Visual, Skin)
        engine::Ref<engine::DataAsset> Visual;  // a visual variant (VisualData)
        engine::Ref<SkinData> Skin;
    };
    // The unlock fields are kept for the data; skins open through SkinsManager, so the unlock
    // operations of an entry report that they are not implemented.
    struct SkinInfo : public engine::Reflectable {
        SS_CLASS(SkinInfo, engine::Reflectable)
        SS_FIELDS(SkinVariantsByVisual, UnlockConditions, SavingKey, IsUnlockFromStart, IsEarnedFromStart)
        std::vector<SkinDataByVisual> SkinVariantsByVisual;
        UnlockConditionList UnlockConditions;
        std::string SavingKey;
        bool IsUnlockFromStart = false;
        bool IsEarnedFromStart = false;

        bool TryUnlock();
        void ForceUnlock();
        bool IsUnlocked();
        bool TryEarnReward();
        void ForceEarnReward();
        bool IsEarnedReward();
        UnlockableItem* GetUnlockableItem() { return nullptr; }
    };

    SS_CLASS(SkinsConfig, ObjectConfig<SkinsConfig>)
    SS_FIELDS(UnlockFromStartIndex, UnlockedSkinsByGameProgress, LevelPassedVariable)

    int UnlockFromStartIndex = 0;
    std::vector<SkinInfo> UnlockedSkinsByGameProgress;
    TrackingVariable LevelPassedVariable;

    // The selected visual variant; the visual layer installs it (none: every skin shows its first
    // listed asset).
    static inline engine::DataAsset* (*CurrentVisual)() = nullptr;

    int Count() const { return static_cast<int>(UnlockedSkinsByGameProgress.size()); }
    // The skin of `index` under the current (or the given) visual variant, falling back to the
    // entry's first asset with a warning; null (warned) for an index past the list.
    SkinData* GetSkin(int index) const;
    SkinData* GetSkin(int index, const engine::DataAsset* visual) const;
    // The index of the entry that holds `skin` under any visual variant; -1 (warned) when none does.
    int GetSkinIndex(const SkinData* skin) const;
    std::vector<SkinData*> GetAllSkins() const;
    std::vector<SkinData*> GetAllSkins(const engine::DataAsset* visual) const;
    // The start index brought into the list (0 when it is outside).
    int StartIndex() const;

    // Refuses (naming the file and field) an empty list, an entry without assets and negative
    // prices.
    void OnLoaded() override;
};

class SkinsManager {
  public:
    static constexpr const char* SaveDataKey = "Skins";

    // The configuration, or null (logged once) when it is missing or broken.
    static SkinsConfig* Config();

    // The saved record, read once per opened store. A fresh install saves the start record (the
    // start skin opened and selected). A record that cannot be read, or whose selected skin is not
    // opened or past the list, reads as the start record with a warning; the store is not written.
    static SkinsManagerSaveData Data();
    static void SetData(const SkinsManagerSaveData& data);

    static int SelectedSkinIndex();
    // Saves the index and raises SelectedSkinChange with its skin.
    static void SetSelectedSkinIndex(int index);
    static SkinData* SelectedSkin();
    static float NextSkinProgress();
    static void SetNextSkinProgress(float value);
    static bool IsSkinOpen(int index);
    static bool IsAllSkinOpened(int skinCount);
    static void OpenSkin(int index);

    // Whether the skin of `index` can be bought now: closed, listed and its price can be paid.
    static bool CanBuySkin(int index);
    // Pays the skin's price, opens and selects it, all in one group of saves; false (nothing
    // changed) when it is open already, unlisted or the price cannot be paid.
    static bool TryBuySkin(int index);
    // Selects an opened skin; false for a closed or unlisted one.
    static bool SelectSkin(int index);
    // Opens every closed skin whose progression price the player's wins now meet (not selecting
    // it) and saves the progress toward the next such skin; returns how many opened.
    static int OpenEarnedSkins();

    static inline engine::Event<SkinData*> SelectedSkinChange;
};

class SkinVariant : public engine::Behaviour {
  public:
    SS_CLASS(SkinVariant, engine::Behaviour)
    SS_FIELDS(_attachedSkin)

    engine::Ref<SkinData> _attachedSkin;

  protected:
    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDestroyed() override;

  private:
    void OnSelectedSkinChange(SkinData* skin);
    bool _looked = false;
};

void RegisterSkinTypes();

}  // namespace game
