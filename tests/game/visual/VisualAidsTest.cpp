// Fading of what hides a followed target, fake shadows over the floor and billboards, each in a
// small scene of real renderers, colliders and a camera.
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "game/combat/Damageable.h"
#include "game/visual/Billboard.h"
#include "game/visual/FadeableController.h"
#include "game/visual/FakeShadow.h"
#include "tests/game/gameplay/GameplayFixture.h"

using gameplaytest::FindIn;

using namespace engine;
using namespace game;
using gameplaytest::GameplayFixture;

namespace {

// Builds small scenes in code, runs them for frames or seconds, and then reads back what the
// components did to materials, transforms and canvases. The fading tests put walls between a
// camera and its targets, let a controller decide which walls hide them, and wait out the tweens.
// The shadow tests compare a shadow's height and scale with the loaded configuration, so its
// values are not repeated here. The billboard tests turn the camera and compare forward vectors.
// Results are read after frames have run, except where a test calls the component directly.
class VisualAidsTest : public GameplayFixture {
  protected:
    Camera* MakeCamera(Vector3 at) {
        auto* go = SceneObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->GetTransform()->SetPosition(at);
        return go->AddComponent<Camera>();
    }
    // The renderer parts go on before FadeableRenderer, so they are already there when it is
    // added. Each wall gets the same shared Grey material, which is why a fade that wrote to the
    // shared material would show on the other walls too.
    FadeableRenderer* MakeWall(const char* name, Vector3 at, Vector3 size) {
        auto* go = SceneObject::Create(name);
        go->GetTransform()->SetPosition(at);
        go->GetTransform()->SetLocalScale(size);
        go->AddComponent<MeshFilter>()->SetSharedMesh(Resources::Load<Mesh>("Meshes/Cube"));
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(Resources::Load<Material>("Materials/Grey"));
        return go->AddComponent<FadeableRenderer>();
    }
    // A wall that has not faded may have no faded material yet. That counts as full opacity, so
    // the result can be compared with 1 either way.
    float Alpha(FadeableRenderer* f) const {
        Material* m = f->FadedMaterial();
        return m ? m->GetColor().a : 1.0f;
    }
};

TEST_F(VisualAidsTest, AWallOnTheLineToTheTargetFadesAndComesBackExactlyWhenTheTargetStepsInFront) {
    MakeCamera({0, 1.6f, 0});
    // The line from the camera at y 1.6, z 0 to the target at y 0.9, z 12 passes z 6 at x 0, y
    // 1.25. With a cube of side 1, this wall covers x -2 to 2 and y 0 to 2 there, so it crosses
    // the line.
    FadeableRenderer* between = MakeWall("Between", {0, 1, 6}, {4, 2, 0.5f});
    // Nearer than the target but off the line: a rule of distances alone would fade it too.
    FadeableRenderer* aside = MakeWall("Aside", {8, 1, 4}, {2, 2, 0.5f});
    auto* level = SceneObject::Create("Level");
    auto* provider = level->AddComponent<LevelFadeableProvider>();
    provider->Components = {Ref<FadeableRenderer>(between), Ref<FadeableRenderer>(aside)};
    auto* controller = level->AddComponent<FadeableController>();
    controller->_fadeablesProvider = provider;
    auto* target = SceneObject::Create("Target")->GetTransform();
    target->SetPosition({0, 0.9f, 12});
    controller->Enable(target);
    const Material* shared = Resources::Load<Material>("Materials/Grey");
    ASSERT_FALSE(shared->IsTransparent());

    // Two frames are enough for the controller to choose its walls, but far short of the
    // one-second fade, so the flag and the blending are checked while the tween is still running.
    Frames(2);
    EXPECT_TRUE(between->IsHided);
    EXPECT_FALSE(aside->IsHided);
    // The lines below dereference this material, so the test stops here if it is null.
    ASSERT_TRUE(between->FadedMaterial());
    EXPECT_NE(between->FadedMaterial(), shared) << "fading changes the renderer's own copy only";
    EXPECT_TRUE(between->FadedMaterial()->IsTransparent()) << "below full opacity it blends";
    EXPECT_FALSE(shared->IsTransparent());
    // Slightly longer than the default fade of 1 second, so the tween has reached its end value of
    // 0.2 and not merely come close.
    Seconds(1.05f);
    EXPECT_NEAR(Alpha(between), 0.2f, 1e-4f);
    EXPECT_EQ(Alpha(aside), 1.0f);

    // The target steps in front of the wall: it fades back to exactly 1 and is opaque again.
    target->SetPosition({0, 0.9f, 3});
    // The line of sight now ends at z 3, before the near face of the wall at z 5.75. The flag
    // flips at once, while the opacity still needs the length of a fade to return.
    Frames(2);
    EXPECT_FALSE(between->IsHided);
    EXPECT_TRUE(between->FadedMaterial()->IsTransparent()) << "still blending on the way back";
    Seconds(1.05f);
    // Compared exactly, unlike the 0.2 above: an opacity just under 1 would still count as below
    // full opacity.
    EXPECT_EQ(Alpha(between), 1.0f);
    EXPECT_FALSE(between->FadedMaterial()->IsTransparent());

    // Behind it again, then the controller lets go: everything shows.
    target->SetPosition({0, 0.9f, 12});
    // Half of the fade has passed, so Disable has to turn round a tween that is still under way.
    Seconds(0.5f);
    EXPECT_TRUE(between->IsHided);
    controller->Disable();
    EXPECT_FALSE(between->IsHided);
    Seconds(1.05f);
    EXPECT_EQ(Alpha(between), 1.0f);
}

TEST_F(VisualAidsTest, EachOfSeveralTargetsCountsAndAGoneTargetDropsOut) {
    MakeCamera({0, 1.6f, 0});
    // The line to the target at x -6, z 12 passes z 6 at x -3, y 1.25, inside this wall; the line
    // to x 6 passes the right wall at x 3. Each target therefore accounts for one wall, and losing
    // a target shows on its own wall.
    FadeableRenderer* left = MakeWall("Left", {-3, 1, 6}, {2, 2, 0.5f});
    FadeableRenderer* right = MakeWall("Right", {3, 1, 6}, {2, 2, 0.5f});
    auto* level = SceneObject::Create("Level");
    auto* provider = level->AddComponent<LevelFadeableProvider>();
    provider->Components = {Ref<FadeableRenderer>(left), Ref<FadeableRenderer>(right)};
    auto* controller = level->AddComponent<FadeableController>();
    controller->_fadeablesProvider = provider;
    auto* a = SceneObject::Create("A");
    a->GetTransform()->SetPosition({-6, 0.9f, 12});
    auto* b = SceneObject::Create("B");
    b->GetTransform()->SetPosition({6, 0.9f, 12});
    controller->Enable(a->GetTransform());
    // Enable takes the first target and AddTarget joins a second to it, so both must count
    // together.
    controller->AddTarget(b->GetTransform());
    Frames(2);
    EXPECT_TRUE(left->IsHided);
    EXPECT_TRUE(right->IsHided);
    // The target is destroyed without telling the controller, which has to notice the loss itself
    // during the following frames and bring the right wall back.
    Object::Destroy(b);
    Frames(2);
    EXPECT_EQ(controller->TargetCount(), 1);
    EXPECT_TRUE(left->IsHided);
    EXPECT_FALSE(right->IsHided);
}

TEST_F(VisualAidsTest, FadingOutTwiceStartsOneTweenAndDefaultsComeFresh) {
    FadeableRenderer* wall = MakeWall("Wall", {0, 1, 6}, {4, 2, 0.5f});
    // The count covers tweens beyond this wall's own, so the checks use the difference from this
    // starting value.
    const int before = Tween::ActiveCount();
    wall->FadeOut();
    wall->FadeOut();
    EXPECT_EQ(Tween::ActiveCount(), before + 1);
    // The fade in must take the place of the running fade out. If both stayed alive, the count
    // would be two above the start and they would compete for the same opacity. No frame runs in
    // between, so no tween can have finished by itself.
    wall->FadeIn();
    wall->FadeIn();
    EXPECT_EQ(Tween::ActiveCount(), before + 1);
    FadeableParameters p = FadeableController::Parameters();
    EXPECT_TRUE(p.Enabled);
    EXPECT_FLOAT_EQ(p._alpha, 0.2f);
    EXPECT_FLOAT_EQ(p._fadeInDuration, 1.0f);
    EXPECT_FLOAT_EQ(p._fadeOutDuration, 1.0f);
}

TEST_F(VisualAidsTest, AShadowLiesOnTheFloorBelowItsObjectAndShrinksByTheCurveOfItsHeight) {
    ASSERT_TRUE(FakeShadow::Config());
    const FakeShadowConfig& cfg = *FakeShadow::Config();  // the shipped configuration
    auto* floor = SceneObject::Create("Floor");
    floor->SetLayer(3);
    // A box 1 high centred at -0.5 has its top at y 0, so the expected height of a shadow on the
    // floor is the offset alone.
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    Frames(1);

    // One placement: whether the shadow has a floor layer to look for, the height of its object,
    // the world height expected for the shadow, and the height at which the scale curve is read.
    struct Case {
        bool onFloor;
        float height;
        float expectY;
        float curveAt;
    };
    const float off = cfg.YOffset();
    const Case cases[] = {
        // Kept on the floor: placed at the floor, scaled by the height above it.
        {true, 2.0f, off, 2.0f},
        {true, 0.5f, off, 0.5f},
        // Following at a height offset: a character at 2 m is scaled by the curve at 2 - offset.
        {false, 2.0f, 2.0f + off, 2.0f - off},
        {false, 0.5f, 0.5f + off, 0.5f - off},
    };
    for (const Case& c : cases) {
        auto* body = SceneObject::Create("Body");
        body->GetTransform()->SetPosition({1, c.height, 2});
        body->GetTransform()->SetRotation(Quat::Euler(30, 40, 50));  // a tumbling prop
        auto* shadowGo = SceneObject::Create("Shadow");
        // Parented with its local values kept, the shadow would inherit the tilt of the body if it
        // did not set its own rotation.
        shadowGo->GetTransform()->SetParent(body->GetTransform(), false);
        // A scale other than 1 shows that the curve multiplies the starting scale: at height 2 on
        // the floor the result is 0.8 times ScaleAt(2), not ScaleAt(2) itself.
        shadowGo->GetTransform()->SetLocalScale(Vector3(0.8f));
        auto* shadow = shadowGo->AddComponent<FakeShadow>();
        // The layers are a bit mask: 1 << 3 is 8 and matches the floor on layer 3. A mask of 0
        // matches no layer and gives the case that follows at a height offset.
        shadow->_groundLayers = c.onFloor ? (1 << 3) : 0;
        Frames(1);
        const Transform* t = shadowGo->GetTransform();
        EXPECT_NEAR(t->Position().y, c.expectY, 1e-4f) << c.onFloor << " " << c.height;
        EXPECT_NEAR(t->Position().x, 1.0f, 1e-4f);
        EXPECT_NEAR(t->LocalScale().x, 0.8f * cfg.ScaleAt(c.curveAt), 1e-4f) << c.onFloor << " " << c.height;
        // The difference is taken component by component, so the quaternion must be the identity
        // itself; its negative is the same rotation but would give a length of 2.
        EXPECT_LT(glm::length(t->Rotation() - Quat::Identity()), 1e-4f) << "flat on the floor";
        // Removed at once and not at the end of a frame, so the next case starts without this body
        // at the same spot.
        Object::DestroyImmediate(body);
    }
    EXPECT_LT(cfg.ScaleAt(2.0f), cfg.ScaleAt(0.5f)) << "higher is smaller";
}

// A shadow is placed again only when something it stands on changes: the object it follows, or
// a collider of its floor layers entering, moving or going (a resting prop casts no ray a frame).
TEST_F(VisualAidsTest, AShadowFollowsItsFloorWhenTheFloorChangesUnderAnObjectAtRest) {
    const float off = FakeShadow::Config() ? FakeShadow::Config()->YOffset() : 0.1f;
    auto* floor = SceneObject::Create("Floor");
    floor->SetLayer(3);
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    auto* body = SceneObject::Create("Body");
    body->GetTransform()->SetPosition({1, 2, 2});
    auto* shadowGo = SceneObject::Create("Shadow");
    shadowGo->GetTransform()->SetParent(body->GetTransform(), false);
    shadowGo->AddComponent<FakeShadow>()->_groundLayers = 1 << 3;
    const Transform* t = shadowGo->GetTransform();
    Frames(2);
    EXPECT_NEAR(t->Position().y, off, 1e-4f);
    // The version tells a repeated placement from none at all, which comparing positions could not
    // do, since both leave the shadow at the same place.
    const uint64_t version = t->ChangeVersion();
    Frames(3);
    EXPECT_EQ(t->ChangeVersion(), version);  // nothing changed: not placed again

    // The centre at 0.25 plus half the height of 1 puts the top of the floor at 0.75.
    floor->GetTransform()->SetPosition({0, 0.25f, 0});  // the floor rises
    Frames(2);
    EXPECT_NEAR(t->Position().y, 0.75f + off, 1e-4f);
    auto* step = SceneObject::Create("Step");  // a block put under the object
    step->SetLayer(3);
    // Centred at y 1 with its top at 1.5, the block lies between the floor at 0.75 and the object
    // at 2, so it becomes the nearest surface below.
    step->GetTransform()->SetPosition({1, 1, 2});
    step->AddComponent<BoxCollider>();
    Frames(2);
    EXPECT_NEAR(t->Position().y, 1.5f + off, 1e-4f);
    Object::DestroyImmediate(step);
    Frames(2);
    EXPECT_NEAR(t->Position().y, 0.75f + off, 1e-4f);
    auto* other = SceneObject::Create("Other");  // on a layer the shadow does not lie on
    // Layer 4 is bit 16, which the shadow's mask of 8 leaves out.
    other->SetLayer(4);
    other->GetTransform()->SetPosition({1, 1, 2});
    other->AddComponent<BoxCollider>();
    // The object rises from 2 to 3 and slides along z. The shadow must take over the new z but
    // keep the height of the floor.
    body->GetTransform()->SetPosition({1, 3, 2.5f});  // the object moves
    Frames(2);
    EXPECT_NEAR(t->Position().y, 0.75f + off, 1e-4f);
    EXPECT_NEAR(t->Position().z, 2.5f, 1e-4f);
}

TEST_F(VisualAidsTest, RotationFlagsLoadByNameAndKeepOnlyTheirAxes) {
    const Json j = Json::parse(R"({"RotationAxis": "Y"})");
    auto* go = SceneObject::Create("Parent");
    auto* child = SceneObject::Create("Shadow");
    child->GetTransform()->SetParent(go->GetTransform(), false);
    auto* shadow = child->AddComponent<FakeShadow>();
    LoadContext ctx;
    // The flag is read from its name in the JSON, through the same field reading that fills a
    // component from data.
    ReadFields(*shadow, j, ctx);
    EXPECT_EQ(shadow->RotationAxis, RotationMode::Y);
    EXPECT_EQ(EnumName(RotationMode::All), "All");
    child->GetTransform()->SetLocalEulerAngles({20, 30, 40});
    // Called directly, so the result does not depend on a frame. The parent is not turned, and of
    // the local angles 20, 30, 40 just the 30 about Y may remain.
    shadow->Follow();
    const Vector3 e = child->GetTransform()->LocalEulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.y, 30, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
}

TEST_F(VisualAidsTest, BillboardsFaceTheCameraAfterItMovesAndALabelGoesWithItsTarget) {
    Camera* cam = MakeCamera({0, 1.6f, 0});
    auto* sprite = SceneObject::Create("Sprite")->AddComponent<CameraBillboard>();
    // Half a turn about Y reverses the forward vector, which is why the sprite is compared with
    // the negated forward of the camera below, while the label, without such a turn, is compared
    // with the forward itself.
    sprite->rotationOffset = {0, 180, 0};
    auto* arrow = SceneObject::Create("Arrow")->AddComponent<DirectionBillboard>();
    arrow->_direction = {0, 1, 0};
    auto* enemy = SceneObject::Create("Enemy");
    enemy->GetTransform()->SetPosition({2, 0, 10});
    auto* labelGo = SceneObject::Create("Label");
    labelGo->GetTransform()->SetParent(enemy->GetTransform(), false);
    auto* canvas = labelGo->AddComponent<Canvas>();
    canvas->SetRenderMode(Canvas::RenderMode::WorldSpace);
    auto* label = labelGo->AddComponent<UIBillboard>();
    label->_canvas = canvas;

    const Quaternion turns[] = {Quat::Euler(0, 0, 0), Quat::Euler(10, 70, 0), Quat::Euler(-20, -120, 5)};
    for (const Quaternion& q : turns) {
        cam->GetTransform()->SetRotation(q);
        // The camera also shifts, to x 0.5, 1 and 1.5, so a label placed relative to the camera
        // would leave its target.
        cam->GetTransform()->SetPosition(cam->GetTransform()->Position() + Vector3(0.5f, 0, 0));
        Frames(1);
        // The sprite's back is to the camera's back: its face looks at the viewer.
        EXPECT_NEAR(glm::dot(sprite->GetTransform()->Forward(), -cam->GetTransform()->Forward()), 1.0f,
                    1e-4f);
        // The label faces the camera the same way the camera looks, pinned above its target.
        EXPECT_NEAR(glm::dot(labelGo->GetTransform()->Forward(), cam->GetTransform()->Forward()), 1.0f,
                    1e-4f);
        // The target stands at (2, 0, 10), so the label is expected 1.5 above it whatever the
        // camera does.
        EXPECT_LT(glm::distance(labelGo->GetTransform()->Position(), Vector3(2, 1.5f, 10)), 1e-4f);
        // The same heading is expected after each of the three camera turns: it comes from the
        // arrow's direction and does not swing with the view.
        EXPECT_NEAR(arrow->GetTransform()->EulerAngles().y, 90.0f, 1e-3f);
    }
    // The target moves: the label follows; switched off, the label hides; destroyed, it goes.
    enemy->GetTransform()->SetPosition({-1, 0, 8});
    Frames(1);
    EXPECT_LT(glm::distance(labelGo->GetTransform()->Position(), Vector3(-1, 1.5f, 8)), 1e-4f);
    // Switching the target off is expected to disable the canvas component, and switching it on
    // again to restore it.
    enemy->SetActive(false);
    Frames(1);
    EXPECT_FALSE(canvas->Enabled());
    enemy->SetActive(true);
    Frames(1);
    EXPECT_TRUE(canvas->Enabled());
    // Taken before the target is destroyed; it tests false once the label is gone, where the raw
    // pointer would dangle.
    Ref<SceneObject> labelRef(labelGo);
    Object::Destroy(enemy);
    Frames(1);
    EXPECT_TRUE(labelRef) << "the label is the camera's child now, it outlives its target for a frame";
    Frames(2);
    EXPECT_FALSE(labelRef);
}

TEST_F(VisualAidsTest, TheCastersHealthBarFacesTheCameraWhereverTheCameraAndTheCasterTurn) {
    Camera* cam = MakeCamera({0, 1.6f, 0});
    SceneObject* caster = Instantiate(Resources::Load<Prefab>("Prefabs/Enemies/Caster")->Root(),
                                      Vector3(2, 0, 12), Quat::Euler(0, 200, 0));
    ASSERT_TRUE(caster);
    SceneObject* bar = FindIn(caster, "HealthBar");
    // The bar and its billboard are both required, since a prefab without either could not show
    // what the loop checks.
    ASSERT_TRUE(bar && bar->GetComponent<CameraBillboard>());
    Frames(2);
    Damageable* d = caster->GetComponentInChildren<Damageable>();
    ASSERT_TRUE(d);
    d->DealDamage(1, Damageable::Team::Player);  // the bar shows from the first hit
    const Quaternion turns[] = {Quat::Euler(5, 10, 0), Quat::Euler(-10, -35, 0), Quat::Euler(0, 60, 3)};
    for (const Quaternion& q : turns) {
        cam->GetTransform()->SetRotation(q);
        // The turns add up from 200 to 247, 294 and 341 degrees, so a bar that merely kept its
        // place on the caster would swing away from the view.
        caster->GetTransform()->Rotate({0, 47, 0});
        Frames(1);
        // Checked in each pass, so the direction below is that of a bar that is showing.
        ASSERT_TRUE(bar->ActiveInHierarchy());
        EXPECT_NEAR(glm::dot(bar->GetTransform()->Forward(), cam->GetTransform()->Forward()), 1.0f, 1e-4f);
    }
}

}  // namespace
