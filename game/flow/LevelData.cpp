#include "game/flow/LevelData.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Skybox.h"

namespace game {

void Background::Apply() {
    if (engine::SceneObject* tpl = Prefab.Get()) _instance.Reset(engine::Instantiate(tpl));
}

void Background::Clear() {
    if (engine::SceneObject* go = _instance.Get()) engine::Object::DestroyImmediate(go);
    _instance.Reset();
}

void Fog::Apply() {
    engine::RenderSettings::SetFog(IsEnable);
    engine::RenderSettings::SetFogColor(Color);
    engine::RenderSettings::SetFogStartDistance(StartDistance);
    engine::RenderSettings::SetFogEndDistance(EndDistance);
}

void Skybox::Apply() {
    // The scene-wide sky, and the main camera's own sky where it has one (it would hide the first).
    engine::RenderSettings::SetSkybox(Material.Get());
    if (engine::Camera* cam = engine::Camera::Main())
        if (auto* sky = cam->GetComponent<engine::Skybox>()) sky->SetMaterial(Material.Get());
}

}  // namespace game
