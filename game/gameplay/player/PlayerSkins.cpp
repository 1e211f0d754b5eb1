/*
 * Switches the gun's look between skins, both by turning scene objects on and by recolouring
 * renderers. Each change of look ends in Apply, which paints the skin's colours and remembers the
 * skin in _shown; Show comes before it when a container is involved, and also saves that
 * container's ID. Events from SkinsManager and VisualManager lead here as well, from creation
 * until destruction. Container IDs double as skin indexes in the config, which is what ties the
 * two lists together.
 */
#include "game/gameplay/player/PlayerSkins.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/gameplay/weapon/SuctionWeapon.h"
#include "game/persistence/SaveSystem.h"
#include "game/visual/VisualVariants.h"

namespace game {

namespace {

engine::Color Lerp(engine::Color a, engine::Color b, float t) {
    // Exact at both ends, so the first and last lights are the skin's own colours.
    const float u = 1.0f - t;
    return {a.r * u + b.r * t, a.g * u + b.g * t, a.b * u + b.b * t, a.a * u + b.a * t};
}

void Paint(const std::vector<engine::Ref<engine::MeshRenderer>>& renderers, engine::Color c) {
    for (const auto& r : renderers)
        if (engine::MeshRenderer* mr = r.Get()) mr->GetMaterial()->SetColor(c);
}

}  // namespace

// SkinContainer -----------------------------------------------------------------------------------
bool SkinContainer::isLocked() const {
    const std::string v =
        SaveSystem::Load("SKIN_LOCKED_" + std::to_string(ID), isStartLocked ? "True" : "False");
    // Anything saved other than exactly "True" counts as unlocked.
    return v == "True";
}

void SkinContainer::SetIsLocked(bool value) const {
    SaveSystem::Save("SKIN_LOCKED_" + std::to_string(ID), std::string(value ? "True" : "False"));
}

void SkinContainer::Activate() {
    for (SkinPartContainer& part : skinPack) {
        if (engine::SceneObject* go = part.go.Get()) go->SetActive(true);
        if (engine::MeshRenderer* r = part.renderer.Get()) {
            r->SetSharedMaterial(part.material.Get());
            // Called for its effect alone: it makes the renderer's own copy, so that later
            // painting leaves the shared material as it is. It must follow SetSharedMaterial,
            // which puts the shared one in place.
            if (part.material) r->GetMaterial();
        }
    }
}

// PlayerSkins -------------------------------------------------------------------------------------
void PlayerSkins::WhenCreated() {
    _instance.Reset(this);
    SkinsManager::SelectedSkinChange.Add(this, &PlayerSkins::OnSelectedSkinChange);
    VisualManager::OnChangeVisual.Add(this, &PlayerSkins::OnChangeVisual);
}

void PlayerSkins::WhenDestroyed() {
    SkinsManager::SelectedSkinChange.Remove(this, &PlayerSkins::OnSelectedSkinChange);
    VisualManager::OnChangeVisual.Remove(this, &PlayerSkins::OnChangeVisual);
    if (_instance.Get() == this) _instance.Reset();
}

void PlayerSkins::WhenEnabled() {
    if (_started) return;
    _started = true;
    if (!containers.empty()) {
        // The skins record decides which skin is worn; the saved container ID follows it.
        const int selected = SkinsManager::SelectedSkinIndex();
        const bool held = std::any_of(containers.begin(), containers.end(),
                                      [selected](const SkinContainer& c) { return c.ID == selected; });
        int id = SaveSystem::Load<int32_t>(SkinIDKey, 0);
        // With containers 0, 1 and 2, a saved 0 and a selected skin 2, the ID 2 is saved and
        // shown. If no container has the selected index, the saved ID stays, and if that is
        // unknown too, the first container is taken.
        if (held && id != selected) SaveSystem::Save<int32_t>(SkinIDKey, id = selected);
        const bool found = std::any_of(containers.begin(), containers.end(),
                                       [id](const SkinContainer& c) { return c.ID == id; });
        if (!found) {
            selectedIndex = 0;
            SaveSystem::Save<int32_t>(SkinIDKey, id = containers[0].ID);
        }
        for (size_t i = 0; i < containers.size(); ++i)
            if (containers[i].ID == id) {
                selectedIndex = static_cast<int>(i);
                break;
            }
    }
    UpdateSelected();
}

void PlayerSkins::NextSkin() {
    if (containers.empty()) return;
    selectedIndex = selectedIndex + 1 >= static_cast<int>(containers.size()) ? 0 : selectedIndex + 1;
    Show();
}

void PlayerSkins::PreviousSkin() {
    if (containers.empty()) return;
    selectedIndex = selectedIndex - 1 < 0 ? static_cast<int>(containers.size()) - 1 : selectedIndex - 1;
    Show();
}

void PlayerSkins::UpdateSelected() {
    if (!containers.empty()) {
        selectedIndex = std::clamp(selectedIndex, 0, static_cast<int>(containers.size()) - 1);
        Show();
        return;
    }
    Apply(SkinsManager::SelectedSkin());
}

SkinContainer* PlayerSkins::GetSkinData(int& index) {
    index = selectedIndex;
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(containers.size())) return nullptr;
    return &containers[static_cast<size_t>(selectedIndex)];
}

void PlayerSkins::Show() {
    // Everything goes off before the container's parts go on, so an object in both lists ends up
    // active. Activate also has to precede Apply, because it replaces the materials that Apply
    // paints.
    for (auto& o : allDeactivateObjects)
        if (engine::SceneObject* go = o.Get()) go->SetActive(false);
    int index = 0;
    SkinContainer* c = GetSkinData(index);
    if (!c) return;
    // Locking belongs to the skins record: the container is shown and its ID kept whatever its
    // own saved flag says.
    c->Activate();
    SaveSystem::Save<int32_t>(SkinIDKey, c->ID);
    SkinsConfig* config = SkinsManager::Config();
    Apply(config && c->ID >= 0 && c->ID < config->Count() ? config->GetSkin(c->ID)
                                                          : SkinsManager::SelectedSkin());
}

void PlayerSkins::Preview(int skinIndex) {
    SkinsConfig* c = SkinsManager::Config();
    if (!c || skinIndex < 0 || skinIndex >= c->Count()) return;
    Apply(c->GetSkin(skinIndex));
}

// The skin is turned into its config index, and the first container with that ID is shown. Without
// one only the colours change and selectedIndex stays.
void PlayerSkins::OnSelectedSkinChange(SkinData* skin) {
    SkinsConfig* c = SkinsManager::Config();
    const int index = c && skin ? c->GetSkinIndex(skin) : -1;
    for (size_t i = 0; i < containers.size(); ++i)
        if (containers[i].ID == index) {
            selectedIndex = static_cast<int>(i);
            Show();
            return;
        }
    Apply(skin);
}

void PlayerSkins::OnChangeVisual(VisualData*) {
    SkinsConfig* c = SkinsManager::Config();
    SkinData* shown = _shown.Get();
    // _shown may be a previewed skin, so a change of variant keeps the preview. The index is used
    // to ask the config for the skin again; -1 falls back to the selected skin.
    const int index = c && shown ? c->GetSkinIndex(shown) : -1;
    Apply(index >= 0 ? c->GetSkin(index) : SkinsManager::SelectedSkin());
}

void PlayerSkins::Apply(SkinData* skin) {
    if (!skin) return;
    _shown.Reset(skin);
    Paint(_bodyRenderers, skin->Body);
    Paint(_accentRenderers, skin->Accent);
    Paint(_darkRenderers, skin->Dark);
    FillIndicator* fill = _fillIndicator.Get();
    if (!fill) return;
    // The lights get materials of this gun's own, made once and recoloured from then on.
    if (_lightsOn.empty()) {
        for (auto& m : fill->_onIndicatorMaterials) {
            if (!m) continue;
            _lightsOn.push_back(m->Clone());
            // The indicator only refers to the clone, and _lightsOn owns it. The address holds
            // when the vector grows, since its elements are pointers.
            m.Reset(_lightsOn.back().get());
        }
    }
    const size_t n = _lightsOn.size();
    // Five lights get t = 0, 0.25, 0.5, 0.75 and 1; a single one gets 0 instead of a division by
    // zero.
    for (size_t i = 0; i < n; ++i)
        _lightsOn[i]->SetColor(
            Lerp(skin->LightLow, skin->LightHigh, n > 1 ? static_cast<float>(i) / (n - 1) : 0.0f));
    // Puts the clones on the meshes, which may still carry the materials that the first Apply has
    // just replaced.
    fill->Refresh();
}

}  // namespace game
