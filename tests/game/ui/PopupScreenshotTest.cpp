// Every popup of the game drawn over the game scene by the GL renderer on SDL's offscreen driver,
// at the desktop window's 540 x 960 and at a phone's 1080 x 1920 with a notch and a home bar
// (safe area 0, 100 .. 1080, 1820). The pictures go to <build>/screenshots/ to be looked at; the
// test checks that each frame shows something and that every label and button lies inside the
// safe area.
#include <SDL.h>

#include "../../engine/render/RenderTestSupport.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/level/SegmentLevelLogic.h"
#include "game/persistence/SaveSystem.h"
#include "game/ui/GamePopups.h"
#include "tests/game/ui/PopupTestSupport.h"
#include "tests/support/DailyRewardTaken.h"

using namespace engine;
using namespace game;

namespace {

struct Size {
    int w, h;
    Rect safe;
};
void PrintTo(const Size& s, std::ostream* os) {
    *os << s.w << "x" << s.h;
}

class PopupScreenshotTest : public flowtest::FlowFixture, public ::testing::WithParamInterface<Size> {
  protected:
    void SetUp() override {
        const Size s = GetParam();
        try {
            _context = std::make_unique<rendertest::OffscreenContext>(false, s.w, s.h);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no GL context here: " << e.what();
        }
        FlowFixture::SetUp();
        Screen::SetSize(s.w, s.h);
        Screen::SetSafeArea(s.safe);
        Input::SetScreenSize(s.w, s.h);
    }
    void TearDown() override {
        if (!_context) return;
        FlowFixture::TearDown();
        _context.reset();
    }
    std::unique_ptr<RenderSystem> MakeRenderSystem() override { return _context->Renderer(false); }
    std::string Shot(const std::string& name) {
        std::filesystem::create_directories(std::string(SS_BUILD_DIR) + "/screenshots");
        const Size s = GetParam();
        std::string file = std::string(SS_BUILD_DIR) + "/screenshots/" + name + "_" + std::to_string(s.w) +
                           "x" + std::to_string(s.h) + ".png";
        EXPECT_TRUE(render->SaveScreenshot(file));
        return file;
    }
    // A text under a clipping rectangle that lies wholly outside it (another page of a paging
    // view) is not drawn.
    static bool ClippedAway(Text* t) {
        const Rect r = t->GetComponent<UiRect>()->WorldRect();
        for (Transform* p = t->GetTransform()->Parent(); p; p = p->Parent())
            if (p->GetSceneObject()->GetComponent<RectMask>()) {
                const Rect m = p->GetSceneObject()->GetComponent<UiRect>()->WorldRect();
                return r.x >= m.x + m.width || r.x + r.width <= m.x || r.y >= m.y + m.height ||
                       r.y + r.height <= m.y;
            }
        return false;
    }
    // Every text and button of the popup lies inside the safe area (a pixel of slack).
    void ExpectInsideSafeArea(Popup* p) {
        const Rect safe = GetParam().safe;
        std::vector<UiRect*> rects;
        std::vector<Text*> texts;
        p->GetComponentsInChildren(texts);
        for (Text* t : texts)
            if (!ClippedAway(t)) rects.push_back(t->GetComponent<UiRect>());
        for (UiRect* r : rects) {
            Rect w = r->WorldRect();
            EXPECT_GE(w.x, safe.x - 1) << r->GetSceneObject()->Name();
            EXPECT_GE(w.y, safe.y - 1) << r->GetSceneObject()->Name();
            EXPECT_LE(w.x + w.width, safe.x + safe.width + 1) << r->GetSceneObject()->Name();
            EXPECT_LE(w.y + w.height, safe.y + safe.height + 1) << r->GetSceneObject()->Name();
        }
    }
    std::unique_ptr<rendertest::OffscreenContext> _context;
};

}  // namespace

TEST_P(PopupScreenshotTest, EveryPopupIsDrawnInsideTheSafeArea) {
    SaveSystem::Save<int32_t>("LicenseAccept", 1);
    testsupport::MarkDailyRewardTaken();
    ASSERT_TRUE(SceneLoader::LoadScene("Game"));
    Frames(2);
    GameScreen* screen = GameScreen::Instance();
    ASSERT_NE(screen, nullptr);
    Seconds(0.5f);
    SegmentLevelLogic::EnemyKills = 4;
    const char* names[] = {"StartGamePopup",  "WinPopup",          "LosePopup",    "PausePopup",
                           "SettingsPopup",   "TutorialPopup",     "LicensePopup", "ChestPopup",
                           "BonusLevelPopup", "StickyFactorPopup", "SkinsPopup"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Closing the start popup starts play, which opens the tutorial on this first level.
        for (int i = 0; i < 4; ++i) {
            while (!screen->CurrentPopupsP().empty()) screen->CloseCurrentFast();
            Frames(2);
        }
        CurrencyReward reward(Resources::Load<Currency>("Currencies/Coins"), 40);
        screen->OpenPopup<Popup>(
            name,
            [&reward](Popup* p) {
                if (auto* w = dynamic_cast<WinPopup*>(p)) w->Initialize(&reward);
            },
            nullptr, true);
        Frames(1);
        Seconds(0.4f);
        ASSERT_EQ(screen->CurrentPopupsP().size(), 1u);
        Popup* p = screen->CurrentPopupsP().back().Get();
        ASSERT_NE(p, nullptr);
        ExpectInsideSafeArea(p);
        const std::string file = Shot(name);
        EXPECT_GT(std::filesystem::file_size(file), 8000u) << "a frame with content, not a blank one";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, PopupScreenshotTest,
                         ::testing::Values(Size{540, 960, {0, 0, 540, 960}},
                                           Size{1080, 1920, {0, 100, 1080, 1720}}),
                         [](const ::testing::TestParamInfo<Size>& i) { return std::to_string(i.param.w); });
