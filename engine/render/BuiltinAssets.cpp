/*
 * Builds the default materials and round textures in code, each on the first call that asks for
 * it. Function-local statics hold the results, so later calls return the same pointer. A material
 * that needs a texture calls that texture's getter while it is being built, which fixes the order
 * of creation. Ownership is given up once an object is set up, so nothing here deletes it.
 */
#include "engine/render/BuiltinAssets.h"

#include <cmath>
#include <vector>

namespace engine::internal {

namespace {

// Kept for the whole run on purpose: draws may refer to them until the last frame.
template <class T>
T* Keep(std::unique_ptr<T> p) {
    return p.release();
}

Texture* RadialTexture(int size, float power, const char* name) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The half-pixel step samples pixel centres and keeps the disc symmetric: at size 64,
            // columns 0 and 63 map to about -0.984 and 0.984.
            float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
            float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            // Corners lie beyond r = 1, where a negative base with a fractional power would give
            // NaN.
            float a = r >= 1 ? 0.0f : std::pow(1 - r, power);
            size_t i = (static_cast<size_t>(y) * size + x) * 4;
            px[i] = px[i + 1] = px[i + 2] = 255;
            px[i + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
    auto t = Texture::Create(size, size, px.data());
    t->SetName(name);
    return Keep(std::move(t));
}

Material* Unlit(const char* name, Material::BlendMode blend, const Texture* tex) {
    auto m = std::make_unique<Material>();
    m->SetName(name);
    m->SetShader(Material::ShaderKind::Unlit);
    m->SetBlend(blend);
    m->SetDoubleSided(true);
    m->SetMainTexture(const_cast<Texture*>(tex));
    return Keep(std::move(m));
}

}  // namespace

const Texture* BuiltinAssets::SoftDot() {
    static const Texture* t = RadialTexture(64, 1.5f, "Default-Particle");
    return t;
}

const Texture* BuiltinAssets::BlobTexture() {
    static const Texture* t = RadialTexture(64, 0.8f, "Blob-Shadow");
    return t;
}

const Material* BuiltinAssets::DefaultMaterial() {
    static const Material* m = [] {
        auto mat = std::make_unique<Material>();
        mat->SetName("Default-Material");
        return Keep(std::move(mat));
    }();
    return m;
}

const Material* BuiltinAssets::DefaultParticleMaterial() {
    static const Material* m = Unlit("Default-Particle", Material::BlendMode::Transparent, SoftDot());
    return m;
}

const Material* BuiltinAssets::DefaultLineMaterial() {
    static const Material* m = Unlit("Default-Line", Material::BlendMode::Transparent, nullptr);
    return m;
}

const Material* BuiltinAssets::BlobShadowMaterial() {
    static const Material* m = [] {
        Material* mat = Unlit("Blob-Shadow", Material::BlendMode::Transparent, BlobTexture());
        // Black tints the white texture, so its alpha alone shapes the shadow.
        mat->SetColor(Color(0, 0, 0, 1));
        mat->SetRenderQueue(2500);  // after opaque ground, before other transparent things
        return mat;
    }();
    return m;
}

}  // namespace engine::internal
