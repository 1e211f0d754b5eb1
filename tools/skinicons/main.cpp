// skinicons: the pictures of the skins and of the coin, drawn by the game's own renderer on a hidden
// GL context (SDL's offscreen driver needs no display). For each skin of Configs/SkinsConfig and
// each visual variant it lists, the gun of the player prefab is shown in that skin with its fill
// bar lit and written to the skin's Icon path; the coin goes to UI/Coin. The background is
// transparent, so the pictures sit on any card.
//
//   SDL_VIDEODRIVER=offscreen skinicons [--out DIR] [--size PIXELS]
//
// DIR is the folder that holds Resources/ (default: the asset tree).
#include <SDL.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "game/GameBoot.h"
#include "game/gameplay/player/PlayerSkins.h"
#include "game/visual/VisualVariants.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// A transparent one-pixel PNG: stands in for an icon not drawn yet, so the skins load.
const unsigned char kBlankPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
    0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x00, 0x02, 0x00, 0x00, 0x05, 0x00,
    0x01, 0x7A, 0x5E, 0xAB, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Owns the hidden window and its context. main opens it before booting the game, because the
// renderer draws into this context, and it goes out of scope only after game::Shutdown has run.
struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // The attributes come before the window because SDL reads them when it creates the window and
    // the context. On failure the parts already made stay in the members for the destructor, and
    // SDL_GetError tells the caller why.
    bool Open(int size) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        window = SDL_CreateWindow("skinicons", 0, 0, size, size, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return false;
        context = SDL_GL_CreateContext(window);
        if (!context) return false;
        SDL_GL_MakeCurrent(window, context);
        return true;
    }
    ~GlWindow() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Depth-first search that returns the first object of that name, the root included. A null root
// gives null, so main can chain lookups (player, then Gun, then Model) and check only the last
// result.
SceneObject* FindIn(SceneObject* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->Name() == name) return root;
    for (Transform* c : root->GetTransform()->Children())
        if (SceneObject* f = FindIn(c->GetSceneObject(), name)) return f;
    return nullptr;
}

// The renderers of the copy that stand where the template's renderers stand (the gun's parts have
// names of their own).
void MapRenderers(const std::vector<Ref<MeshRenderer>>& from, SceneObject* copy,
                  std::vector<Ref<MeshRenderer>>& to) {
    // Matches by object name, so a template part missing from the copy is dropped and `to` may end
    // up shorter than `from`. Two parts sharing a name would both map to the first one found.
    for (const auto& r : from)
        if (r)
            if (SceneObject* o = FindIn(copy, r->GetSceneObject()->Name()))
                to.emplace_back(o->GetComponent<MeshRenderer>());
}

// World box around the renderers under `root`, as centre and half size: x from -1 to 3 gives
// centre 1, extent 2. The limits start inside out so that the first box replaces both. With no
// usable renderer the extents come out negative, the same kind of box the loop skips.
Bounds BoundsOf(SceneObject* root) {
    std::vector<MeshRenderer*> renderers;
    root->GetComponentsInChildren(renderers);
    Vector3 lo(1e9f), hi(-1e9f);
    for (MeshRenderer* r : renderers) {
        Bounds b = r->WorldBounds();
        if (b.extents.x < 0) continue;
        lo = glm::min(lo, b.Min());
        hi = glm::max(hi, b.Max());
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// Frames `target` from the front-left and slightly above, filling most of the picture.
void Aim(Camera* camera, const Bounds& b, Vector3 direction) {
    // Treats the box as a sphere of its half diagonal and backs off until that just fits the view,
    // with 2% to spare. At the 30 degree view set in main, tan 15 is 0.268, so the camera stands
    // about 3.81 radii away. The field of view must therefore be set before this call.
    const float radius = Vec::Magnitude(b.extents);
    const float distance = radius / std::tan(camera->FieldOfView() * 0.5f * Mathf::Deg2Rad) * 1.02f;
    Transform* t = camera->GetTransform();
    // `direction` is the way the camera looks, so it stands on the opposite side of the centre.
    // The position goes first, since LookAt turns the camera from where it stands.
    t->SetPosition(b.center - Vec::Normalized(direction) * distance);
    t->LookAt(b.center);
}

// The frame is read back opaque, so the picture is drawn twice, over black and over white: where
// the two differ the background shows through, which gives each pixel's coverage and its colour.
bool Shoot(RenderSystem* render, Camera* camera, const fs::path& scratch, const fs::path& file) {
    fs::create_directories(file.parent_path());
    const fs::path over[2] = {scratch / "black.png", scratch / "white.png"};
    // Both captures must show the same pose: anything that moved between them would differ and be
    // taken for transparency.
    for (int k = 0; k < 2; ++k) {
        camera->SetBackgroundColor(k == 0 ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1});
        for (int i = 0; i < 2; ++i) Engine::Instance().Tick();
        if (!render->SaveScreenshot(over[k].string())) return false;
    }
    int w = 0, h = 0, n = 0, w2 = 0, h2 = 0;
    unsigned char* black = stbi_load(over[0].string().c_str(), &w, &h, &n, 4);
    unsigned char* white = stbi_load(over[1].string().c_str(), &w2, &h2, &n, 4);
    // One index walks both pictures below, so they must have the same size. The 4 passed to
    // stbi_load gives four channels whatever the file holds.
    bool ok = black && white && w == w2 && h == h2;
    if (ok) {
        std::vector<unsigned char> out(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < out.size(); i += 4) {
            int spread = 0;
            for (int c = 0; c < 3; ++c) spread += white[i + c] - black[i + c];
            // The mean channel difference, rounded, is the share of background. Bare background
            // differs by 765 in all, giving alpha 0; an opaque pixel by 0, giving 255. Black 100
            // and white 227 in each channel sum to 381, so alpha is 128. The clamp catches a pixel
            // that came out darker over white.
            const int alpha = std::clamp(255 - (spread + 1) / 3, 0, 255);
            // The capture over black holds the colour already multiplied by coverage, so it is
            // divided out again: 100 * 255 / 128 gives 199. Alpha 0 has no colour to recover and
            // would divide by zero.
            for (int c = 0; c < 3; ++c)
                out[i + c] =
                    alpha > 0 ? static_cast<unsigned char>(std::min(255, black[i + c] * 255 / alpha)) : 0;
            out[i + 3] = static_cast<unsigned char>(alpha);
        }
        ok = stbi_write_png(file.string().c_str(), w, h, 4, out.data(), w * 4) != 0;
    }
    stbi_image_free(black);
    stbi_image_free(white);
    return ok;
}

}  // namespace

// Prepares blank icons, opens the GL window, boots the game on it, stages one gun model and then
// the coin, and shoots each picture. A failed picture is counted and the rest still run; the exit
// code is 1 if any failed.
int main(int argc, char** argv) {
    CLI::App app{"Draws the skin and coin icons through the game's renderer."};
    // Moves only where the pictures are written; the assets are read from SS_ASSETS_DIR either
    // way.
    std::string out = std::string(SS_ASSETS_DIR);
    int size = 256;
    app.add_option("--out", out, "folder that holds Resources/ (default: the asset tree)");
    app.add_option("--size", size, "width and height of each picture in pixels")->check(CLI::Range(32, 1024));
    CLI11_PARSE(app, argc, argv);
    // Has to happen before GlWindow::Open starts SDL video. A driver chosen by the caller is kept.
    if (!getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);

    // The process id keeps runs at the same time out of each other's files.
    const fs::path scratch = fs::temp_directory_path() / ("skinicons-" + std::to_string(getpid()));
    fs::create_directories(scratch / "data");
    // Icons not drawn yet read as blank pictures from a folder searched after the assets.
    {
        const fs::path dir = fs::path(SS_ASSETS_DIR) / "Resources/Skins";
        if (fs::is_directory(dir))
            for (const auto& e : fs::recursive_directory_iterator(dir)) {
                if (e.path().extension() != ".json") continue;
                std::ifstream f(e.path());
                // With exceptions turned off, a broken file parses to a discarded value, which
                // is_object() then rejects.
                const Json skin = Json::parse(f, nullptr, false);
                if (!skin.is_object() || !skin.contains("Icon") || !skin["Icon"].is_string()) continue;
                // Written even for a skin whose icon already exists; the order of the roots below
                // lets the real one win.
                const fs::path png = scratch / "Resources" / (skin["Icon"].get<std::string>() + ".png");
                fs::create_directories(png.parent_path());
                std::ofstream(png, std::ios::binary)
                    .write(reinterpret_cast<const char*>(kBlankPng), sizeof kBlankPng);
            }
    }

    GlWindow gl;
    if (!gl.Open(size)) {
        std::fprintf(stderr, "skinicons: no GL context: %s\n", SDL_GetError());
        return 1;
    }
    Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources", (scratch / "Resources").string(),
                         std::string(SS_GENERATED_ASSETS_DIR) + "/Resources"});
    BootOptions o;
    o.engine.headless = true;
    o.engine.deterministic = true;
    o.dataDir = (scratch / "data").string();
    o.screen = {size, size};
    SDL_Window* w = gl.window;
    o.renderer = RenderSystem::CreateGl(false, [w] {
        Vector2Int s;
        SDL_GL_GetDrawableSize(w, &s.x, &s.y);
        return s;
    });
    if (!game::Boot(std::move(o))) return 1;
    RenderSystem* render = BootedRenderer();
    int failed = 0;
    {
        SceneLoader::CreateScene("Icons");
        RenderSettings::SetFog(false);
        RenderSettings::SetAmbientLight({0.55f, 0.57f, 0.62f, 1});
        SceneObject* camGo = SceneObject::Create("Camera");
        auto* camera = camGo->AddComponent<Camera>();
        // Shoot works out coverage from a plain background, so nothing but a solid colour may be
        // drawn behind the model.
        camera->SetClearFlags(Camera::ClearFlags::SolidColor);
        camera->SetBackgroundColor({0, 0, 0, 0});
        camera->SetFieldOfView(30);
        SceneObject* sun = SceneObject::Create("Sun");
        sun->AddComponent<Light>()->SetIntensity(1.1f);
        sun->GetTransform()->SetEulerAngles({50, -40, 0});

        auto* player = Resources::Load<SceneObject>("Prefabs/Player/Player");
        SceneObject* gunTpl = FindIn(player, "Gun");
        SceneObject* modelTpl = FindIn(gunTpl, "Model");
        game::PlayerSkins* skinsTpl = gunTpl ? gunTpl->GetComponent<game::PlayerSkins>() : nullptr;
        game::SkinsConfig* config = game::SkinsManager::Config();
        if (!modelTpl || !skinsTpl || !config) {
            std::fprintf(stderr,
                         "skinicons: the player prefab has no gun model with skins, or no skins config\n");
            game::Shutdown();
            return 1;
        }
        // Only the model is copied, then moved to the origin unrotated so that the view direction
        // relates to its own axes.
        SceneObject* model = Instantiate(modelTpl);
        model->GetTransform()->SetPosition({0, 0, 0});
        model->GetTransform()->SetRotation(Quat::Identity());
        // In the prefab this component sits on the gun, above the model, so the copy needs one of
        // its own, pointed at the copy's renderers.
        auto* skins = model->AddComponent<game::PlayerSkins>();
        MapRenderers(skinsTpl->_bodyRenderers, model, skins->_bodyRenderers);
        MapRenderers(skinsTpl->_accentRenderers, model, skins->_accentRenderers);
        MapRenderers(skinsTpl->_darkRenderers, model, skins->_darkRenderers);
        if (SceneObject* lights = FindIn(model, "FillLights")) {
            auto* fill = lights->GetComponent<game::FillIndicator>();
            skins->_fillIndicator.Reset(fill);
            if (fill) fill->Init(10, 10);  // every light on: the skin's whole gradient
        }
        // Aimed once, before the loop, so every skin is shown at the same size and angle.
        Aim(camera, BoundsOf(model), {-1.0f, -0.75f, 0.3f});
        for (int i = 0; i < config->Count(); ++i)
            for (const auto& v :
                 config->UnlockedSkinsByGameProgress[static_cast<size_t>(i)].SkinVariantsByVisual) {
                game::SkinData* skin = v.Skin.Get();
                if (!skin || !skin->Icon) continue;
                // Preview is given only the skin's index, so the visual has to be selected first.
                game::VisualManager::SetSelectedVisual(dynamic_cast<game::VisualData*>(v.Visual.Get()));
                skins->Preview(i);
                // The file name comes from the loaded icon, which is why an icon not drawn yet
                // needs its blank.
                const fs::path file =
                    fs::path(out) / "Resources" / (Resources::PathOf(skin->Icon.Get()) + ".png");
                if (!Shoot(render, camera, scratch, file)) ++failed;
            }
        // Otherwise the gun would stand in the coin's picture.
        model->SetActive(false);

        // The coin: a thick gold disc with a raised lighter face, turned toward the camera.
        SceneObject* coin = SceneObject::Create("Coin");
        auto addDisc = [coin](const char* name, float diameter, float height, float y, Color c) {
            SceneObject* d = SceneObject::Create(name, coin->GetTransform());
            d->AddComponent<MeshFilter>()->SetOwnedMesh(Mesh::CreateCylinder(diameter, height, 40, false));
            d->AddComponent<MeshRenderer>()->GetMaterial()->SetColor(c);
            d->GetTransform()->SetLocalPosition({0, y, 0});
        };
        // Each narrower disc is thicker and set slightly higher, so it stands out of the one
        // around it and no two faces share a plane.
        addDisc("Edge", 1.0f, 0.16f, 0, {0.85f, 0.6f, 0.12f, 1});
        addDisc("Face", 0.78f, 0.2f, 0.005f, {1.0f, 0.82f, 0.24f, 1});
        addDisc("Mark", 0.3f, 0.24f, 0.01f, {0.95f, 0.7f, 0.16f, 1});
        // Turned before Aim, because BoundsOf measures the coin in world space.
        coin->GetTransform()->SetEulerAngles({70, 0, 18});
        Aim(camera, BoundsOf(coin), {0, -0.15f, 1});
        if (!Shoot(render, camera, scratch, fs::path(out) / "Resources/UI/Coin.png")) ++failed;
    }
    // Runs while the GL context is still alive, and before the scratch folder holding the game's
    // data is removed.
    game::Shutdown();
    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (failed) std::fprintf(stderr, "skinicons: %d pictures failed\n", failed);
    return failed ? 1 : 0;
}
