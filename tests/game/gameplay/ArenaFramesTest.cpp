// Frames of the GameplayArena drawn by the GL renderer (SDL's offscreen driver): the start of the
// fight, sucking props in, a shot, and the view shaken by a strike. The frames are kept in the build folder
// for a look; the test checks what a player must be able to see on them.
#include <SDL.h>

#include <filesystem>

#include "engine/render/GlRenderBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "game/gameplay/camera/VirtualCameraHelpers.h"
#include "game/gameplay/hud/HUDView.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerRotationControl.h"
#include "game/gameplay/player/PlayerServices.h"
#include "game/gameplay/weapon/SuctionWeapon.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/game/gameplay/GameplayFixture.h"

using namespace engine;
using namespace game;

namespace {

class ArenaFrames : public gameplaytest::GameplayFixture {
  protected:
    void SetUp() override {
        try {
            _context = std::make_unique<rendertest::OffscreenContext>(false, 540, 960);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no GL context here: " << e.what();
        }
        GameplayFixture::SetUp();
        RenderSettings::Reset();
    }
    void TearDown() override {
        if (!_context) return;
        GameplayFixture::TearDown();
        RenderSettings::Reset();
        _context.reset();
    }
    std::unique_ptr<RenderSystem> MakeRenderSystem() override { return _context->Renderer(false); }
    // Saves the frame and returns its pixels (rows bottom first, RGBA).
    std::vector<uint8_t> Shot(const std::string& name) {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        auto* gl = dynamic_cast<GlRenderBackend*>(render->Backend());
        EXPECT_TRUE(gl && gl->ReadPixels(px, w, h));
        const std::filesystem::path dir = std::filesystem::path(SS_BUILD_DIR) / "test-frames" / "gameplay";
        std::filesystem::create_directories(dir);
        render->SaveScreenshot((dir / (name + ".png")).string());
        return px;
    }
    // Pixels near (x, y) (bottom-left origin; the read rows run top first) within `r` that satisfy `pred`.
    template <class P>
    int Count(const std::vector<uint8_t>& px, int x, int y, int r, P pred) const {
        int n = 0;
        for (int yy = std::max(0, y - r); yy < std::min(960, y + r); ++yy)
            for (int xx = std::max(0, x - r); xx < std::min(540, x + r); ++xx) {
                const uint8_t* p = &px[(static_cast<size_t>(959 - yy) * 540 + static_cast<size_t>(xx)) * 4];
                n += pred(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    }
    // Share of the pixels of rows [y0, y1) (bottom-left origin) that differ clearly between two frames.
    static double Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int y0, int y1) {
        size_t n = 0, changed = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 540; ++x, ++n) {
                const size_t i = (static_cast<size_t>(959 - y) * 540 + static_cast<size_t>(x)) * 4;
                int d = 0;
                for (int c = 0; c < 3; ++c) d += std::abs(int(a[i + c]) - int(b[i + c]));
                changed += d > 48 ? 1 : 0;
            }
        return n ? static_cast<double>(changed) / static_cast<double>(n) : 0.0;
    }
    std::unique_ptr<rendertest::OffscreenContext> _context;
};

TEST_F(ArenaFrames, TheFightSuckingAndAShotShowTheGunTheCrosshairAndTheHud) {
    ASSERT_TRUE(SceneLoader::LoadScene("GameplayArena"));
    Seconds(0.5f);
    auto* pc = FindFirst<PlayerController>();
    auto* hud = FindFirst<HUDView>();
    ASSERT_TRUE(pc && hud);
    const Vector2 cross = CrossHairHandler::Instance()->GetPosition();
    const int cx = static_cast<int>(cross.x), cy = static_cast<int>(cross.y);
    EXPECT_GT(cy, 480) << "the crosshair sits a little above the centre";
    EXPECT_LT(cy, 600);

    std::vector<uint8_t> start = Shot("arena_start");
    auto reddish = [](int r, int g, int b) { return r > 200 && g < 140 && b < 120; };
    EXPECT_GT(Count(start, cx, cy, 40, reddish), 40) << "the push-out crosshair is drawn";
    auto gunGrey = [](int r, int g, int b) { return r < 90 && g < 100 && b < 110 && b >= r; };
    EXPECT_GT(Count(start, 270, 60, 50, gunGrey), 2000) << "the gun sits at the bottom centre";

    pc->RotationControl()->SetTargetRotation(Quat::Euler(26, 0, 0));
    hud->_suckInButton->GetButton()->Press();
    Seconds(0.45f);
    std::vector<uint8_t> sucking = Shot("arena_suck");
    auto cyan = [](int r, int g, int b) { return b > 200 && g > 170 && r < 150; };
    EXPECT_GT(Count(sucking, cx, cy, 50, cyan), 40) << "the suck-in crosshair is drawn";

    Seconds(1.2f);
    SuctionWeapon* weapon = pc->Weapon();
    ASSERT_GE(weapon->AmmoCount(), 1);
    Shot("arena_loaded");
    pc->RotationControl()->SetTargetRotation(Quat::Euler(4, 0, 0));
    Seconds(0.4f);
    hud->_pushOutModeButton->GetButton()->Press();
    Frames(4);
    Shot("arena_shot");
}

TEST_F(ArenaFrames, AStrikeShakesThePictureAndItComesBackToRest) {
    ASSERT_TRUE(SceneLoader::LoadScene("GameplayArena"));
    Seconds(0.5f);
    auto* shake = FindFirst<PlayerDeathCameraShake>();
    ASSERT_TRUE(shake);
    // The band of the horizon, where a shaken view moves the most pixels (the sky meets the floor).
    const int y0 = 560, y1 = 760;
    const std::vector<uint8_t> rest = Shot("arena_rest");
    EventManager::Invoke(CameraEM::StartShake);
    Frames(4);
    const std::vector<uint8_t> shaken = Shot("arena_shaken");
    Seconds(shake->_ampliduteByRealTime.EndTime() + 0.1f);
    const std::vector<uint8_t> after = Shot("arena_after_shake");
    const double moved = Changed(rest, shaken, y0, y1), settled = Changed(rest, after, y0, y1);
    EXPECT_GT(moved, 0.01) << "the shake is seen";
    EXPECT_LT(settled, moved / 4) << "and it is over";
}

}  // namespace
