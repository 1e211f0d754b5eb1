// The three enemy kinds standing and a brawler's ragdoll lying, drawn by the GL renderer (SDL's
// offscreen driver) and compared with reference images made by this same renderer, so that a
// broken enemy template shows.
#include <SDL.h>
#include <stb_image_write.h>

#include <filesystem>

#include "CombatFixture.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "game/combat/Enemy.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/ReferenceImage.h"

using namespace engine;
using namespace game;

namespace {

// Rows from here down hold the corpse.
constexpr int kCorpseRows = 585;

const char* kHowToRegenerate =
    "If the change to the picture is intended, rerun with SS_UPDATE_REFERENCE_IMAGES=1 and look at the "
    "images "
    "in tests/game/combat/reference before committing.";

// Runs once for each kind of GL context: the parameter is false for GL 3.3 and true for GLES 3.0.
// It chooses the context, the renderer and the reference image.
class EnemyScreenshot : public combattest::CombatFixture, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        try {
            // The context must come before the base SetUp, since MakeRenderSystem takes the
            // renderer from it. On a machine without GL the test is skipped, not failed.
            _context = std::make_unique<rendertest::OffscreenContext>(GetParam(), 540, 960);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no GL context here: " << e.what();
        }
        CombatFixture::SetUp();
        RenderSettings::Reset();
    }
    void TearDown() override {
        // googletest calls TearDown after a skipped SetUp too. Without a context the base fixture
        // was never set up, so there is nothing to take down.
        if (!_context) return;
        // The base goes first and the context last, so that what the renderer holds is released
        // while its GL context still exists.
        CombatFixture::TearDown();
        // The settings are shared by the whole program. They are reset before and after, so that
        // neither this picture nor a later test depends on who ran earlier.
        RenderSettings::Reset();
        _context.reset();
    }
    std::unique_ptr<RenderSystem> MakeRenderSystem() override { return _context->Renderer(GetParam()); }
    Enemy* Place(const char* kind, Vector3 at, float yaw) {
        auto* prefab = Resources::Load<SceneObject>(std::string("Prefabs/Enemies/") + kind);
        // A function that returns a value cannot use ASSERT, so a missing prefab is recorded and
        // given back as null. The test stops on that null before it uses the enemies.
        EXPECT_NE(prefab, nullptr) << kind;
        if (!prefab) return nullptr;
        Enemy* e = Instantiate(prefab, at, Quat::Euler({0, yaw, 0}))->GetComponent<Enemy>();
        e->Init();
        return e;
    }
    std::unique_ptr<rendertest::OffscreenContext> _context;
};

}  // namespace

TEST_P(EnemyScreenshot, KindsStandingAndARagdollLyingMatchTheReference) {
    SceneLoader::CreateScene("EnemyLineUp");
    SceneObject* cam = SceneObject::Create("Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform()->SetPosition({0, 2.4f, -4.6f});
    cam->GetTransform()->SetRotation(Quat::Euler({16, 0, 0}));
    cam->AddComponent<Camera>();
    SceneObject* sun = SceneObject::Create("Sun");
    sun->GetTransform()->SetRotation(Quat::Euler({50, 30, 0}));
    sun->AddComponent<Light>();
    SceneObject* floor = SceneObject::Create("Floor");
    // The top of the floor is at y = 0. It reaches from -6 to 6 in x and from -4 to 8 in z, under
    // all four enemies.
    floor->GetTransform()->SetPosition({0, -0.5f, 2});
    floor->GetTransform()->SetLocalScale({12, 1, 12});
    floor->AddComponent<BoxCollider>();
    floor->AddComponent<MeshFilter>()->SetSharedMesh(Resources::Load<Mesh>("Meshes/Cube"));
    floor->AddComponent<MeshRenderer>()->SetSharedMaterial(Resources::Load<Material>("Materials/Ground"));
    SceneObject::Create("Locator")->AddComponent<PhysicsEntityLocator>();

    // The camera looks along +z, so a yaw of 180 faces it. The outer two are turned 20 degrees to
    // either side of that.
    Enemy* brawler = Place("Brawler", {-1.2f, 0, 1.2f}, 200);
    Enemy* runner = Place("Runner", {0, 0, 1.6f}, 180);
    Enemy* shield = Place("ShieldBearer", {1.2f, 0, 1.2f}, 160);
    // Nearest to the camera, so it falls into the lower rows of the picture, away from the line of
    // the standing ones.
    Enemy* corpse = Place("Brawler", {0.2f, 0, -0.9f}, 180);
    ASSERT_TRUE(brawler && runner && shield && corpse);
    // The corpse: killed by a hit from behind, pushed down towards the camera.
    const HitParameter hit(corpse->GetTransform()->Position() + Vector3(0, 1.2f, 0), Vector3(0.3f, 0, -2.0f));
    const IDamageParameter* params[] = {&hit};
    // 10 points against the brawler's 2, so one hit is enough.
    corpse->Damagable()->TryDealDamage(10, Damageable::Team::Player, params);
    ASSERT_FALSE(corpse->IsAlive());
    // Also shorter than the corpse time of 2.5 s, so the sinking has not begun when the picture is
    // taken.
    Seconds(2.0f);  // the standing ones breathe; the corpse comes to rest (before it turns grey)
    EXPECT_LT(corpse->Ragdoll()->CenterBody()->Position().y, 0.5f) << "the ragdoll lies on the floor";
    EXPECT_FALSE(corpse->InDestroyAnimation());
    for (Enemy* e : {brawler, runner, shield}) {
        EXPECT_TRUE(e->IsAlive());
        EXPECT_GT(e->Ragdoll()->CenterBody()->Position().y, 0.9f)
            << "the living stand on their animated legs";
    }

    auto* gl = dynamic_cast<GlRenderBackend*>(render->Backend());
    ASSERT_NE(gl, nullptr);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(gl->ReadPixels(px, w, h));
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    // Plain facts first: each kind's colour is where it stands.
    auto count = [&](int x0, int x1, int y0, int y1, auto pred) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Four bytes a pixel, row after row: pixel (10, 2) in a picture 540 wide starts at
                // (2 * 540 + 10) * 4 = 4360.
                const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                n += pred(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    };
    auto red = [](int r, int g, int b) { return r > 120 && g < 80 && b < 80; };
    // Green from 91 to 169 keeps this apart from red, which needs green below 80, so no pixel
    // counts as both.
    auto orange = [](int r, int g, int b) { return r > 170 && g > 90 && g < 170 && b < 70; };
    auto blue = [](int r, int, int b) { return b > 120 && r < 90; };
    // The column ranges overlap by 20 pixels, for example 180 to 200, which does no harm because
    // neighbouring kinds are told apart by colour.
    EXPECT_GT(count(0, 200, 0, h, red), 800) << "the brawler on the left";
    EXPECT_GT(count(180, 360, 0, h, orange), 500) << "the runner in the middle";
    EXPECT_GT(count(340, 540, 0, h, blue), 800) << "the shield bearer on the right";
    EXPECT_GT(count(100, 540, kCorpseRows, h, red), 1500) << "the corpse lies in front";
    // The centre body alone could lie low while an arm or leg stands up, so the height of all the
    // bodies is checked.
    for (const auto& b : corpse->Ragdoll()->EntityPhysics()->Bodies)
        EXPECT_LT(b->Position().y, 0.7f) << b->GetSceneObject()->Name() << " of the corpse is down";

    // How a ragdoll comes to rest depends on the order in which the physics library meets its
    // pairs, which moves with the program's memory layout: the corpse's rows are checked by the
    // facts above, the standing kinds pixel by pixel.
    std::vector<uint8_t> masked = px;
    // Blackens the lowest 375 of the 960 rows in the copy. px itself stays as it was drawn.
    for (int y = kCorpseRows; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &masked[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = p[1] = p[2] = 0;
            // Opaque, so the blackened rows have one fixed value in all four channels.
            p[3] = 255;
        }

    // The two contexts have a reference image each, so their pictures are not compared with one
    // another.
    const auto ref = std::filesystem::path(SS_ASSETS_DIR) / ".." / "tests" / "game" / "combat" / "reference" /
                     (GetParam() ? "EnemyKinds-gles30.png" : "EnemyKinds-gl33.png");
    // The writer saves the masked pixels, so an image it writes has the same black rows as the
    // picture it will be compared with.
    testsupport::ExpectMatchesReference(
        masked, w, h, ref, std::filesystem::path(SS_BUILD_DIR) / "combat-test-output",
        [&](const std::string& f) { return stbi_write_png(f.c_str(), w, h, 4, masked.data(), w * 4) != 0; },
        kHowToRegenerate);
    // The whole picture, corpse included, is kept for looking at. Nothing compares it.
    render->SaveScreenshot((std::filesystem::path(SS_BUILD_DIR) / "combat-test-output" /
                            (GetParam() ? "EnemyKindsWhole-gles30.png" : "EnemyKindsWhole-gl33.png"))
                               .string());
}

// Names the two runs GL33 and GLES30 in place of the bare parameter index.
INSTANTIATE_TEST_SUITE_P(Contexts, EnemyScreenshot, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "GLES30" : "GL33"; });
