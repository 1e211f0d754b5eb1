// Plain records of a level's sky and fog, and the handler that puts a sky material on the camera.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Skybox.h"

namespace game {

struct SkyColorParameters : public engine::Reflectable {
    SS_CLASS(SkyColorParameters, engine::Reflectable)
    SS_FIELDS(name, startColor, endColor, distance)
    std::string name;
    engine::Color startColor;
    engine::Color endColor;
    float distance = 0;
};

struct SkyParameters : public engine::Reflectable {
    SS_CLASS(SkyParameters, engine::Reflectable)
    SS_FIELDS(enabled, material, colors)
    bool enabled = true;
    engine::Ref<engine::Material> material;
    std::vector<SkyColorParameters> colors;
};

struct FogParameters : public engine::Reflectable {
    SS_CLASS(FogParameters, engine::Reflectable)
    SS_FIELDS(enabled, color, startDistance, endDistance)
    bool enabled = false;
    engine::Color color;
    float startDistance = 0;
    float endDistance = 0;
};

class SkyboxHandler : public engine::Behaviour {
  public:
    SS_CLASS(SkyboxHandler, engine::Behaviour)
    SS_FIELDS(_skybox)

    void Init(const SkyParameters& parameters);
    // Puts a private copy of the material on the sky (none is ignored).
    void SetMaterial(const engine::Material* material);
    engine::Material* CurrentMaterial() const { return _owned ? _owned.get() : _material.Get(); }

    engine::Ref<engine::Skybox> _skybox;

  private:
    engine::Ref<engine::Material> _material;
    std::unique_ptr<engine::Material> _owned;
};

}  // namespace game
