/*
 * Checks the layer table and the trajectory settings, first as loaded from the assets folder and
 * then as a hand-built table with mistakes in it. The fixture sets the resource roots before a
 * test body runs, because the loads in the first test resolve against them. The second test needs
 * no assets: it calls Apply directly and reads back the error text and the collision matrix.
 */
#include "ToolkitPhysicsSupport.h"
#include "engine/core/Resources.h"
#include "engine/physics/PhysicsLayers.h"
#include "game/toolkit/trajectory/TrajectoryConfig.h"

using namespace engine;

namespace {

class PhysicsAssetsTest : public toolkittest::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources"});
    }
};

TEST_F(PhysicsAssetsTest, TheGameLayersAndTrajectorySettingsLoad) {
    Physics::LoadLayerSettings();
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Props"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    // Ground and Enemy hold layers 3 and 7 between them, so the mask is 8 + 128 = 136.
    EXPECT_EQ(LayerMask::GetMask({"Ground", "Enemy"}), (1 << 3) | (1 << 7));
    EXPECT_TRUE(
        Physics::GetIgnoreLayerCollision(LayerMask::NameToLayer("Player"), LayerMask::NameToLayer("Props")));
    EXPECT_FALSE(
        Physics::GetIgnoreLayerCollision(LayerMask::NameToLayer("Enemy"), LayerMask::NameToLayer("Props")));
    auto* cfg = game::TrajectoryConfig::Instance();
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(cfg->SimulationFramesCount(), 100);
    EXPECT_FLOAT_EQ(cfg->TrajectorySimulationToleraste(), 0.02f);
    EXPECT_NEAR(cfg->SizeByDistance().Evaluate(1.0f), 0.4f, 1e-5f);
}

TEST_F(PhysicsAssetsTest, BadLayerEntriesAreNamedAndTheRestApplies) {
    PhysicsLayers layers;
    // The repeated "A" sits at index 3, and the error path has to carry that index.
    layers.layers = {"Default", "A", "B", "A"};
    LayerPair ok;
    ok.a = "A";
    ok.b = "B";
    LayerPair bad;
    bad.a = "A";
    bad.b = "Missing";
    // The bad pair comes first, so the good one is reached only if Apply carries on after an
    // error.
    layers.ignoreCollisions = {bad, ok};
    std::array<std::string, 32> names;
    uint32_t matrix[32];
    std::string error;
    EXPECT_FALSE(layers.Apply(names, matrix, error));
    EXPECT_NE(error.find("/layers/3"), std::string::npos) << error;
    error.clear();
    // With the duplicate removed, the unknown name in the first pair is the mistake left to
    // report.
    layers.layers.pop_back();
    EXPECT_FALSE(layers.Apply(names, matrix, error));
    EXPECT_NE(error.find("/ignoreCollisions/0"), std::string::npos) << error;
    EXPECT_NE(error.find("Missing"), std::string::npos);
    EXPECT_EQ(matrix[1] & (1u << 2), 0u);  // the valid pair still applies
}

}  // namespace
