// Light: the scene's sun. A directional light shines along its object's forward (+Z) axis; the
// brightest enabled one lights the frame. Ambient light is scene-wide (RenderSettings).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Light : public Behaviour {
  public:
    enum class LightType { Directional };

    SS_CLASS(Light, Behaviour)
    SS_FIELDS(_type, _color, _intensity)

    LightType Type() const { return _type; }
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    float Intensity() const { return _intensity; }
    void SetIntensity(float i) { _intensity = i < 0 ? 0 : i; }
    // Direction the light travels, in world space.
    Vector3 Direction() const;

    ~Light() override;
    static const std::vector<Light*>& AllLights();
    void WhenEnabled() override;
    void WhenDisabled() override;

  private:
    LightType _type = LightType::Directional;
    Color _color{1, 0.96f, 0.88f, 1};
    float _intensity = 1;
};

}  // namespace engine

SS_ENUM_NAMES(engine::Light::LightType, Directional)
