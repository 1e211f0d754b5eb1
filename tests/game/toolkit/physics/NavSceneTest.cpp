/*
 * Builds small levels from colliders, bakes a navigation mesh and plans paths over it. The fixture
 * joins physics to the builder: baking calls the provider, which hands over the vertices and
 * indices of the static colliders. Mesh and provider are static state, so teardown resets both
 * before the base fixture goes down.
 */
#include "ToolkitPhysicsSupport.h"
#include "engine/nav/NavMesh.h"

using namespace engine;

namespace {

class NavSceneTest : public toolkittest::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // What the application wires at start-up: the bake reads the static colliders.
        NavMeshBuilder::SetSceneSourceProvider([](std::vector<NavMeshBuildSource>& out) {
            NavMeshBuildSource s;
            Physics::CollectStaticGeometry(s.vertices, s.indices);
            out.push_back(std::move(s));
        });
    }
    void TearDown() override {
        NavMesh::Clear();
        NavMeshBuilder::SetSceneSourceProvider(nullptr);
        Fixture::TearDown();
    }
};

TEST_F(NavSceneTest, ALevelOfStaticCollidersBakesAndPathsGoAroundItsObstacles) {
    auto* floor = SceneObject::Create("Floor");
    // The box is 1 high and centred at -0.5, which puts its top at y = 0, the height of the walker
    // and its goal.
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    auto* pillar = SceneObject::Create("Pillar");
    pillar->GetTransform()->SetPosition({0, 1, 0});
    pillar->GetTransform()->SetLocalScale({2, 1, 2});
    pillar->AddComponent<BoxCollider>()->SetSize({2, 2, 2});  // 4 x 4 m once scaled
    auto* prop = SceneObject::Create("Crate");                // bodies are not level geometry
    prop->GetTransform()->SetPosition({5, 0.5f, 5});
    prop->AddComponent<BoxCollider>();
    prop->AddComponent<Rigidbody>();

    ASSERT_TRUE(NavMesh::BakeScene());
    auto* agentGo = SceneObject::Create("Walker");
    agentGo->GetTransform()->SetPosition({-8, 0, 0});
    auto* agent = agentGo->AddComponent<NavAgent>();
    ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
    const auto& corners = agent->Path().corners;
    // The straight line from x = -8 to 8 runs through the pillar, so a valid path needs at least
    // one bend between its two ends.
    ASSERT_GE(corners.size(), 3u);
    // The pillar covers -2 to 2 on both axes; 1.9 leaves 0.1 of tolerance. A corner is wrong only
    // if both coordinates lie inside.
    for (const Vector3& c : corners) EXPECT_FALSE(std::fabs(c.x) < 1.9f && std::fabs(c.z) < 1.9f);
    EXPECT_EQ(agentGo->GetTransform()->Position(), Vector3(-8, 0, 0));  // planning never moves it
    Vector3 onMesh;
    EXPECT_TRUE(NavMesh::SamplePosition({5, 0, 5}, onMesh, 0.5f));  // under the crate stays walkable
}

TEST_F(NavSceneTest, AnEmptyLevelBakesNothingAndPathsAreEmpty) {
    EXPECT_FALSE(NavMesh::BakeScene());
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, path));
    EXPECT_TRUE(path.corners.empty());
}

}  // namespace
