#include "RenderTestSupport.h"

using namespace engine;
using rendertest::RenderFixture;

namespace {

struct CameraCase {
    const char* name;
    Vector3 position;
    Vector3 euler;
    float fov;
    bool orthographic;
    Rect viewport;
};

const CameraCase kCameras[] = {
    {"identity", {0, 0, 0}, {0, 0, 0}, 60, false, {0, 0, 1, 1}},
    {"raised, pitched down, turned", {3, 4, -10}, {20, -35, 0}, 70, false, {0, 0, 1, 1}},
    {"rolled, narrow", {-2, 1, 5}, {-10, 150, 30}, 25, false, {0, 0, 1, 1}},
    {"right half of the screen", {0, 2, -6}, {10, 0, 0}, 60, false, {0.5f, 0, 0.5f, 1}},
    {"orthographic", {1, 8, -1}, {60, 10, 0}, 60, true, {0, 0, 1, 1}},
};

const Vector3 kPoints[] = {{0, 0, 5}, {1.5f, -0.5f, 8}, {-3, 2, 20}, {0.2f, 0.1f, 1}};

}  // namespace

TEST_F(RenderFixture, ScreenPointRayAndWorldToScreenRoundTrip) {
    for (const CameraCase& c : kCameras) {
        SCOPED_TRACE(c.name);
        Camera* cam = MakeCamera(c.position, c.euler);
        cam->SetFieldOfView(c.fov);
        cam->SetOrthographic(c.orthographic);
        cam->SetViewportRect(c.viewport);
        for (Vector3 local : kPoints) {
            // Points given in front of the camera, in its own frame.
            Vector3 world = cam->GetTransform()->TransformPoint(local);
            Vector3 screen = cam->WorldToScreenPoint(world);
            EXPECT_NEAR(screen.z, local.z, 1e-3f) << "z is the distance along the camera's forward axis";
            Vector3 back = cam->ScreenToWorldPoint(screen);
            EXPECT_NEAR(glm::distance(back, world), 0.0f, 2e-3f);

            Ray ray = cam->ScreenPointToRay(Vector2(screen));
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-4f);
            Vector3 toPoint = world - ray.origin;
            float along = glm::dot(toPoint, ray.direction);
            EXPECT_GT(along, 0.0f) << "the ray runs away from the camera";
            EXPECT_NEAR(glm::distance(ray.GetPoint(along), world), 0.0f, 2e-3f)
                << "the ray passes through the point";
        }
        Object::DestroyImmediate(cam->GetSceneObject());
    }
}

TEST_F(RenderFixture, ScreenOriginIsBottomLeftAndWorldIsLeftHanded) {
    Camera* cam = MakeCamera({0, 0, 0});
    // +X right and +Y up in front of the camera land right of and above the centre.
    Vector3 centre = cam->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 270, 1e-2f);
    EXPECT_NEAR(centre.y, 480, 1e-2f);
    Vector3 upRight = cam->WorldToScreenPoint({1, 1, 10});
    EXPECT_GT(upRight.x, 270);
    EXPECT_GT(upRight.y, 480);
    // The ray through the bottom-left pixel goes down and to the left.
    Ray r = cam->ScreenPointToRay(Vector2(0, 0));
    EXPECT_LT(r.direction.x, 0);
    EXPECT_LT(r.direction.y, 0);
    EXPECT_GT(r.direction.z, 0);
    // A 60 degree vertical field of view puts a point at 30 degrees up on the top edge.
    float h = 10 * std::tan(glm::radians(30.0f));
    EXPECT_NEAR(cam->WorldToScreenPoint({0, h, 10}).y, 960, 0.05f);
    // Behind the camera reads as a negative distance.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -3}).z, 0);
}

TEST_F(RenderFixture, MainCameraPrefersTheTaggedEnabledCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = MakeCamera({0, 0, 0}, {}, "First");
    Camera* tagged = MakeCamera({0, 0, 0}, {}, "Tagged");
    EXPECT_EQ(Camera::Main(), first) << "no tagged camera: the first one";
    tagged->GetSceneObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first) << "a disabled tagged camera does not count";
    first->GetSceneObject()->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}
