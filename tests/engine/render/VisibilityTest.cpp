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
