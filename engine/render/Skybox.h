// Skybox: a camera's own sky, drawn instead of RenderSettings::Skybox by the camera on the same
// object (when that camera clears with its sky).
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

class Skybox : public Behaviour {
  public:
    SS_CLASS(Skybox, Behaviour)
    SS_FIELDS(_material)

    Material* GetMaterial() const { return _material.Get(); }
    void SetMaterial(Material* m) { _material = m; }

  private:
    Ref<Material> _material;
};

}  // namespace engine
