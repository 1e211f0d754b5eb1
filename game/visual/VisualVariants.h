// Visual variants: looks of the scenery. One is selected and saved; objects tagged with a variant
// show only while it is selected. The visual configuration also lists material swaps.
//
// Index
//   VisualData, UnlockableVisualData   the variants (the second one can be locked and progressed)
//   VisualConfig                       every variant in the game, the start one, the material swaps
//   VisualManager                      SelectedVisual, NextVisual, OnChangeVisual
//   VisualVariant                      shows its object only for its variant
//   VisualChangeHandlerBase<T>         a selectable list of unlockable variants
//   MaterialSwitcher                   applies the material swaps to the renderers below it
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "game/core/config/ObjectConfig.h"
#include "game/persistence/SaveSystem.h"

namespace game {

class VisualData : public engine::DataAsset {
  public:
    SS_CLASS(VisualData, engine::DataAsset)
    SS_FIELDS()
};

class UnlockableVisualData : public VisualData {
  public:
    SS_CLASS(UnlockableVisualData, VisualData)
    SS_FIELDS(ID, IsLockedAtStart, levelsToUnlock, sprite, spriteBackground)

    std::string ID;
    bool IsLockedAtStart = false;
    int levelsToUnlock = 8;
    engine::Ref<engine::Texture> sprite;
    engine::Ref<engine::Texture> spriteBackground;

    bool IsLocked() const;
    void SetIsLocked(bool locked);
    int Progress() const;
    void SetProgress(int value);
    static std::string CurrentSelectedID();
    static void SetCurrentSelectedID(const std::string& id);
};

struct MaterialSwitchConfig : public engine::Reflectable {
    SS_CLASS(MaterialSwitchConfig, engine::Reflectable)
    SS_FIELDS(original, replaceable)
    engine::Ref<engine::Material> original;
    engine::Ref<engine::Material> replaceable;
};

class VisualConfig : public ObjectConfig<VisualConfig> {
  public:
    SS_CLASS(VisualConfig, ObjectConfig<VisualConfig>)
    SS_FIELDS(_allVisualVatiantsInGame, _selectedFromStart, _materialSwitches, _setOriginalMaterials)

    std::vector<engine::Ref<VisualData>> _allVisualVatiantsInGame;
    engine::Ref<VisualData> _selectedFromStart;
    std::vector<MaterialSwitchConfig> _materialSwitches;
    bool _setOriginalMaterials = false;
};

class VisualError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class VisualManager {
  public:
    static constexpr const char* SelectedKey = "SELECTED_VISUAL_VARIANT";
    static VisualConfig* Config();
    static VisualData* SelectedVisual();
    // Saves the index of `visual` and raises OnChangeVisual; throws VisualError when it is not listed.
    static void SetSelectedVisual(VisualData* visual);
    static void NextVisual();
    static inline engine::Event<VisualData*> OnChangeVisual;
};

class VisualVariant : public engine::Behaviour {
  public:
    SS_CLASS(VisualVariant, engine::Behaviour)
    SS_FIELDS(_visual)
    engine::Ref<VisualData> _visual;

  protected:
    void WhenCreated() override;
    void AtFirstFrame() override;
    void WhenDestroyed() override;

  private:
    void Refresh(VisualData* selected);
};

template <class T>
class VisualChangeHandlerBase : public engine::Behaviour {
  public:
    SS_CLASS(VisualChangeHandlerBase, engine::Behaviour)
    SS_FIELDS(Visuals)

    static constexpr const char* SelectedIDKey = "Selected_Visual_ID";

    std::vector<engine::Ref<T>> Visuals;
    std::vector<T*> AvailableVisuals;
    T* Selected = nullptr;
    engine::Event<T*> SelectedChanged;

    std::string SelectedID() const {
        std::string fallback;
        for (const auto& v : Visuals)
            if (v && !v->IsLocked()) {
                fallback = v->ID;
                break;
            }
        return SaveSystem::Load<std::string>(SelectedIDKey, fallback);
    }
    void SetSelectedID(const std::string& id) { Select(id, true); }
    void SetSelected(T* visual) {
        if (visual && !visual->IsLocked()) Select(visual->ID, true);
    }
    void Unlock(T* visual, std::function<void()> onComplete) {
        if (!visual) return;
        visual->SetIsLocked(false);
        Select(visual->ID, true);
        if (onComplete && !visual->IsLocked()) onComplete();
    }
    void UpdateAvailableVisuals() {
        AvailableVisuals.clear();
        for (const auto& v : Visuals)
            if (v && !v->IsLocked()) AvailableVisuals.push_back(v.Get());
    }
    virtual void OnVisualChanged(T* visual) { SelectedChanged.Invoke(visual); }

  protected:
    void Select(const std::string& id, bool notify) {
        if (Visuals.empty()) return;
        SaveSystem::Save(SelectedIDKey, id);
        Selected = nullptr;
        for (const auto& v : Visuals)
            if (v && v->ID == id) {
                Selected = v.Get();
                break;
            }
        UpdateAvailableVisuals();
        if (notify) OnVisualChanged(Selected);
    }
};

class MaterialSwitcher : public engine::Behaviour {
  public:
    SS_CLASS(MaterialSwitcher, engine::Behaviour)
    SS_FIELDS()
    SS_METHODS(SwitchMaterials)
    void SwitchMaterials();
};

void RegisterVisualTypes();

}  // namespace game
