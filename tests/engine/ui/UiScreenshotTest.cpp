// The test panel (every control kind, Cyrillic text, sliced, filled and masked images, a
// transparency group) drawn by the GL renderer on SDL's offscreen driver, compared within a tolerance
// with a reference image made by this same renderer.
//
// When a change to the picture is intended, regenerate the reference with scripts/make-ui-reference
// (it runs this test with SS_UPDATE_REFERENCE_IMAGES=1) and look at tests/engine/ui/reference/
// before committing it.

#include <cstdlib>
#include <filesystem>

#include "../render/RenderTestSupport.h"
#include "UiTestSupport.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/support/ReferenceImage.h"

using namespace engine;

namespace {

const char* kHowToRegenerate =
    "If the change to the picture is intended, regenerate the reference with scripts/make-ui-reference and "
    "look "
    "at it before committing.";

class UiScreenshot : public uitest::UiFixture, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        try {
            _context = std::make_unique<rendertest::OffscreenContext>(GetParam(), 540, 960);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no GL context here: " << e.what();
        }
        RegisterRenderTypes();
        UiFixture::SetUp();
        Screen::SetSize(540, 960);
        Screen::SetSafeArea({0, 0, 540, 960});
        SDL_Window* w = _context->Window();
        _render = RenderSystem::CreateGl(GetParam(), [w] {
            Vector2Int s;
            SDL_GL_GetDrawableSize(w, &s.x, &s.y);
            return s;
        });
        Engine::Instance().Install(*_render, SubsystemPhase::Render);
    }
    void TearDown() override {
        if (!_context) return;
        UiFixture::TearDown();
        _render.reset();
        _context.reset();
    }
    std::unique_ptr<rendertest::OffscreenContext> _context;
    std::unique_ptr<RenderSystem> _render;
};

}  // namespace

TEST_P(UiScreenshot, TestPanelMatchesTheReferenceImage) {
    const std::string name = GetParam() ? "TestPanel-gles30.png" : "TestPanel-gl33.png";
    Camera* cam = SceneObject::Create("Camera")->AddComponent<Camera>();
    cam->SetClearFlags(Camera::ClearFlags::SolidColor);
    cam->SetBackgroundColor({0.3f, 0.32f, 0.38f, 1});
    SceneObject* tmpl = Resources::Load<SceneObject>("UI/TestPanel");
    ASSERT_NE(tmpl, nullptr) << "UI/TestPanel did not load";
    SceneObject* panel = Instantiate(tmpl);
    ASSERT_NE(panel, nullptr);
    Frames(3);

    // The controls came out of the asset wired up.
    auto* slider = panel->GetTransform()->Find("Panel/Slider")->GetSceneObject()->GetComponent<Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->Value(), 0.6f);
    auto* scroll = panel->GetTransform()->Find("Panel/Pages")->GetSceneObject()->GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->PageCount(), 3);
    auto* dot0 =
        panel->GetTransform()->Find("Panel/Pagination/Dot0")->GetSceneObject()->GetComponent<Toggle>();
    ASSERT_NE(dot0, nullptr);
    EXPECT_TRUE(dot0->IsOn());

    auto* gl = dynamic_cast<GlRenderBackend*>(_render->Backend());
    ASSERT_NE(gl, nullptr);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(gl->ReadPixels(px, w, h));
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    auto at = [&](int x, int yFromTop) { return &px[(static_cast<size_t>(yFromTop) * w + x) * 4]; };
    // Plain facts first: the panel is near white, the frame around it the camera's grey, the restart
    // button orange (canvas (−220, 520) from the centre is pixel (160, 220) from the top).
    const uint8_t* panelPx = at(270, 470);
    EXPECT_GT(panelPx[0], 230);
    const uint8_t* frame = at(5, 5);
    EXPECT_LT(frame[0], 110);
    const uint8_t* button = at(160, 220);
    EXPECT_GT(button[0], 220);
    EXPECT_LT(button[2], 100);

    std::filesystem::path ref =
        std::filesystem::path(SS_ASSETS_DIR) / ".." / "tests" / "engine" / "ui" / "reference" / name;
    testsupport::ExpectMatchesReference(
        px, w, h, ref, std::filesystem::path(SS_BUILD_DIR) / "ui-test-output",
        [&](const std::string& f) { return _render->SaveScreenshot(f); }, kHowToRegenerate);
}

INSTANTIATE_TEST_SUITE_P(Contexts, UiScreenshot, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "GLES30" : "GL33"; });
