// The demo scene drawn by the GL renderer on a GL 3.3 core and on a GLES 3.0 context (SDL's
// offscreen driver), compared with reference images made by this same renderer.
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>

#include "RenderTestSupport.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Skybox.h"
#include "engine/render/UiBatch.h"
#include "tests/support/ReferenceImage.h"

using namespace engine;

namespace {

const char* kHowToRegenerate =
    "If the change to the picture is intended, regenerate the references with scripts/make-reference-images "
    "and look at them before committing.";

std::filesystem::path ReferenceDir() {
    return std::filesystem::path(SS_ASSETS_DIR) / ".." / "tests" / "engine" / "render" / "reference";
}

class DemoScreenshot : public rendertest::RenderFixture, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        try {
            _context = std::make_unique<rendertest::OffscreenContext>(GetParam(), 540, 960);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no GL context here: " << e.what();
        }
        RenderFixture::SetUp();
    }
    void TearDown() override {
        if (!_context) return;
        RenderFixture::TearDown();
        _context.reset();
    }
    std::unique_ptr<RenderSystem> MakeRenderSystem() override {
        SDL_Window* w = _context->Window();
        return RenderSystem::CreateGl(GetParam(), [w] {
            Vector2Int s;
            SDL_GL_GetDrawableSize(w, &s.x, &s.y);
            return s;
        });
    }
    std::unique_ptr<rendertest::OffscreenContext> _context;
};

}  // namespace

TEST_P(DemoScreenshot, MatchesTheReferenceImage) {
    const bool gles = GetParam();
    const std::string name = gles ? "Demo-gles30.png" : "Demo-gl33.png";
    ASSERT_TRUE(SceneLoader::LoadScene("Demo"));
    ASSERT_NE(Camera::Main(), nullptr);
    EXPECT_TRUE(RenderSettings::Fog()) << "the scene's render settings were applied";
    ASSERT_NE(RenderSettings::Skybox(), nullptr);

    Frames(19);
    // A UI square at the bottom-left corner, drawn over the scene.
    UiVertex quad[6] = {{{10, 10}, {0, 0}, Color::Red()}, {{50, 10}, {1, 0}, Color::Red()},
                        {{50, 50}, {1, 1}, Color::Red()}, {{10, 10}, {0, 0}, Color::Red()},
                        {{50, 50}, {1, 1}, Color::Red()}, {{10, 50}, {0, 1}, Color::Red()}};
    RenderSettings::SubmitUi(quad, 6, nullptr, nullptr);
    Frames(1);

    auto* gl = dynamic_cast<GlRenderBackend*>(render->Backend());
    ASSERT_NE(gl, nullptr);
    EXPECT_GT(gl->DrawCalls(), 8u);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(gl->ReadPixels(px, w, h));
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    auto at = [&](int x, int yFromTop) { return &px[(static_cast<size_t>(yFromTop) * w + x) * 4]; };
    // Plain facts about the picture before any comparison: blue sky on top, the red UI square
    // at the bottom-left, the warm floor below the horizon.
    const uint8_t* sky = at(270, 5);
    EXPECT_GT(sky[2], sky[0]) << "sky at the top";
    const uint8_t* ui = at(30, 930);
    EXPECT_EQ(ui[0], 255);
    EXPECT_EQ(ui[1], 0);
    const uint8_t* floor = at(100, 900);
    EXPECT_GT(floor[0], floor[2]) << "sand-coloured floor at the bottom";

    std::filesystem::path ref = ReferenceDir() / name;
    testsupport::ExpectMatchesReference(
        px, w, h, ref, std::filesystem::path(SS_BUILD_DIR) / "render-test-output",
        [&](const std::string& f) { return render->SaveScreenshot(f); }, kHowToRegenerate);
}

INSTANTIATE_TEST_SUITE_P(Contexts, DemoScreenshot, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "GLES30" : "GL33"; });

// Each sky kind and the fog, checked by the colour at the middle of the frame.
TEST_P(DemoScreenshot, SkyKindsAndFogReachThePixels) {
    Camera* cam = MakeCamera({0, 0, 0});
    cam->GetSceneObject()->SetTag("MainCamera");
    auto* gl = dynamic_cast<GlRenderBackend*>(render->Backend());
    ASSERT_NE(gl, nullptr);
    auto centre = [&] {
        Frames(1);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(gl->ReadPixels(px, w, h));
        const uint8_t* p = &px[(static_cast<size_t>(h / 2) * w + w / 2) * 4];
        return Vector3(p[0], p[1], p[2]);
    };
    auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> px(4 * 4 * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = r;
            px[i + 1] = g;
            px[i + 2] = b;
            px[i + 3] = 255;
        }
        return Texture::Create(4, 4, px.data());
    };

    Material gradient;
    gradient.SetShader(Material::ShaderKind::SkyGradient);
    gradient.SetSkyColors(Color::Blue(), Color::Green(), Color::Red());
    RenderSettings::SetSkybox(&gradient);
    EXPECT_NEAR(glm::distance(centre(), Vector3(0, 255, 0)), 0.0f, 3.0f) << "horizon colour straight ahead";
    cam->GetTransform()->SetRotation(Quat::Euler(-89, 0, 0));
    EXPECT_GT(centre().z, 200) << "top colour straight up";
    cam->GetTransform()->SetRotation(Quat::Identity());

    // Cube faces +X, -X, +Y, -Y, +Z, -Z: straight ahead (+Z) shows the fifth one.
    std::vector<std::unique_ptr<Texture>> faces;
    const uint8_t colours[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                   {255, 255, 0}, {255, 0, 255}, {0, 255, 255}};
    std::vector<Ref<Texture>> refs;
    for (const auto& c : colours) {
        faces.push_back(solid(c[0], c[1], c[2]));
        refs.emplace_back(faces.back().get());
    }
    Material cube;
    cube.SetShader(Material::ShaderKind::SkyCube);
    cube.SetCubeFaces(refs);
    RenderSettings::SetSkybox(&cube);
    EXPECT_NEAR(glm::distance(centre(), Vector3(255, 0, 255)), 0.0f, 3.0f);

    auto pano = solid(200, 120, 40);
    Material panorama;
    panorama.SetShader(Material::ShaderKind::SkyPanoramic);
    panorama.SetPanorama(pano.get());
    RenderSettings::SetSkybox(&panorama);
    EXPECT_NEAR(glm::distance(centre(), Vector3(200, 120, 40)), 0.0f, 3.0f);

    // A camera's own sky wins over the scene's.
    cam->GetSceneObject()->AddComponent<Skybox>()->SetMaterial(&gradient);
    EXPECT_NEAR(glm::distance(centre(), Vector3(0, 255, 0)), 0.0f, 3.0f);

    // Past the fog's end a lit object takes the fog colour exactly.
    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor(Color(0.5f, 0.25f, 1, 1));
    RenderSettings::SetFogStartDistance(5);
    RenderSettings::SetFogEndDistance(20);
    rendertest::RenderFixture::MakeCube({0, 0, 30})->GetTransform()->SetLocalScale({20, 20, 1});
    EXPECT_NEAR(glm::distance(centre(), Vector3(127.5f, 63.75f, 255)), 0.0f, 2.0f);
}

// A one-byte texture (glyph coverage) goes up as R8 and is drawn as white with that alpha, on the
// screen and on a world-space canvas; a colour texture drawn next keeps its own colours.
TEST_P(DemoScreenshot, AnAlpha8TextureDrawsItsCoverageAsWhite) {
    Camera* cam = MakeCamera({0, 0, 0});
    cam->GetSceneObject()->SetTag("MainCamera");
    cam->SetClearFlags(Camera::ClearFlags::SolidColor);
    cam->SetBackgroundColor({0, 0, 0, 1});
    const uint8_t coverage[2] = {255, 128};  // left texel full, right half
    auto alpha = Texture::Create(2, 1, coverage, Texture::Format::Alpha8);
    alpha->SetFilter(Texture::Filter::Nearest);
    const uint8_t red[4] = {255, 0, 0, 255};
    auto colour = Texture::Create(1, 1, red);
    const Color tint(0.2f, 0.6f, 1.0f, 1.0f);
    auto quad = [&](float x0, float y0, float x1, float y1, Color c, UiVertex* v) {
        v[0] = {{x0, y0}, {0, 0}, c};
        v[1] = {{x1, y0}, {1, 0}, c};
        v[2] = {{x1, y1}, {1, 1}, c};
        v[3] = {{x0, y0}, {0, 0}, c};
        v[4] = {{x1, y1}, {1, 1}, c};
        v[5] = {{x0, y1}, {0, 1}, c};
    };
    UiVertex screen[6], after[6], world[6];
    quad(10, 10, 110, 60, tint, screen);
    quad(10, 100, 60, 150, Color::White(), after);
    quad(-100, -50, 100, 50, tint, world);  // canvas pixels; 1 cm each, 5 m ahead
    RenderSettings::SubmitUi(screen, 6, alpha.get(), nullptr);
    RenderSettings::SubmitUi(after, 6, colour.get(), nullptr);
    RenderSettings::SubmitUiWorld(
        glm::translate(Matrix4x4(1.0f), Vector3(0, 0, 5)) * glm::scale(Matrix4x4(1.0f), Vector3(0.01f)),
        world, 6, alpha.get());
    Frames(1);

    auto* gl = dynamic_cast<GlRenderBackend*>(render->Backend());
    ASSERT_NE(gl, nullptr);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(gl->ReadPixels(px, w, h));
    auto at = [&](int x, int yFromBottom) {
        const uint8_t* p = &px[(static_cast<size_t>(h - 1 - yFromBottom) * w + x) * 4];
        return Vector3(p[0], p[1], p[2]);
    };
    const Vector3 full(0.2f * 255, 0.6f * 255, 255), half = full * (128.0f / 255.0f);
    EXPECT_NEAR(glm::distance(at(30, 35), full), 0.0f, 3.0f) << "full coverage on screen";
    EXPECT_NEAR(glm::distance(at(90, 35), half), 0.0f, 3.0f) << "half coverage on screen";
    EXPECT_NEAR(glm::distance(at(35, 125), Vector3(255, 0, 0)), 0.0f, 3.0f) << "a colour texture after it";
    // The world-space quad spans the middle of the frame; its left half is the full texel.
    const Vector3 worldLeft = at(w / 2 - 10, h / 2), worldRight = at(w / 2 + 10, h / 2);
    EXPECT_NEAR(glm::distance(worldLeft, full), 0.0f, 3.0f) << "full coverage on a world canvas";
    EXPECT_NEAR(glm::distance(worldRight, half), 0.0f, 3.0f) << "half coverage on a world canvas";
}
