/*
 * Copies materials and maps property names to their fields. ColorSlot is the one place where
 * colour names and their aliases are matched, so the colour getter, setter and HasProperty agree;
 * float names are compared in each method and must be kept in step by hand.
 */
#include "engine/render/Material.h"

#include "engine/render/GpuGarbage.h"

namespace engine {

Material::Material() = default;

Material::~Material() {
    // Only queues the cubemap's name, so no GL context is needed here.
    if (_cubeGpu.name) internal::GpuGarbage::ReleaseTexture(_cubeGpu);
}

std::unique_ptr<Material> Material::Clone() const {
    auto copy = std::make_unique<Material>();
    CloneContext ctx;
    // The cubemap handle is not in SS_FIELDS and must stay with its owner: two holders would both
    // queue the same name for deletion.
    CopyFields(*copy, *this, ctx);
    copy->SetName(Name() + " (Instance)");
    return copy;
}

Color* Material::ColorSlot(std::string_view name) {
    if (name == "_Color" || name == "_BaseColor" || name == "_TintColor" || name == "_MainColor")
        return &_color;
    if (name == "_EmissionColor") return &_emission;
    if (name == "_SkyColor" || name == "_TopColor" || name == "_SkyTint") return &_skyTopColor;
    if (name == "_HorizonColor" || name == "_MiddleColor") return &_skyHorizonColor;
    if (name == "_GroundColor" || name == "_BottomColor") return &_skyBottomColor;
    return nullptr;
}

bool Material::HasProperty(std::string_view name) const {
    // The cast only lets const methods share ColorSlot; nothing is written through it.
    return const_cast<Material*>(this)->ColorSlot(name) != nullptr || name == "_MainTex" ||
           name == "_Exponent" || name == "_Rotation" || name == "_Exposure";
}

void Material::SetColor(std::string_view name, Color c) {
    if (Color* slot = ColorSlot(name)) *slot = c;
}

Color Material::GetColor(std::string_view name) const {
    if (const Color* slot = const_cast<Material*>(this)->ColorSlot(name)) return *slot;
    return Color::White();
}

void Material::SetFloat(std::string_view name, float v) {
    if (name == "_Exponent")
        _skyExponent = v;
    else if (name == "_Rotation")
        _skyRotation = v;
    else if (name == "_Exposure")
        _exposure = v;
}

float Material::GetFloat(std::string_view name) const {
    if (name == "_Exponent") return _skyExponent;
    if (name == "_Rotation") return _skyRotation;
    if (name == "_Exposure") return _exposure;
    return 0.0f;
}

}  // namespace engine
