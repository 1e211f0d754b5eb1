// Anchor maths, the canvas scaler and the pixel placement of elements on a screen-space canvas.
#include "UiTestSupport.h"
#include "engine/ui/Crosshair.h"
#include "engine/ui/Image.h"
#include "engine/ui/SafeArea.h"

using namespace engine;

// The expected numbers follow two rules, per axis. Size is the parent's size times the anchor
// span, plus sizeDelta: the top strip is 2000 * (1 - 0.9) + 0 = 200 high. Position is measured
// from the parent's pivot to the point that the element's pivot picks between the anchors, plus
// the anchored offset: the bottom-left case gives 1000 * (0 - 0.5) + 10 = -490.
TEST(AnchorMaths, LayoutOfAnchorsPivotsAndSizes) {
    struct Case {
        const char* what;
        // The rows below are filled by position, so the order of these fields must match them.
        Vector2 parentSize, parentPivot, anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Vector2 expectPosition, expectSize;
    };
    const Case cases[] = {
        {"centred fixed size",
         {1000, 2000},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {0, 0},
         {100, 50}},
        {"stretched with insets",
         {1000, 2000},
         {0.5f, 0.5f},
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -40},
         {0, 0},
         {980, 1960}},
        {"bottom-left corner, pivot bottom-left",
         {1000, 2000},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 100},
         {-490, -980},
         {100, 100}},
        {"top strip",
         {1000, 2000},
         {0, 0},
         {0, 0.9f},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 0},
         {500, 2000},
         {1000, 200}},
        {"offset pivot inside a corner parent",
         {400, 400},
         {0, 0},
         {1, 1},
         {1, 1},
         {1, 1},
         {-5, -5},
         {50, 50},
         {395, 395},
         {50, 50}},
    };
    for (const Case& c : cases) {
        RectLayout l = UiRect::ComputeLayout(c.parentSize, c.parentPivot, c.anchorMin, c.anchorMax, c.pivot,
                                             c.anchored, c.sizeDelta);
        EXPECT_NEAR(l.localPosition.x, c.expectPosition.x, 1e-3f) << c.what;
        EXPECT_NEAR(l.localPosition.y, c.expectPosition.y, 1e-3f) << c.what;
        EXPECT_NEAR(l.size.x, c.expectSize.x, 1e-3f) << c.what;
        EXPECT_NEAR(l.size.y, c.expectSize.y, 1e-3f) << c.what;
    }
}

TEST(AnchorMaths, SafeAreaAsAnchors) {
    // The anchors are the area's edges as fractions of the window: 100 / 1920 = 0.0521 at the
    // bottom and (100 + 1720) / 1920 = 0.9479 at the top.
    auto [mn, mx] = SafeAreaAnchors({0, 100, 1080, 1720}, {1080, 1920});
    EXPECT_NEAR(mn.x, 0.0f, 1e-4f);
    EXPECT_NEAR(mn.y, 0.0521f, 1e-4f);
    EXPECT_NEAR(mx.x, 1.0f, 1e-4f);
    EXPECT_NEAR(mx.y, 0.9479f, 1e-4f);
    // The settable device safe area feeds the same maths.
    Screen::SetSize(1080, 1920);
    Screen::SetSafeArea({0, 100, 1080, 1720});
    auto [a, b] = SafeAreaAnchors();
    EXPECT_NEAR(a.y, 0.0521f, 1e-4f);
    EXPECT_NEAR(b.y, 0.9479f, 1e-4f);
    // Screen is global and this test has no fixture, so the full window is put back by hand or the
    // inset would leak into later tests.
    Screen::SetSafeArea({0, 0, 1080, 1920});
}

// The candidates are window width over reference width and window height over reference height;
// the last argument moves from the first (0) to the second (1).
TEST(AnchorMaths, ScalerMatchesWidthHeightOrBetween) {
    Vector2 ref{1080, 1920};
    EXPECT_FLOAT_EQ(CanvasScaling::ScaleFor(ref, {540, 960}, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(CanvasScaling::ScaleFor(ref, {1080, 960}, 0.0f), 1.0f);        // match width
    EXPECT_FLOAT_EQ(CanvasScaling::ScaleFor(ref, {1080, 960}, 1.0f), 0.5f);        // match height
    // The ratios are 1 and 0.5, and halfway between their logarithms is 2^-0.5 = 0.7071. A linear
    // blend would give 0.75 and fail here.
    EXPECT_NEAR(CanvasScaling::ScaleFor(ref, {1080, 960}, 0.5f), 0.7071f, 1e-3f);  // logarithmic blend
    EXPECT_FLOAT_EQ(CanvasScaling::ScaleFor(ref, {0, 0}, 0.5f), 1.0f);  // no window yet: no scaling
}

class CanvasLayoutTest : public uitest::UiFixture {};

// At scale 0.5 the 540x960 window is a canvas of 1080x1920 units, while world rectangles and
// transform positions come out in window pixels.
TEST_F(CanvasLayoutTest, WorldPositionIsThePixelPositionOnAScaledScreenCanvas) {
    Screen::SetSize(540, 960);
    Canvas* canvas = MakeCanvas();
    UiRect* panel = MakeRect(canvas, "Panel", {0, 0});
    panel->Stretch(0, 100, 0, 100);  // insets in canvas units
    UiRect* corner = MakeRect(panel, "Corner", {200, 100});
    corner->SetAnchors({1, 1}, {1, 1});
    // With the pivot in the upper right corner, the transform's position is that same corner, so
    // the rectangle and the transform can be checked against each other below.
    corner->SetPivot({1, 1});
    UiSystem::Instance().LayoutAll();

    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    EXPECT_EQ(canvas->GetComponent<UiRect>()->Size(), Vector2(1080, 1920));
    Rect r = corner->WorldRect();
    EXPECT_NEAR(r.x + r.width, 540.0f, 1e-3f);
    EXPECT_NEAR(r.y + r.height, 960.0f - 50.0f, 1e-3f);  // the 100-unit inset is 50 pixels
    EXPECT_NEAR(r.width, 100.0f, 1e-3f);
    Vector3 p = corner->GetTransform()->Position();
    EXPECT_NEAR(p.x, 540.0f, 1e-3f);
    EXPECT_NEAR(p.y, 910.0f, 1e-3f);

    // A resize moves the element with its anchors.
    Screen::SetSize(1080, 1920);
    // The scale is now 1, so the same inset of 100 units takes 100 pixels and the top edge lands
    // at 1920 - 100 = 1820.
    UiSystem::Instance().LayoutAll();
    r = corner->WorldRect();
    EXPECT_NEAR(r.x + r.width, 1080.0f, 1e-3f);
    EXPECT_NEAR(r.y + r.height, 1820.0f, 1e-3f);
}

TEST_F(CanvasLayoutTest, AMovedTransformMovesTheAnchoredPositionAndOffsetsKeepTheOtherCorner) {
    Canvas* canvas = MakeCanvas();
    UiRect* box = MakeRect(canvas, "Box", {100, 100}, {10, 20});
    UiSystem::Instance().LayoutAll();
    // A script (or a tween) moves the transform: the layout keeps the move.
    Vector3 lp = box->GetTransform()->LocalPosition();
    box->GetTransform()->SetLocalPosition(lp + Vector3(5, 0, 0));
    // Read before the next layout pass: the move already shows in the anchored position, 10 + 5 =
    // 15.
    EXPECT_EQ(box->AnchoredPosition(), Vector2(15, 20));
    UiSystem::Instance().LayoutAll();
    // A layout that worked from the old anchored position would snap the box back to lp.x here.
    EXPECT_NEAR(box->GetTransform()->LocalPosition().x, lp.x + 5, 1e-4f);

    box->SetOffsetMin({-50, -50});
    Vector2 maxBefore = box->OffsetMax();
    EXPECT_EQ(box->OffsetMin(), Vector2(-50, -50));
    // Moving one corner has to change both size and position, or the opposite corner would shift.
    // The size ends as 100 - (-50) = 150 on each axis.
    box->SetOffsetMax({100, 100});
    EXPECT_EQ(box->OffsetMin(), Vector2(-50, -50));
    EXPECT_EQ(box->OffsetMax(), Vector2(100, 100));
    EXPECT_NE(maxBefore, box->OffsetMax());
    EXPECT_EQ(box->Size(), Vector2(150, 150));
}

TEST_F(CanvasLayoutTest, AWorldSpaceCanvasDrawsInTheSceneAndTakesNoPointer) {
    SceneObject* go = SceneObject::Create("Label");
    auto* rt = go->AddComponent<UiRect>();
    rt->SetSizeDelta({200, 50});
    auto* canvas = go->AddComponent<Canvas>();
    canvas->SetRenderMode(Canvas::RenderMode::WorldSpace);
    go->GetTransform()->SetPosition({0, 2, 5});
    go->GetTransform()->SetLocalScale(Vector3(0.01f));  // 100 canvas units per metre
    UiRect* bar = MakeRect(canvas, "Bar", {180, 20});
    bar->GetSceneObject()->AddComponent<Image>();
    // The batch is shared by all tests, so leftovers must go before the batches are counted.
    UiBatch::Current().Clear();
    UiSystem::Instance().LayoutAll();
    UiSystem::Instance().Draw();
    ASSERT_EQ(UiBatch::Current().Batches().size(), 1u);
    const UiBatch::Batch& b = UiBatch::Current().Batches()[0];
    EXPECT_TRUE(b.world);
    // Vertices are canvas units; the model matrix takes them into the scene.
    Vector4 corner = b.model * Vector4(UiBatch::Current().Vertices()[b.first].position, 0, 1);
    // The first vertex is the bar's lower left corner, (-90, -10) in canvas units. Scaled by 0.01
    // and moved to (0, 2, 5) it becomes (-0.9, 1.9, 5).
    EXPECT_NEAR(corner.x, -0.9f, 1e-4f);
    EXPECT_NEAR(corner.y, 2.0f - 0.1f, 1e-4f);
    EXPECT_NEAR(corner.z, 5.0f, 1e-4f);
    EXPECT_EQ(EventSystem::Current().Raycast({540, 960}), nullptr);
    UiBatch::Current().Clear();
}

TEST_F(CanvasLayoutTest, WithoutARendererLastFramesTrianglesAreDropped) {
    Canvas* canvas = MakeCanvas();
    for (int i = 0; i < 20; ++i)
        MakeRect(canvas, "Box", {10, 10}, {i * 20.0f, 0})->GetSceneObject()->AddComponent<Image>();
    Frames(1);
    size_t oneFrame = UiBatch::Current().Vertices().size();
    // Each plain image is two triangles, six vertices, so 20 images make 120.
    ASSERT_EQ(oneFrame, 20u * 6u);
    Frames(30);
    // If frames piled up with nobody consuming them, 31 frames would leave 3720 vertices instead
    // of 120.
    EXPECT_EQ(UiBatch::Current().Vertices().size(), oneFrame);
    UiBatch::Current().Clear();
}

TEST_F(CanvasLayoutTest, TheCrosshairReportsItsCentreInWindowPixels) {
    Screen::SetSize(540, 960);
    Canvas* canvas = MakeCanvas();
    UiRect* rt = MakeRect(canvas, "Crosshair", {120, 120}, {0, 192});  // a little above the centre
    auto* cross = rt->GetSceneObject()->AddComponent<Crosshair>();
    UiSystem::Instance().LayoutAll();
    Vector2 p = cross->ScreenPoint();
    EXPECT_NEAR(p.x, 270.0f, 1e-3f);
    // The window's centre is at 480 and the offset of 192 units is 96 pixels at scale 0.5, so the
    // mark is at 576.
    EXPECT_NEAR(p.y, 480.0f + 96.0f, 1e-3f);
    UiSystem::Instance().Draw();
    EXPECT_EQ(EventSystem::Current().Raycast(p), nullptr) << "the mark never takes the pointer";
    UiBatch::Current().Clear();
}

// Reads the crosshair's place in its creation hook and at its first frame.
class CrossReader : public Behaviour {
  public:
    SS_CLASS(CrossReader, Behaviour)
    SS_FIELDS(_cross)
    Ref<Crosshair> _cross;
    // Shared by all readers and kept between tests, so a test must clear it before building its
    // scene.
    static inline std::vector<std::pair<std::string, Vector2>> reads;
    void Read(const char* when) {
        Crosshair* c = _cross.Get();
        // An unresolved reference adds no entries, which the test notices through the number of
        // reads.
        if (!c) return;
        reads.emplace_back(GetSceneObject()->Name() + " " + when, c->ScreenPoint());
        // The crosshair's own answer and its raw transform are recorded apart, because one can be
        // right while the other is not laid out yet. The label built here is what the test later
        // matches to skip an entry.
        reads.emplace_back(GetSceneObject()->Name() + " " + when + " transform",
                           Vector2(c->GetTransform()->Position()));
    }
    void WhenCreated() override { Read("created"); }
    void AtFirstFrame() override { Read("first frame"); }
};

// The first reader refers to a crosshair that comes later in the scene, so the reference has to
// resolve forward and the place must be right although the canvas follows. All reads should give
// the centre of the 540x960 window raised by 192 * 0.5 pixels: (270, 576).
TEST_F(CanvasLayoutTest, PositionsReadInCreationHooksAndAtTheFirstFrameAreFinal) {
    // The scene names the component by its type string, so the type must be registered before the
    // scene is built.
    RegisterType<CrossReader>();
    CrossReader::reads.clear();
    // Set before the build, since what the creation hooks read depends on the window size.
    Screen::SetSize(540, 960);
    // One reader before the canvas in the scene, one on the crosshair itself, one below it.
    const Json scene = Json::parse(R"({"objects": [
        {"name": "Before", "components": [{"$type": "CrossReader", "_cross": {"$ref": 3}}]},
        {"name": "Canvas", "components": [{"$type": "UiRect"}, {"$type": "CanvasScaling"}, {"$type": "Canvas"}],
         "children": [{"name": "Crosshair", "components": [
            {"$type": "UiRect", "_sizeDelta": [120, 120], "_anchoredPosition": [0, 192]},
            {"$type": "Crosshair", "id": 3}, {"$type": "CrossReader", "_cross": {"$ref": 3}}],
            "children": [{"name": "Below", "components": [{"$type": "CrossReader", "_cross": {"$ref": 3}}]}]}]}
    ]})");
    std::string error;
    ASSERT_TRUE(SceneLoader::BuildSceneFromJson(SceneLoader::ActiveScene(), scene, "Scenes/Hud.json", &error))
        << error;
    Frames(1);
    // Three readers, two hooks each, two entries per read: 3 * 2 * 2 = 12. Without this check a
    // hook that never ran would pass unnoticed in the loop.
    ASSERT_EQ(CrossReader::reads.size(), 12u);
    for (const auto& [when, p] : CrossReader::reads) {
        // Skips one entry of the twelve; the same reader's crosshair point at creation and both
        // its first-frame entries are still checked.
        if (when.starts_with("Before created transform")) continue;  // not laid out by anyone yet
        EXPECT_NEAR(p.x, 270.0f, 1e-3f) << when;
        EXPECT_NEAR(p.y, 576.0f, 1e-3f) << when;
    }
    UiBatch::Current().Clear();
}
