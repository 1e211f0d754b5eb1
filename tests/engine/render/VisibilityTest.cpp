#include "RenderTestSupport.h"

using namespace engine;
using rendertest::RenderFixture;

namespace {

class VisibilityProbe : public Behaviour {
  public:
    SS_CLASS(VisibilityProbe, Behaviour)
    SS_FIELDS()
    int visible = 0;
    int invisible = 0;
    void WhenSeen() override { ++visible; }
    void WhenUnseen() override { ++invisible; }
};

}  // namespace

TEST_F(RenderFixture, VisibilityHooksFollowTheCameras) {
    Camera* cam = MakeCamera({0, 0, 0});
    MeshRenderer* cube = MakeCube({0, 0, 10});
    auto* probe = cube->GetSceneObject()->AddComponent<VisibilityProbe>();

    Frames(1);
    EXPECT_TRUE(cube->IsVisible());
    EXPECT_EQ(probe->visible, 1);
    Frames(3);
    EXPECT_EQ(probe->visible, 1) << "no repeat while it stays in view";
    EXPECT_EQ(probe->invisible, 0);

    cube->GetTransform()->SetPosition({0, 0, -10});  // behind the camera
    Frames(1);
    EXPECT_FALSE(cube->IsVisible());
    EXPECT_EQ(probe->invisible, 1);

    cube->GetTransform()->SetPosition({0, 0, 500});  // in front, but past... still inside far = 1000
    Frames(1);
    EXPECT_EQ(probe->visible, 2);
    cube->GetTransform()->SetPosition({0, 0, 1500});  // beyond the far plane
    Frames(1);
    EXPECT_EQ(probe->invisible, 2);

    // A second camera looking back sees it: one camera is enough.
    MakeCamera({0, 0, 2000}, {0, 180, 0});
    Frames(1);
    EXPECT_EQ(probe->visible, 3);

    // Disabling the renderer hides it at once; enabling it shows it again at the next frame.
    cube->SetEnabled(false);
    EXPECT_EQ(probe->invisible, 3);
    Frames(1);
    EXPECT_EQ(probe->visible, 3);
    cube->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(probe->visible, 4);

    // A camera whose culling mask leaves out the object's layer does not see it.
    cube->GetTransform()->SetPosition({0, 0, 10});
    Object::DestroyImmediate(Camera::AllCameras().back()->GetSceneObject());
    cube->GetSceneObject()->SetLayer(5);
    cam->SetCullingMask(~(1 << 5));
    Frames(1);
    EXPECT_EQ(probe->invisible, 4);
    EXPECT_EQ(render->LastStats().drawn, 0u);

    // No camera at all: nothing is visible.
    cam->SetCullingMask(-1);
    Frames(1);
    EXPECT_EQ(probe->visible, 5);
    cam->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(probe->invisible, 5);
}

TEST_F(RenderFixture, QueuesSortOpaqueFrontToBackAndTransparentBackToFront) {
    MakeCamera({0, 0, 0});
    auto* glass = Resources::Load<Material>("Materials/Particle");
    ASSERT_NE(glass, nullptr);
    ASSERT_TRUE(glass->IsTransparent());
    for (float z : {12.0f, 4.0f, 20.0f, 8.0f})
        MakeCube({0, 0, z})->SetSharedMaterial(Resources::Load<Material>("Materials/Red"));
    for (float z : {6.0f, 18.0f, 3.0f}) MakeCube({0.5f, 0, z})->SetSharedMaterial(glass);
    MakeCube({0, 0, -5});  // behind: culled
    Frames(1);
    ASSERT_EQ(render->Queues().size(), 1u);
    const RenderQueue& q = render->Queues()[0];
    ASSERT_EQ(q.opaque.size(), 4u);
    ASSERT_EQ(q.transparent.size(), 3u);
    for (size_t i = 1; i < q.opaque.size(); ++i) EXPECT_LT(q.opaque[i - 1].depth, q.opaque[i].depth);
    for (size_t i = 1; i < q.transparent.size(); ++i)
        EXPECT_GT(q.transparent[i - 1].depth, q.transparent[i].depth);
    EXPECT_EQ(render->LastStats().culled, 1u);
    EXPECT_NEAR(q.opaque.front().depth, 4.0f, 1e-4f);
    EXPECT_NEAR(q.transparent.front().depth, 18.0f, 1e-4f);
}

// A headless run nobody sees builds no draw lists: the same moves give the same visibility hooks as
// a run that builds them (the renderers with hooks are still culled, one camera or two, in view or
// not), while the lists stay empty and the renderers without hooks are not culled at all.
TEST_F(RenderFixture, WithoutDrawListsTheVisibilityHooksAreTheSame) {
    struct Step {
        Vector3 watched, plain;
        bool secondCamera;
        size_t watchedCulled;  // cameras that do not see the watched cube
    };
    const Step steps[] = {
        {{0, 0, 10}, {1, 0, 10}, false, 0},    // in view
        {{0, 0, -10}, {1, 0, 10}, false, 1},   // behind the camera
        {{0, 0, 1500}, {1, 0, 10}, false, 1},  // beyond the far plane
        {{0, 0, 1500}, {1, 0, 10}, true, 1},   // the camera looking back sees it
        {{0, 0, 10}, {1, 0, 10}, true, 1},     // the front one sees it, the other does not
        {{3, 0, -20}, {1, 0, 10}, false, 1},   // behind again
        {{0, 2, 30}, {1, 0, -10}, false, 0},   // in view; the plain one behind
    };
    // Per step: the watched renderer's visible / invisible counts, the queues' draws, the culled.
    struct Seen {
        int visible, invisible;
        size_t draws, culled;
        bool operator==(const Seen&) const = default;
    };
    auto play = [&](bool lists) {
        render->SetBuildDrawLists(lists);
        std::vector<Seen> out;
        MakeCamera({0, 0, 0}, {0, 0, 0}, "Front");
        MeshRenderer* watched = MakeCube({0, 0, 10}, "Watched");
        auto* probe = watched->GetSceneObject()->AddComponent<VisibilityProbe>();
        MeshRenderer* plain = MakeCube({1, 0, 10}, "Plain");
        SceneObject* back = nullptr;
        for (const Step& s : steps) {
            watched->GetTransform()->SetPosition(s.watched);
            plain->GetTransform()->SetPosition(s.plain);
            if (s.secondCamera && !back)
                back = MakeCamera({0, 0, 2000}, {0, 180, 0}, "Back")->GetSceneObject();
            if (!s.secondCamera && back) {
                Object::DestroyImmediate(back);
                back = nullptr;
            }
            Frames(1);
            size_t draws = 0;
            for (const RenderQueue& q : render->Queues()) draws += q.opaque.size() + q.transparent.size();
            out.push_back({probe->visible, probe->invisible, draws, render->LastStats().culled});
        }
        for (const char* name : {"/Front", "/Watched", "/Plain", "/Back"})
            if (SceneObject* o = SceneObject::Find(name)) Object::DestroyImmediate(o);
        Frames(1);
        return out;
    };
    const std::vector<Seen> drawn = play(true);
    const std::vector<Seen> unseen = play(false);
    ASSERT_EQ(drawn.size(), unseen.size());
    EXPECT_EQ(drawn.back().visible, 3);
    EXPECT_EQ(drawn.back().invisible, 2);
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(unseen[i].visible, drawn[i].visible);
        EXPECT_EQ(unseen[i].invisible, drawn[i].invisible);
        EXPECT_GT(drawn[i].draws, 0u);
        EXPECT_EQ(unseen[i].draws, 0u);
        // Without lists only the watched cube is culled; with them the plain one is too.
        EXPECT_EQ(unseen[i].culled, steps[i].watchedCulled);
    }
    EXPECT_GT(drawn[6].culled, unseen[6].culled)
        << "the plain cube behind the camera is culled only with lists";
}
