// A level loaded from its scene file and played: bodies fall onto the floor and rest there, the
// renderer sees them where the physics put them, runs repeat bit for bit with the same seed, and
// the navigation mesh baked from the level's static colliders leads around its walls.
#include <cmath>

#include "engine/core/StateHash.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "tests/integration/IntegrationFixture.h"
#include "tests/integration/IntegrationTypes.h"

using namespace engine;
using integ::IntegrationFixture;

namespace {

class SceneSimulationTest : public IntegrationFixture {
  protected:
    // Loads the props scene, plays three seconds and returns the state hash of the end.
    uint64_t PlayPropsScene() {
        EXPECT_TRUE(SceneLoader::LoadScene("PropsOnFloor"));
        Seconds(3.0f);
        return StateHash::Compute();
    }
    void Restart(uint64_t runSeed) {
        Stop();
        Start(runSeed);
    }
};

float Dist(Vector3 a, Vector3 b) {
    return glm::length(a - b);
}

TEST_F(SceneSimulationTest, PropsFallRestOnTheFloorAreSeenAndRunsRepeatBitForBit) {
    const uint64_t first = PlayPropsScene();

    struct Prop {
        const char* name;
        float restHeight;  // centre above the floor when lying still
    } props[] = {{"Crate", 0.5f}, {"Ball", 0.5f}, {"Log", 0.5f}, {"Plank", 0.1f}};
    for (const Prop& p : props) {
        SCOPED_TRACE(p.name);
        SceneObject* go = SceneObject::Find(std::string("/") + p.name);
        ASSERT_NE(go, nullptr);
        auto* rb = go->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_TRUE(rb->IsInWorld());
        EXPECT_NEAR(rb->Position().y, p.restHeight, 0.03f) << "rests on the floor, not in it or above it";
        EXPECT_LT(glm::length(rb->Velocity()), 0.05f);
        EXPECT_LT(glm::length(rb->AngularVelocity()), 0.1f);
        // The transform is where the body is.
        EXPECT_LT(Dist(go->GetTransform()->Position(), rb->Position()), 1e-4f);
        EXPECT_GT(std::abs(glm::dot(go->GetTransform()->Rotation(), rb->Rotation())), 0.99999f);
        // A raycast from above finds the prop where the renderer draws it.
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(rb->Position() + Vector3(0, 5, 0), Vector3(0, -1, 0), hit, 10.0f));
        EXPECT_EQ(hit.collider->GetSceneObject(), go);
        auto* renderer = go->GetComponent<Renderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_TRUE(renderer->IsVisible());
        EXPECT_LT(Dist(renderer->WorldBounds().center, rb->Position()), 0.05f);
    }
    // A box resting on a face has one of its axes upright.
    Transform* crate = SceneObject::Find("/Crate")->GetTransform();
    float upright =
        std::max({std::abs(crate->Up().y), std::abs(crate->Right().y), std::abs(crate->Forward().y)});
    EXPECT_GT(upright, 0.999f);

    // The game camera followed the ball through the virtual camera, after the physics moved it.
    Transform* cam = SceneObject::Find("/Main Camera")->GetTransform();
    const Vector3 ball = SceneObject::Find("/Ball")->GetTransform()->Position();
    EXPECT_LT(Dist(cam->Position(), ball + Vector3(0, 6, -10)), 0.01f);
    EXPECT_GT(glm::dot(cam->Forward(), glm::normalize(ball - cam->Position())), 0.9999f);

    // The layer matrix of the shipped settings: markers pass through the ground.
    auto* marker = SceneObject::Find("/Marker Drop")->GetComponent<Rigidbody>();
    EXPECT_EQ(LayerMask::LayerToName(marker->GetSceneObject()->Layer()), "Marker");
    EXPECT_LT(marker->Position().y, -10.0f);
    RaycastHit ground;
    ASSERT_TRUE(Physics::Raycast({6, 5, 6}, {0, -1, 0}, ground, 10.0f, LayerMask::GetMask({"Ground"})));
    EXPECT_EQ(ground.collider->GetSceneObject()->Name(), "Floor");
    EXPECT_FALSE(Physics::Raycast({6, 5, 6}, {0, -1, 0}, ground, 10.0f, LayerMask::GetMask({"Default"})));

    auto* seen = SceneObject::Find("/Crate")->GetComponent<integ::VisibilityCounter>();
    auto* behind = SceneObject::Find("/Behind The Camera")->GetComponent<integ::VisibilityCounter>();
    EXPECT_EQ(seen->visible, 1);
    EXPECT_EQ(seen->invisible, 0);
    EXPECT_EQ(behind->visible, 0);
    EXPECT_FALSE(SceneObject::Find("/Behind The Camera")->GetComponent<Renderer>()->IsVisible());
    const RenderSystem::Stats& stats = render->LastStats();
    EXPECT_EQ(stats.cameras, 1u);
    EXPECT_EQ(stats.drawn, 5u) << "floor and four props";
    EXPECT_EQ(stats.culled, 1u) << "the cube behind the camera";

    // The same seed plays the same game; another seed pushes the props elsewhere.
    Restart(seed);
    EXPECT_EQ(PlayPropsScene(), first);
    Restart(seed + 1);
    EXPECT_NE(PlayPropsScene(), first);
}

// A level file with a mistake in it (a misspelt component type) must not cost the player the level
// being played: the load reports failure and the current level stays, loaded at once or at the end
// of a frame.
TEST_F(SceneSimulationTest, ABrokenLevelFileIsReportedAndTheCurrentLevelStays) {
    ASSERT_TRUE(SceneLoader::LoadScene("PropsOnFloor"));
    Frames(5);
    const size_t roots = SceneLoader::ActiveScene()->RootObjects().size();
    EXPECT_FALSE(SceneLoader::LoadScene("BrokenLevel"));
    EXPECT_EQ(SceneLoader::ActiveScene()->Name(), "PropsOnFloor");
    EXPECT_EQ(SceneLoader::ActiveScene()->RootObjects().size(), roots);
    ASSERT_NE(SceneObject::Find("/Crate"), nullptr) << "the played level was thrown away";

    // Asked for from game code inside a frame, the load happens at the frame's end.
    struct LoadFromUpdate : Behaviour {
        SS_CLASS(LoadFromUpdate, Behaviour)
        SS_FIELDS()
        bool asked = false;
        void EachFrame() override {
            if (!asked) SceneLoader::LoadScene("BrokenLevel");
            asked = true;
        }
    };
    SceneObject::Find("/Crate")->AddComponent<LoadFromUpdate>();
    Frames(2);
    EXPECT_EQ(SceneLoader::ActiveScene()->Name(), "PropsOnFloor");
    EXPECT_NE(SceneObject::Find("/Crate"), nullptr);
    EXPECT_NE(SceneObject::Find("/Floor"), nullptr);
}

TEST_F(SceneSimulationTest, NavigationBakedFromTheLoadedLevelLeadsAroundItsWall) {
    ASSERT_TRUE(SceneLoader::LoadScene("NavCourse"));
    ASSERT_TRUE(NavMesh::BakeScene());
    const Vector3 from{0, 0, -6}, to{0, 0, 6};
    Vector3 onMesh;
    ASSERT_TRUE(NavMesh::SamplePosition(from, onMesh, 0.5f)) << "a trigger volume does not carve the floor";
    EXPECT_NEAR(onMesh.y, 0.0f, 0.2f);

    auto pathLength = [](const NavMeshPath& p) {
        float len = 0;
        for (size_t i = 1; i < p.corners.size(); ++i) len += glm::length(p.corners[i] - p.corners[i - 1]);
        return len;
    };
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(from, to, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_LT(glm::length(path.corners.front() - from), 0.3f);
    EXPECT_LT(glm::length(path.corners.back() - to), 0.3f);
    SceneObject* wall = SceneObject::Find("/Wall");
    for (size_t i = 1; i < path.corners.size(); ++i) {
        SCOPED_TRACE(i);
        RaycastHit hit;
        const Vector3 lift(0, 0.5f, 0);
        bool blocked = Physics::Linecast(path.corners[i - 1] + lift, path.corners[i] + lift, hit);
        EXPECT_FALSE(blocked && hit.collider->GetSceneObject() == wall) << "the path goes through the wall";
    }
    // Round either end of the 8 m wall, keeping the agent's radius from it.
    const float around = 2.0f * std::sqrt(4.4f * 4.4f + 6.0f * 6.0f);
    EXPECT_GT(pathLength(path), around - 0.3f);
    EXPECT_LT(pathLength(path), around + 1.0f);

    // An agent of the level plans the same way.
    auto* walker = SceneObject::Find("/Walker")->GetComponent<NavAgent>();
    ASSERT_NE(walker, nullptr);
    ASSERT_TRUE(walker->SetDestination(to));
    EXPECT_EQ(walker->Path().corners.size(), path.corners.size());
    EXPECT_NEAR(pathLength(walker->Path()), pathLength(path), 0.05f);

    // Without the wall the next bake has a straight way through.
    wall->SetActive(false);
    ASSERT_TRUE(NavMesh::BakeScene());
    ASSERT_TRUE(NavMesh::CalculatePath(from, to, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_EQ(path.corners.size(), 2u);
    EXPECT_NEAR(pathLength(path), 12.0f, 0.3f);
}

}  // namespace
