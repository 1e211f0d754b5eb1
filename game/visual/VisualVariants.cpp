/*
 * Keeps the selected look as an index in the save data and announces changes through
 * OnChangeVisual, on which VisualVariant objects switch themselves on or off. Locks and progress
 * of unlockable looks are saved under keys built from their ID. Material swaps and the sky handler
 * work apart from the selection. RegisterVisualTypes also gives the skins a function for reading
 * the selected look.
 */
#include "game/visual/VisualVariants.h"

#include <algorithm>
#include <cctype>

#include "engine/render/MeshRenderer.h"
#include "game/meta/Skins.h"
#include "game/persistence/SaveSystem.h"
#include "game/visual/SkyParameters.h"
#include "game/visual/VisualAidTypes.h"

namespace game {

namespace {
std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative char values
    // other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

// IsLockedAtStart counts only until a value is saved. The text is compared without regard to case,
// and anything other than "true" means unlocked.
bool UnlockableVisualData::IsLocked() const {
    std::string text = SaveSystem::Load<std::string>(ID + "_locked", IsLockedAtStart ? "True" : "False");
    return Lower(text) == "true";
}

void UnlockableVisualData::SetIsLocked(bool locked) {
    SaveSystem::Save<std::string>(ID + "_locked", locked ? "True" : "False");
}

int UnlockableVisualData::Progress() const {
    return SaveSystem::Load<int32_t>("PROGRESS_SELECTED_" + ID, 0);
}

void UnlockableVisualData::SetProgress(int value) {
    SaveSystem::Save<int32_t>("PROGRESS_SELECTED_" + ID, value);
}

std::string UnlockableVisualData::CurrentSelectedID() {
    // One key serves all variants, and "-1" stands for no selection.
    return SaveSystem::Load<std::string>("STATIC_Selected_ID_InProgress", "-1");
}

void UnlockableVisualData::SetCurrentSelectedID(const std::string& id) {
    SaveSystem::Save<std::string>("STATIC_Selected_ID_InProgress", id);
}

VisualConfig* VisualManager::Config() {
    return VisualConfig::Instance();
}

// The save holds a position in _allVisualVatiantsInGame, so reordering that list changes which
// look an existing save selects. Both -1 (nothing saved) and an index outside the list give the
// start variant.
VisualData* VisualManager::SelectedVisual() {
    VisualConfig* c = Config();
    const int index = SaveSystem::Load<int32_t>(SelectedKey, -1);
    if (index == -1) return c->_selectedFromStart.Get();
    // With three variants, a saved 3 or -2 ends here.
    if (index < 0 || index >= static_cast<int>(c->_allVisualVatiantsInGame.size())) {
        SS_LOG_ERROR("saved {} = {} names no visual variant (there are {}); showing the start variant",
                     SelectedKey, index, c->_allVisualVatiantsInGame.size());
        return c->_selectedFromStart.Get();
    }
    return c->_allVisualVatiantsInGame[static_cast<size_t>(index)].Get();
}

void VisualManager::SetSelectedVisual(VisualData* visual) {
    auto& all = Config()->_allVisualVatiantsInGame;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].Get() == visual) {
            // Saved before the event, so a listener that calls SelectedVisual already gets the new
            // look. If a variant is listed twice, its first position is saved.
            SaveSystem::Save<int32_t>(SelectedKey, static_cast<int32_t>(i));
            OnChangeVisual.Invoke(visual);
            return;
        }
    // Reached before anything is saved or announced, so the earlier selection stands.
    throw VisualError("виузал " + (visual ? visual->Name() : std::string("null")) +
                      " не задан в конфигах как используемый в игре!");
}

void VisualManager::NextVisual() {
    auto& all = Config()->_allVisualVatiantsInGame;
    if (all.empty()) return;
    VisualData* selected = SelectedVisual();
    // Stays 0 when the selected look is not in the list, so the step then goes to the second
    // entry. With three entries, index 2 wraps to (2 + 1) % 3 = 0.
    size_t index = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].Get() == selected) {
            index = i;
            break;
        }
    SetSelectedVisual(all[(index + 1) % all.size()].Get());
}

void VisualVariant::WhenCreated() {
    // The subscription lasts until destruction, not just while active: Refresh switches this very
    // object off, and it must still hear the event that brings it back.
    VisualManager::OnChangeVisual.Add(this, &VisualVariant::Refresh);
}

void VisualVariant::AtFirstFrame() {
    Refresh(VisualManager::SelectedVisual());
}

void VisualVariant::WhenDestroyed() {
    // The event is static and outlives this object, so a handler left in it would be called on a
    // destroyed one.
    VisualManager::OnChangeVisual.Remove(this, &VisualVariant::Refresh);
}

void VisualVariant::Refresh(VisualData* selected) {
    // Compared by pointer; an object without a _visual shows only when the selected look is null
    // too.
    GetSceneObject()->SetActive(_visual.Get() == selected);
}

void MaterialSwitcher::SwitchMaterials() {
    VisualConfig* c = VisualManager::Config();
    std::vector<engine::MeshRenderer*> renderers;
    GetComponentsInChildren(renderers, true);
    for (engine::MeshRenderer* r : renderers) {
        std::vector<engine::Material*> mats = r->SharedMaterials();
        bool changed = false;
        // The swaps run in order over the same array, so they can chain: with A to B followed by B
        // to C, a slot holding A ends as C.
        for (const MaterialSwitchConfig& sw : c->_materialSwitches) {
            // _setOriginalMaterials reverses the direction, turning replacements back into
            // originals.
            engine::Material* from = c->_setOriginalMaterials ? sw.replaceable.Get() : sw.original.Get();
            engine::Material* to = c->_setOriginalMaterials ? sw.original.Get() : sw.replaceable.Get();
            if (!from || !to) continue;
            // Matched by name, so a different material object with the same name is swapped as
            // well.
            for (engine::Material*& m : mats)
                if (m && m->Name() == from->Name()) {
                    m = to;
                    changed = true;
                }
        }
        if (changed) r->SetSharedMaterials(mats);
    }
}

void SkyboxHandler::Init(const SkyParameters& parameters) {
    if (!parameters.enabled) return;
    if (parameters.material) {
        SetMaterial(parameters.material.Get());
        return;
    }
    // With no material given, the sky keeps the one it has, which is noted here without a copy.
    if (engine::Skybox* sky = _skybox.Get()) _material.Reset(sky->GetMaterial());
}

void SkyboxHandler::SetMaterial(const engine::Material* material) {
    if (!material) return;
    // The handler owns the copy, so changes made through CurrentMaterial leave the source material
    // alone. Assigning it destroys the previous copy.
    _owned = material->Clone();
    _material.Reset(_owned.get());
    if (engine::Skybox* sky = _skybox.Get()) sky->SetMaterial(_owned.get());
}

namespace {
// What the skins look up their variant by (the skins sit below this layer).
engine::DataAsset* SelectedVisualForSkins() {
    try {
        return VisualManager::SelectedVisual();
    } catch (const std::exception&) {
        return nullptr;  // no visual configuration: the skins show their first look
    }
}
}  // namespace

void RegisterVisualTypes() {
    SkinsConfig::CurrentVisual = &SelectedVisualForSkins;
    engine::RegisterType<VisualData>();
    engine::RegisterType<UnlockableVisualData>();
    engine::RegisterType<MaterialSwitchConfig>();
    engine::RegisterType<VisualConfig>();
    engine::RegisterType<VisualVariant>();
    engine::RegisterType<MaterialSwitcher>();
    engine::RegisterType<SkyColorParameters>();
    engine::RegisterType<SkyParameters>();
    engine::RegisterType<FogParameters>();
    engine::RegisterType<SkyboxHandler>();
    RegisterVisualAidTypes();
}

}  // namespace game
