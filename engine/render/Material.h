// Material: how a surface is shaded. A named JSON data asset ("$type": "Material") under
// Materials/; renderers share it or take their own copy (Renderer::GetMaterial).
//
// Index
//   Material::ShaderKind    Lit, Unlit, SkyGradient, SkyCube, SkyPanoramic
//   Material::BlendMode     Opaque, Transparent (alpha), Additive
//   Color / MainTexture / Emission / tiling    surface values
//   sky values              gradient colours and exponent, cube faces, panorama, rotation, exposure
//   SetColor / GetColor / HasProperty          by property name ("_Color", "_EmissionColor", ...)
//   Clone                   a copy named "<name> (Instance)"
//   IsTransparent / RenderQueue                sorting helpers for the renderer
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/render/UiBatch.h"

namespace engine {

class Material : public DataAsset {
  public:
    enum class ShaderKind { Lit, Unlit, SkyGradient, SkyCube, SkyPanoramic };
    enum class BlendMode { Opaque, Transparent, Additive };

    SS_CLASS(Material, DataAsset)
    SS_FIELDS(_shader, _blend, _color, _mainTexture, _emission, _tiling, _offset, _doubleSided, _fog,
              _renderQueue, _skyTopColor, _skyHorizonColor, _skyBottomColor, _skyExponent, _cubeFaces,
              _panorama, _skyRotation, _exposure)

    Material();
    ~Material() override;

    // A copy of every value, named "<name> (Instance)". The copy is not an asset.
    std::unique_ptr<Material> Clone() const;

    ShaderKind Shader() const { return _shader; }
    void SetShader(ShaderKind s) { _shader = s; }
    BlendMode Blend() const { return _blend; }
    void SetBlend(BlendMode b) { _blend = b; }
    bool IsTransparent() const { return _blend != BlendMode::Opaque; }
    bool IsSky() const { return _shader >= ShaderKind::SkyGradient; }

    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    Texture* MainTexture() const { return _mainTexture.Get(); }
    void SetMainTexture(Texture* t) { _mainTexture = t; }
    Color Emission() const { return _emission; }
    void SetEmission(Color c) { _emission = c; }
    Vector2 Tiling() const { return _tiling; }
    void SetTiling(Vector2 t) { _tiling = t; }
    Vector2 Offset() const { return _offset; }
    void SetOffset(Vector2 o) { _offset = o; }
    bool DoubleSided() const { return _doubleSided; }
    void SetDoubleSided(bool on) { _doubleSided = on; }
    bool ReceivesFog() const { return _fog; }
    void SetReceivesFog(bool on) { _fog = on; }
    // Draw order class: 2000 opaque, 3000 transparent unless set (> 0) in the asset.
    int RenderQueue() const { return _renderQueue > 0 ? _renderQueue : (IsTransparent() ? 3000 : 2000); }
    void SetRenderQueue(int q) { _renderQueue = q; }

    // Sky values.
    Color SkyTopColor() const { return _skyTopColor; }
    Color SkyHorizonColor() const { return _skyHorizonColor; }
    Color SkyBottomColor() const { return _skyBottomColor; }
    float SkyExponent() const { return _skyExponent; }
    void SetSkyColors(Color top, Color horizon, Color bottom) {
        _skyTopColor = top;
        _skyHorizonColor = horizon;
        _skyBottomColor = bottom;
    }
    void SetSkyExponent(float e) { _skyExponent = e; }
    // Cube faces in the order +X, -X, +Y, -Y, +Z, -Z.
    const std::vector<Ref<Texture>>& CubeFaces() const { return _cubeFaces; }
    void SetCubeFaces(std::vector<Ref<Texture>> faces) {
        _cubeFaces = std::move(faces);
        ++_cubeVersion;
    }
    uint64_t CubeVersion() const { return _cubeVersion; }
    Texture* Panorama() const { return _panorama.Get(); }
    void SetPanorama(Texture* t) { _panorama = t; }
    float SkyRotation() const { return _skyRotation; }
    void SetSkyRotation(float degrees) { _skyRotation = degrees; }
    float Exposure() const { return _exposure; }
    void SetExposure(float e) { _exposure = e; }

    // Colour properties by name: "_Color" (also "_BaseColor", "_TintColor"), "_EmissionColor",
    // "_SkyColor"/"_TopColor", "_HorizonColor", "_GroundColor"/"_BottomColor". Unknown names are ignored
    // by SetColor and read as white by GetColor.
    bool HasProperty(std::string_view name) const;
    void SetColor(std::string_view name, Color c);
    Color GetColor(std::string_view name) const;
    // Float properties: "_Exponent", "_Rotation", "_Exposure".
    void SetFloat(std::string_view name, float v);
    float GetFloat(std::string_view name) const;

    // GPU cubemap handle for sky materials (owned by the GL renderer).
    Texture::GpuHandle& CubeGpu() const { return _cubeGpu; }

  private:
    Color* ColorSlot(std::string_view name);
    ShaderKind _shader = ShaderKind::Lit;
    BlendMode _blend = BlendMode::Opaque;
    Color _color = Color::White();
    Ref<Texture> _mainTexture;
    Color _emission = Color::Black();
    Vector2 _tiling{1, 1};
    Vector2 _offset{0, 0};
    bool _doubleSided = false;
    bool _fog = true;
    int _renderQueue = 0;
    Color _skyTopColor{0.25f, 0.55f, 0.95f, 1};
    Color _skyHorizonColor{0.85f, 0.9f, 0.95f, 1};
    Color _skyBottomColor{0.55f, 0.5f, 0.45f, 1};
    float _skyExponent = 1.5f;
    std::vector<Ref<Texture>> _cubeFaces;
    Ref<Texture> _panorama;
    float _skyRotation = 0;
    float _exposure = 1;
    uint64_t _cubeVersion = 1;
    mutable Texture::GpuHandle _cubeGpu;
};

}  // namespace engine

SS_ENUM_NAMES(engine::Material::ShaderKind, Lit, Unlit, SkyGradient, SkyCube, SkyPanoramic)
SS_ENUM_NAMES(engine::Material::BlendMode, Opaque, Transparent, Additive)
