// The controls: toggles and groups, sliders, input fields, the joystick and image fills.
#include "UiTestSupport.h"
#include "engine/input/InputInjector.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace engine;

// Drives the controls with injected pointer input, submitted text and direct setter calls, then
// checks their values, the callbacks they raise and the geometry they build. SetUp makes a canvas
// for the test, and controls are placed by their offset from its middle, so centre plus the same
// offset is the point to press. Injected input is handled when a frame runs, so a Frames call has
// to stand between an injection and the check of its effect.
class ControlsTest : public uitest::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        canvas = MakeCanvas();
    }
    // Press and release get a frame each, so the finger is seen going down before it comes up.
    void Tap(Vector2 p) {
        InputInjector::PointerDown(p);
        Frames(1);
        InputInjector::PointerUp(p);
        Frames(1);
    }
    Canvas* canvas = nullptr;
    const Vector2 centre{540, 960};
};

TEST_F(ControlsTest, TogglesFlipAndAGroupKeepsExactlyOneOn) {
    UiRect* groupRt = MakeRect(canvas, "Group", {1000, 200});
    auto* group = groupRt->GetSceneObject()->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    // Counts callbacks per toggle whatever value they carry, so switching on and then off adds
    // two.
    std::vector<int> changes(3, 0);
    for (int i = 0; i < 3; ++i) {
        // The toggles are 200 wide with centres at -300, 0 and 300, so they do not overlap and a
        // tap at centre + 300 reaches only the third.
        UiRect* rt = MakeRect(groupRt, "T", {200, 200}, {-300.0f + 300.0f * i, 0});
        rt->GetSceneObject()->AddComponent<Image>();
        auto* t = rt->GetSceneObject()->AddComponent<Toggle>();
        t->SetGroup(group);
        t->OnValueChanged().AddListener(
            Delegate<void(bool)>::FromCallable([&changes, i](bool) { ++changes[i]; }));
        toggles.push_back(t);
    }
    // Setting the value from code raises the callback too: this is the first of the two changes
    // expected for toggle 0.
    toggles[0]->SetIsOn(true);
    Frames(1);
    Tap(centre + Vector2(300, 0));
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_FALSE(toggles[1]->IsOn());
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_EQ(changes[0], 2);  // on, then off by the group
    EXPECT_EQ(changes[2], 1);
    // Tapping the toggle that is on cannot switch the group's last toggle off.
    Tap(centre + Vector2(300, 0));
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_EQ(changes[2], 1);
    group->SetAllowSwitchOff(true);
    Tap(centre + Vector2(300, 0));
    EXPECT_FALSE(toggles[2]->IsOn());
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ControlsTest, ASliderFollowsTheFingerAndKeepsItsRange) {
    UiRect* rt = MakeRect(canvas, "Slider", {800, 60});
    rt->GetSceneObject()->AddComponent<Image>();
    auto* slider = rt->GetSceneObject()->AddComponent<Slider>();
    UiRect* fill = MakeRect(rt, "Fill", {0, 0});
    // The fill is stretched over the track because the slider shows its value by moving the fill's
    // anchors, not by setting a size.
    fill->Stretch();
    slider->SetFillRect(fill);
    slider->SetRange(0, 10);
    slider->SetWholeNumbers(true);
    std::vector<float> seen;
    slider->OnValueChanged().AddListener(
        Delegate<void(float)>::FromCallable([&seen](float v) { seen.push_back(v); }));
    Frames(1);
    // The track is 800 units wide around the centre: a press at 3/4 of it gives 7.5 -> 8.
    InputInjector::PointerDown(centre + Vector2(200, 0));
    Frames(1);
    EXPECT_FLOAT_EQ(slider->Value(), 8.0f);
    // This lands at x = -460, off the track and off the screen. The slider keeps following the
    // pointer that pressed it and clamps the value to the start of its range.
    InputInjector::PointerMove(centre + Vector2(-1000, 0));  // far past the start
    Frames(1);
    InputInjector::PointerUp(centre + Vector2(-1000, 0));
    Frames(1);
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
    // One report per new value: the release at the point of the last move adds none.
    EXPECT_EQ(seen, (std::vector<float>{8.0f, 0.0f}));
    // The setter clamps as well: 25 becomes the maximum, 10, and the fill's right anchor becomes
    // (10 - 0) / (10 - 0) = 1.
    slider->SetValue(25);
    EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 1.0f);
}

TEST_F(ControlsTest, AnInputFieldReportsEveryEditAndFiltersWhatItIsGiven) {
    UiRect* rt = MakeRect(canvas, "Field", {600, 100});
    rt->GetSceneObject()->AddComponent<Image>();
    auto* field = rt->GetSceneObject()->AddComponent<InputField>();
    UiRect* label = MakeRect(rt, "Text", {600, 100});
    auto* text = label->GetSceneObject()->AddComponent<Text>();
    // The label is as large as the field and lies over it; with its raycasts off, the tap lands on
    // the field's own image.
    text->SetRaycastTarget(false);
    field->SetTextComponent(text);
    field->SetCharacterLimit(5);
    std::vector<std::string> edits, ends;
    field->OnValueChanged().AddListener(
        Delegate<void(std::string)>::FromCallable([&edits](std::string s) { edits.push_back(s); }));
    field->OnEndEdit().AddListener(
        Delegate<void(std::string)>::FromCallable([&ends](std::string s) { ends.push_back(s); }));
    Frames(1);
    Tap(centre);
    ASSERT_TRUE(field->IsFocused());
    // Submitted text and keys take effect at once, so no frame is needed before the checks below.
    EventSystem::Current().SubmitText("Ёж");
    EventSystem::Current().SubmitText("ик\n1234");  // the line break is dropped, the limit cuts the rest
    // The limit counts characters, not bytes: two are there, two more letters make four, and only
    // the 1 still fits. That is five characters but nine bytes in UTF-8.
    EXPECT_EQ(field->GetText(), "Ёжик1");
    EventSystem::Current().SubmitKey(ISelectHandler::Key::Backspace);
    EXPECT_EQ(field->GetText(), "Ёжик");
    // One report per submission, holding the text after filtering, not one per character.
    EXPECT_EQ(edits, (std::vector<std::string>{"Ёж", "Ёжик1", "Ёжик"}));
    // Tapping elsewhere ends the edit.
    Tap({50, 50});
    // The field covers x 240 to 840 and y 910 to 1010, so the tap at (50, 50) falls outside it and
    // takes the focus away.
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"Ёжик"}));
    EXPECT_EQ(text->GetText(), "Ёжик");
    field->SetContentType(InputField::ContentType::IntegerNumber);
    field->SetText("-12a3-");
    // Text set from code passes the same kind of filter: a minus is kept only at the start and the
    // letter is dropped, which leaves four characters, within the limit of five.
    EXPECT_EQ(field->GetText(), "-123");
}

TEST_F(ControlsTest, TheJoystickReadsMinusOneToOneAndReturnsToZero) {
    UiRect* bg = MakeRect(canvas, "Stick", {400, 400});
    bg->GetSceneObject()->AddComponent<Image>();
    auto* stick = bg->GetSceneObject()->AddComponent<Joystick>();
    UiRect* handle = MakeRect(bg, "Handle", {100, 100});
    // The handle lies over the middle of the stick, so it must let the press through to the
    // background.
    handle->GetSceneObject()->AddComponent<Image>()->SetRaycastTarget(false);
    stick->SetHandle(handle);
    Frames(1);
    InputInjector::PointerDown(centre + Vector2(100, 0));
    Frames(1);
    // The reach is half the background's width, 200 units, so an offset of 100 reads 100 / 200 =
    // 0.5.
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-3f);
    EXPECT_NEAR(stick->Vertical(), 0.0f, 1e-3f);
    InputInjector::PointerMove(centre + Vector2(0, -900));  // far below: clamped to the rim
    Frames(1);
    EXPECT_NEAR(stick->Vertical(), -1.0f, 1e-3f);
    // The handle stops at the rim, 200 units down, although the finger is 900 away. Y grows
    // upwards, so down is negative.
    EXPECT_NEAR(handle->AnchoredPosition().y, -200.0f, 1e-2f);
    InputInjector::PointerUp(centre + Vector2(0, -900));
    Frames(1);
    // Release resets the reading and the handle by the next frame, with no easing back, so exact
    // comparison works.
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    EXPECT_EQ(handle->AnchoredPosition(), Vector2(0, 0));
}

namespace {
// Area covered by the triangles of an image, in its own units.
float CoveredArea(Image* image) {
    UiMeshBuilder mb;
    // Populate is called directly, so the geometry can be measured without drawing a frame.
    image->Populate(mb, {});
    float area = 0;
    // The vertices are a plain triangle list, three per triangle with no indices. Writing the
    // bound as i + 2 < size keeps an empty mesh, as from a fill amount of 0, from underflowing the
    // unsigned size; the area is then 0.
    for (size_t i = 0; i + 2 < mb.vertices.size(); i += 3) {
        Vector2 a = mb.vertices[i].position, b = mb.vertices[i + 1].position, c = mb.vertices[i + 2].position;
        // Half the absolute cross product of two edges, so the winding does not matter. For (0,
        // 0), (200, 0), (200, 100) it gives |200 * 100 - 200 * 0| * 0.5 = 10000. Overlapping
        // triangles would be counted twice.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}
}  // namespace

TEST_F(ControlsTest, FilledImagesCoverTheirFillAmountOfTheRectangle) {
    UiRect* rt = MakeRect(canvas, "Fill", {200, 100});
    auto* image = rt->GetSceneObject()->AddComponent<Image>();
    image->SetType(Image::Type::Filled);
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount, expected;
    };
    const float full = 200 * 100;
    // The radial amounts are chosen so that the swept angle and the area agree. A quarter turn
    // about the middle covers one 100 x 50 quadrant, 5000 of 20000, but on a rectangle that is not
    // square other angles need not cover the same share of the area as of the turn.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.3f, 0.3f * full},
        {Image::FillMethod::Vertical, 1, 0.6f, 0.6f * full},
        {Image::FillMethod::Radial360, 0, 0.25f, 0.25f * full},  // a quarter turn from the bottom covers a
                                                                 // quarter
        {Image::FillMethod::Radial360, 2, 0.5f, 0.5f * full},
        {Image::FillMethod::Radial360, 0, 0.0f, 0.0f},
        {Image::FillMethod::Radial180, 0, 0.5f, 0.5f * full},  // from the left edge up to the top middle
        {Image::FillMethod::Radial180, 0, 1.0f, full},
    };
    for (const Case& c : cases) {
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillAmount(c.amount);
        // The tolerance is 0.2% of the rectangle, 40 square units.
        EXPECT_NEAR(CoveredArea(image), c.expected, full * 0.002f)
            << EnumName(c.method) << " origin " << c.origin << " amount " << c.amount;
    }
    // A clockwise sweep from the bottom goes left first.
    image->SetFillMethod(Image::FillMethod::Radial360);
    image->SetFillOrigin(0);
    image->SetFillAmount(0.25f);
    UiMeshBuilder mb;
    image->Populate(mb, {});
    // Positions are relative to the rectangle's middle, so x <= 0 means the left half.
    for (const UiVertex& v : mb.vertices) EXPECT_LE(v.position.x, 1e-3f);
}
