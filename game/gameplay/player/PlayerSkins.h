// PlayerSkins: the player's skin switcher, on the gun. It keeps a list of skin containers (scene
// objects and materials that belong to one skin, cycled with NextSkin / PreviousSkin, the chosen
// container's ID saved as "SkinIDG") and recolours the gun's renderers (body, accent, dark parts
// and the fill bar's lights) from the selected skin of SkinsManager under the current visual
// variant. It follows the skins manager (a skin bought or selected in the popup shows at once) and
// can show another skin for a while (Preview: the skin the player looks at in the popup).
//
// The skins record is the truth: at the start the saved container ID is brought to the selected
// skin's index when a container has that ID.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/gameplay/weapon/SuctionWeapon.h"
#include "game/meta/Skins.h"

namespace game {

class VisualData;

struct SkinPartContainer : public engine::Reflectable {
    SS_CLASS(SkinPartContainer, engine::Reflectable)
    SS_FIELDS(go, renderer, material)
    engine::Ref<engine::SceneObject> go;
    engine::Ref<engine::MeshRenderer> renderer;
    engine::Ref<engine::Material> material;
};

struct SkinContainer : public engine::Reflectable {
    SS_CLASS(SkinContainer, engine::Reflectable)
    SS_FIELDS(ID, skinPack, isStartLocked, price, Name)
    int ID = 0;
    std::vector<SkinPartContainer> skinPack;
    bool isStartLocked = false;
    int price = 0;
    std::string Name;

    // Saved as "True" / "False" under "SKIN_LOCKED_" + ID; isStartLocked until then.
    bool isLocked() const;
    void SetIsLocked(bool value) const;
    // Activates each part's object and gives its renderer a new copy of the part's material
    // (the renderer owns the copy).
    void Activate();
};

class PlayerSkins : public engine::Behaviour {
  public:
    SS_CLASS(PlayerSkins, engine::Behaviour)
    SS_FIELDS(containers, allDeactivateObjects, _bodyRenderers, _accentRenderers, _darkRenderers,
              _fillIndicator)
    SS_METHODS(NextSkin, PreviousSkin, UpdateSelected)

    static constexpr const char* SkinIDKey = "SkinIDG";  // GlobalParameters::SkinID reads it too

    static PlayerSkins* Instance() { return _instance.Get(); }

    std::vector<SkinContainer> containers;
    std::vector<engine::Ref<engine::SceneObject>> allDeactivateObjects;
    std::vector<engine::Ref<engine::MeshRenderer>> _bodyRenderers;
    std::vector<engine::Ref<engine::MeshRenderer>> _accentRenderers;
    std::vector<engine::Ref<engine::MeshRenderer>> _darkRenderers;
    engine::Ref<FillIndicator> _fillIndicator;
    int selectedIndex = 0;

    void NextSkin();
    void PreviousSkin();
    // Shows the selected container and the selected skin again (also ends a preview).
    void UpdateSelected();
    SkinContainer* GetSkinData(int& index);
    // Shows the gun in the skin of `skinIndex` without selecting or saving anything.
    void Preview(int skinIndex);
    // The skin the gun shows now.
    SkinData* ShownSkin() const { return _shown.Get(); }

  protected:
    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDestroyed() override;

  private:
    void Show();
    void Apply(SkinData* skin);
    void OnSelectedSkinChange(SkinData* skin);
    void OnChangeVisual(VisualData* visual);
    static inline engine::Ref<PlayerSkins> _instance;
    bool _started = false;
    engine::Ref<SkinData> _shown;
    std::vector<std::unique_ptr<engine::Material>> _lightsOn;
};

}  // namespace game
