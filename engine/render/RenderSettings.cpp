/*
 * Holds the scene-wide look in one static Settings object that the getters and setters share, and
 * passes UI triangles on to the current UiBatch. Values take effect when the next frame is built,
 * because the render system reads them anew each frame.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/Material.h"
#include "engine/render/UiBatch.h"

namespace engine {

namespace {
struct Settings {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStart = 0;
    float fogEnd = 300;
    Color ambient{0.21f, 0.23f, 0.26f, 1};
    Ref<Material> skybox;
};
// A function-local static is built on first use, so even code running during static initialisation
// finds the defaults in place.
Settings& S() {
    static Settings s;
    return s;
}
}  // namespace

bool RenderSettings::Fog() {
    return S().fog;
}
void RenderSettings::SetFog(bool on) {
    S().fog = on;
}
Color RenderSettings::FogColor() {
    return S().fogColor;
}
void RenderSettings::SetFogColor(Color c) {
    S().fogColor = c;
}
float RenderSettings::FogStartDistance() {
    return S().fogStart;
}
void RenderSettings::SetFogStartDistance(float d) {
    S().fogStart = d;
}
float RenderSettings::FogEndDistance() {
    return S().fogEnd;
}
void RenderSettings::SetFogEndDistance(float d) {
    S().fogEnd = d;
}
Color RenderSettings::AmbientLight() {
    return S().ambient;
}
void RenderSettings::SetAmbientLight(Color c) {
    S().ambient = c;
}
Material* RenderSettings::Skybox() {
    return S().skybox.Get();
}
void RenderSettings::SetSkybox(Material* material) {
    S().skybox = material;
}

// Touches no settings; the triangles wait in the batch until a frame consumes and clears it.
void RenderSettings::SubmitUi(const UiVertex* verts, size_t count, const Texture* tex,
                              const RectInt* scissor) {
    UiBatch::Current().Submit(verts, count, tex, scissor);
}

void RenderSettings::SubmitUiWorld(const Matrix4x4& model, const UiVertex* verts, size_t count,
                                   const Texture* tex, const RectInt* scissor) {
    UiBatch::Current().SubmitWorld(model, verts, count, tex, scissor);
}

// Assigning a fresh Settings restores the member initialisers above, so a new field needs only its
// initialiser to be covered. Submitted UI is left alone.
void RenderSettings::Reset() {
    S() = Settings{};
}

}  // namespace engine
