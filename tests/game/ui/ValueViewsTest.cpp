// Counter and value views.
#include "../toolkit/actions/ToolkitTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ui/DigitalCounter.h"
#include "game/ui/DirectCounterView.h"
#include "game/ui/FallingCounter.h"
#include "game/ui/ImageFillView.h"
#include "game/ui/RangeView.h"
#include "game/ui/SemicircleWithArrowView.h"
#include "game/ui/SliderView.h"
#include "game/ui/TextValueViews.h"

using namespace engine;
using namespace game;

namespace {

// Builds small objects by hand, drives one view at a time and reads the result from its label,
// image, slider or arrow. Counters move one step per frame and tween fills take seconds, so those
// tests alternate setting a value with running a few frames. Many views look up their target when
// they are added, so the order in which objects and components are created is part of the setup.
class ValueViewsTest : public toolkittest::GameUiFixture {
  protected:
    // A view with a text label among its children (its editor default).
    template <class V>
    V* WithLabel(Text*& label) {
        // The label must exist before the view is added, because that is when the view looks for
        // it.
        SceneObject* go = SceneObject::Create("View");
        SceneObject* child = SceneObject::Create("Label", go->GetTransform());
        label = child->AddComponent<Text>();
        return go->AddComponent<V>();
    }
};

}  // namespace

TEST_F(ValueViewsTest, DigitalCounterStepsOncePerFrameWithoutPassingTheTarget) {
    Text* label = nullptr;
    auto* counter = WithLabel<DigitalCounter>(label);
    counter->SetStep(3);
    counter->SetTrimZeros(true);
    counter->UpdateValueInstantly(0);
    EXPECT_EQ(label->GetText(), "0") << "zero is shown, not an empty text";
    counter->UpdateValue(10);
    // The first step is made inside UpdateValue, so 3 is on the label before a frame has passed.
    std::vector<std::string> shown{label->GetText()};
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        shown.push_back(label->GetText());
    }
    // From 9 a full step would give 12, so the counter stops at 10 and the next frame changes
    // nothing.
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "6", "9", "10", "10"}));
    // Counting down, the default six-digit format, a prefix and a postfix.
    counter->SetTrimZeros(false);
    counter->Prefix = "x";
    counter->Postfix = " coins";
    counter->UpdateValueInstantly(42);
    EXPECT_EQ(label->GetText(), "x000042 coins");
    // The step is larger than the distance left after one move: 42 - 40 = 2, and then 1 rather
    // than -38.
    counter->SetStep(40);
    counter->UpdateValue(1);
    EXPECT_EQ(label->GetText(), "x000002 coins");
    Frames(1);
    EXPECT_EQ(label->GetText(), "x000001 coins");
    // The format gives a minimum width: a seven-digit number is not cut to six.
    EXPECT_EQ(DigitalCounter::FormatNumber(1234567, "000000"), "1234567");
    // The sign stands outside the padded width, so four digits follow the minus.
    EXPECT_EQ(DigitalCounter::FormatNumber(-42, "0000"), "-0042");
    // PrepareValue adds the prefix and postfix but no padding, although trimming is off here.
    EXPECT_EQ(counter->PrepareValue(7), "x7 coins");
}

TEST_F(ValueViewsTest, DigitalCounterShowsZeroAsOneDigitWithOrWithoutTrimming) {
    struct Case {
        bool trim;
        int value;
        const char* shown;
    };
    // Zero untrimmed is one digit and not six, while 42 is padded to 000042. With trimming, 100
    // keeps its last two zeros, since only leading ones go.
    const Case cases[] = {{false, 0, "[0]"},       {true, 0, "[0]"},     {false, 42, "[000042]"},
                          {true, 42, "[42]"},      {true, 100, "[100]"}, {false, 1234567, "[1234567]"},
                          {false, -7, "[-000007]"}};
    Text* label = nullptr;
    auto* counter = WithLabel<DigitalCounter>(label);
    // The brackets make an empty number visible, as it would read [].
    counter->Prefix = "[";
    counter->Postfix = "]";
    for (const Case& c : cases) {
        counter->SetTrimZeros(c.trim);
        counter->UpdateValueInstantly(c.value);
        EXPECT_EQ(label->GetText(), c.shown) << c.trim << " " << c.value;
    }
}

TEST_F(ValueViewsTest, SeveralQuickUpdatesStepFasterTogether) {
    Text* label = nullptr;
    auto* counter = WithLabel<DigitalCounter>(label);
    counter->SetTrimZeros(true);
    counter->UpdateValue(100);
    counter->UpdateValue(100);  // two routines now step in the same frames
    // Each call makes its first step of 1 at once, giving 2; in the next frame both routines step
    // again, giving 4.
    EXPECT_EQ(counter->CurrentValue(), 2);
    Frames(1);
    EXPECT_EQ(counter->CurrentValue(), 4);
    // DirectCounterView shows the plain number and ignores prefixes.
    Text* direct = nullptr;
    auto* view = WithLabel<DirectCounterView>(direct);
    view->SetTarget(direct);
    view->Prefix = "$";
    view->UpdateValue(15);
    EXPECT_EQ(direct->GetText(), "15");
}

TEST_F(ValueViewsTest, AFullFillHidesTheViewThroughItsRoot) {
    SceneObject* go = SceneObject::Create("Fill");
    SceneObject* child = SceneObject::Create("Image", go->GetTransform());
    auto* image = child->AddComponent<Image>();
    auto* view = go->AddComponent<ImageFillView>();
    // The root decides which object is hidden when the fill is full; here it is the view's own
    // object.
    auto& root = view->Root.Emplace<TransformRoot>();
    root._root.Reset(go->GetTransform());
    // Adding the view was enough: it found the image on the child and switched it to the filled
    // type.
    EXPECT_EQ(view->FillingImage.Get(), image);
    EXPECT_EQ(image->GetType(), Image::Type::Filled);
    view->SetValue(0.5f);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.5f);
    EXPECT_TRUE(go->ActiveSelf());
    view->SetValue(1.0f);
    EXPECT_FALSE(go->ActiveSelf());
    // Inverted, 0.75 shows as 0.25.
    view->SetInvertDirection(true);
    view->SetValue(0.75f);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.25f);
    // Turns the direction back to normal. Still inverted, 3.0 would clamp to 1 and show as 0.
    view->ChangeDirection();
    view->SetValue(3.0f);
    EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f) << "clamped";

    SceneObject* round = SceneObject::Create("Round");
    auto* ri = round->AddComponent<Image>();
    // The image is added first, so the view finds it on its own object and can set the half-turn
    // fill.
    round->AddComponent<SemicircleFillView>();
    EXPECT_EQ(ri->GetFillMethod(), Image::FillMethod::Radial180);
}

TEST_F(ValueViewsTest, ATweenFillReportsAtItsEndThenCallsBackAndAFullFillHides) {
    SceneObject* go = SceneObject::Create("Bar");
    SceneObject* body = SceneObject::Create("Body", go->GetTransform());
    auto* image = body->AddComponent<Image>();
    auto* view = go->AddComponent<TweenImageFillView>();
    // The root is the child that holds the image, so hiding it leaves the object carrying the view
    // active.
    view->Root.Emplace<TransformRoot>()._root.Reset(body->GetTransform());
    // With linear easing the fill grows evenly, so the bounds below can be judged from the elapsed
    // time.
    view->SetEase(Ease::Linear);
    std::vector<float> reported;
    view->Events._onValueChanged.AddListener(
        Delegate<void(float)>::FromCallable([&](float v) { reported.push_back(v); }));
    int done = 0;
    bool hiddenAtCallback = false;
    image->SetFillAmount(0);
    view->SetValue(0.6f, 0.2f, [&done] { ++done; });
    Frames(6);
    // Six frames lie inside the 0.2 s fill: it has clearly begun but is not near its target of
    // 0.6.
    EXPECT_GT(image->FillAmount(), 0.1f);
    EXPECT_LT(image->FillAmount(), 0.5f);
    EXPECT_EQ(done, 0);
    // A new value stops the running fill: the first callback never comes.
    view->SetValue(1.0f, 0.1f, [&] {
        ++done;
        hiddenAtCallback = !body->ActiveSelf();
    });
    Frames(3);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(body->ActiveSelf()) << "a full view hides only when its fill has arrived";
    Frames(5);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);
    EXPECT_FALSE(body->ActiveSelf());
    EXPECT_TRUE(hiddenAtCallback) << "the value is taken (and the view hidden) before the callback";
    // A fill short of 1 keeps the view shown; the shorter form uses the view's own duration (0.3 s).
    body->SetActive(true);
    view->SetValue(0.5f, [&done] { ++done; });
    // Twelve frames are too few for this fill and twenty-two are enough, which brackets the view's
    // own duration.
    Frames(12);
    EXPECT_EQ(done, 1);
    Frames(10);
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(body->ActiveSelf());
    view->SetValueInstantly(0.9f);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.9f);
    EXPECT_FALSE(view->IsFilling());
    // The instant form follows the same rule as the tween: a value of 1 hides the root.
    view->SetValueInstantly(1.0f);
    EXPECT_FALSE(body->ActiveSelf());
    // Checked last so that it covers the tweened and the instant fills above.
    EXPECT_TRUE(reported.empty()) << "fill views hide when full instead of raising their events";
    // Without an image there is nothing to fill, but whoever waits is still called back.
    SceneObject* bare = SceneObject::Create("Bare");
    auto* blind = bare->AddComponent<TweenImageFillView>();
    ASSERT_EQ(blind->FillingImage.Get(), nullptr);
    int bareDone = 0;
    blind->SetValue(0.4f, 0.2f, [&bareDone] { ++bareDone; });
    // The callback comes inside SetValue, with no frame in between.
    EXPECT_EQ(bareDone, 1);
    // Destroyed mid-fill: the fill stops and its callback never comes.
    body->SetActive(true);
    view->SetValue(0.2f, 0.2f, [&done] { ++done; });
    Frames(2);
    // Destroying the parent takes the image and body with it, so from here on only the counter is
    // checked.
    Object::Destroy(go);
    Frames(20);
    EXPECT_EQ(done, 2);
}

TEST_F(ValueViewsTest, ValueViewsReportTheValueTheyShow) {
    enum class Kind { Slider, Arrow, Percentage, FloatText };
    struct Case {
        Kind kind;
        bool invert;
        float value, reported;
        std::string text;  // for the text views
    };
    // Values are clamped first and inverted afterwards. For the arrow, 1.5 becomes 1, and an
    // inverted -2 becomes 0 and then 1 - 0 = 1. The slider turns 0.75 into 0.25, and the
    // percentage clamps -1 to 0%.
    const Case cases[] = {
        {Kind::Slider, false, 0.4f, 0.4f, ""},        {Kind::Slider, true, 0.75f, 0.25f, ""},
        {Kind::Arrow, false, 1.5f, 1.0f, ""},         {Kind::Arrow, true, -2.0f, 1.0f, ""},
        {Kind::Percentage, false, -1.0f, 0.0f, "0%"}, {Kind::FloatText, false, 0.25f, 0.25f, "0.25"},
    };
    for (const Case& c : cases) {
        SceneObject* go = SceneObject::Create("View");
        Text* label = go->AddComponent<Text>();
        FloatView* view = nullptr;
        switch (c.kind) {
            case Kind::Slider:
                // The slider must be on the object before its view is added.
                go->AddComponent<Slider>();
                view = go->AddComponent<SliderView>();
                break;
            case Kind::Arrow:
                // No arrow is assigned here, and the view must still report its value.
                view = go->AddComponent<SemicircleWithArrowView>();
                break;
            case Kind::Percentage:
                view = go->AddComponent<PercentageView>();
                break;
            case Kind::FloatText:
                view = go->AddComponent<FloatTextView>();
                break;
        }
        // The casts apply each setting only to views that have it; the others pass through
        // unchanged.
        if (auto* p = dynamic_cast<PercentageView*>(view)) p->SetTextComponent(label);
        if (auto* f = dynamic_cast<FloatTextView*>(view)) f->SetTextComponent(label);
        if (auto* d = dynamic_cast<DirectionalFloatView*>(view)) d->SetInvertDirection(c.invert);
        std::vector<float> reported;
        view->Events._onValueChanged.AddListener(
            Delegate<void(float)>::FromCallable([&](float v) { reported.push_back(v); }));
        view->SetValue(c.value);
        // One SetValue raises exactly one event.
        ASSERT_EQ(reported.size(), 1u) << static_cast<int>(c.kind);
        EXPECT_FLOAT_EQ(reported[0], c.reported) << static_cast<int>(c.kind) << " " << c.value;
        if (!c.text.empty()) {
            EXPECT_EQ(label->GetText(), c.text);
        }
        // Clear is the value 0, reported the same way.
        view->Clear();
        ASSERT_EQ(reported.size(), 2u);
        // Clear goes through the inversion as well, so an inverted view reports 1 for it.
        EXPECT_FLOAT_EQ(reported[1], c.invert ? 1.0f : 0.0f);
    }
}

TEST_F(ValueViewsTest, FillViewsPrepareTheirImageAndClearEmptiesAtOnce) {
    // A radial fill over a full turn, half a turn, or the image's own fill method.
    enum class Kind { Plain, Circle, Semicircle };
    struct Case {
        Kind kind;
        Image::FillMethod method;
    };
    const Case cases[] = {{Kind::Plain, Image::FillMethod::Horizontal},
                          {Kind::Circle, Image::FillMethod::Radial360},
                          {Kind::Semicircle, Image::FillMethod::Radial180}};
    for (const Case& c : cases) {
        SceneObject* go = SceneObject::Create("Fill");
        auto* image = go->AddComponent<Image>();
        // Set before the view is added, so the plain case shows that the method is kept and the
        // other two that it is replaced.
        image->SetFillMethod(Image::FillMethod::Horizontal);
        ImageFillView* view = nullptr;
        switch (c.kind) {
            case Kind::Plain:
                view = go->AddComponent<ImageFillView>();
                break;
            case Kind::Circle:
                view = go->AddComponent<CircleFillView>();
                break;
            case Kind::Semicircle:
                view = go->AddComponent<SemicircleFillView>();
                break;
        }
        EXPECT_EQ(image->GetType(), Image::Type::Filled) << static_cast<int>(c.kind);
        EXPECT_EQ(image->GetFillMethod(), c.method) << static_cast<int>(c.kind);
        view->SetValue(0.7f);
        view->Clear();
        EXPECT_FLOAT_EQ(image->FillAmount(), 0.0f);
        // Only a full fill hides a view; an empty one stays visible.
        EXPECT_TRUE(go->ActiveSelf());
    }
    // A tweening fill is emptied at once too, not drained over its duration.
    SceneObject* go = SceneObject::Create("Bar");
    auto* image = go->AddComponent<Image>();
    auto* tween = go->AddComponent<TweenImageFillView>();
    tween->SetValue(0.8f, 0.1f, nullptr);
    Frames(10);
    // The fill must have arrived before Clear, otherwise the zero below would prove little.
    ASSERT_FLOAT_EQ(image->FillAmount(), 0.8f);
    tween->Clear();
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.0f);
    // A few more frames show that Clear left no tween running that could move the fill again.
    Frames(3);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.0f);
}

TEST_F(ValueViewsTest, TextViewsFormatInvariantNumbers) {
    Text* pct = nullptr;
    auto* p = WithLabel<PercentageView>(pct);
    p->SetTextComponent(pct);
    // The fraction is multiplied by 100 and written with a dot, whatever the regional settings:
    // 0.456 becomes 45.6%.
    p->SetValue(0.456f);
    EXPECT_EQ(pct->GetText(), "45.6%");
    Text* ft = nullptr;
    auto* f = WithLabel<FloatTextView>(ft);
    f->SetTextComponent(ft);
    f->SetValue(0.25f);
    EXPECT_EQ(ft->GetText(), "0.25");
}

TEST_F(ValueViewsTest, RangeSliderAndArrowViews) {
    Text* label = nullptr;
    auto* range = WithLabel<RangeTextView>(label);
    range->SetTextComponent(label);
    int changed = 0, reached = 0;
    range->Events()._onValueChanged.AddListener(Delegate<void()>::FromCallable([&changed] { ++changed; }));
    range->Events()._onLimitReached.AddListener(Delegate<void()>::FromCallable([&reached] { ++reached; }));
    range->SetValues(3, 5);
    EXPECT_EQ(label->GetText(), "3/5");
    EXPECT_EQ(reached, 0);
    // Each SetValues reports a change, but only this one, with the value at its maximum, reports
    // the limit; hence two changes and one limit.
    range->SetValues(5, 5);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(reached, 1);

    SceneObject* sgo = SceneObject::Create("Slider");
    auto* slider = sgo->AddComponent<Slider>();
    auto* sv = sgo->AddComponent<SliderView>();
    sv->SetValue(0.4f);
    EXPECT_FLOAT_EQ(slider->Value(), 0.4f);

    SceneObject* dial = SceneObject::Create("Dial");
    SceneObject* arrow = SceneObject::Create("Arrow", dial->GetTransform());
    // A resting angle other than zero shows that the view turns the arrow relative to where it
    // started.
    arrow->GetTransform()->SetLocalEulerAngles({0, 0, 10});
    // Kept inactive until the arrow is assigned, because its angles are recorded on activation.
    dial->SetActive(false);
    auto* av = dial->AddComponent<SemicircleWithArrowView>();
    av->SetArrow(arrow->GetTransform());
    dial->SetActive(true);  // creation records the arrow's angles
    av->SetValue(0.0f);
    // The value 0 lies 90 degrees above the resting angle: 10 + 90 = 100. The value 1 lies 90
    // below it, 10 - 90 = -80, which reads as 280, and 0.5 is the resting angle itself.
    EXPECT_NEAR(arrow->GetTransform()->LocalEulerAngles().z, 100.0f, 1e-3f);
    av->SetValue(1.0f);
    EXPECT_NEAR(arrow->GetTransform()->LocalEulerAngles().z, 280.0f, 1e-3f);  // -80 degrees
    av->SetValue(0.5f);
    EXPECT_NEAR(arrow->GetTransform()->LocalEulerAngles().z, 10.0f, 1e-3f);
}

TEST_F(ValueViewsTest, AFallingCounterSpawnsAFadingTextAndRemovesIt) {
    // The template's animator idles until told to play its fade.
    auto* clip = new AnimationClip();
    clip->SetName("Fade");
    clip->SetLength(1.0f);
    Resources::Add("Animations/Fade", clip);
    auto* controller = new AnimatorController();
    AnimatorLayer layer;
    layer.defaultState = "idle";
    // Both states share the one clip, so only the state name tells whether the fade was started.
    for (const char* n : {"idle", "text_fade"}) {
        AnimatorState st;
        st.name = n;
        st.clip.Reset(clip);
        layer.states.push_back(st);
    }
    controller->Layers().push_back(layer);
    Resources::Add("Animations/FloatingText", controller);
    SceneObject* tmpl = SceneObject::Create("FloatingText");
    auto* label = tmpl->AddComponent<Text>();
    auto* animator = tmpl->AddComponent<Animator>();
    animator->SetController(controller);
    auto* ft = tmpl->AddComponent<FallingText>();
    ft->SetLabel(label);
    ft->SetAnimator(animator);
    tmpl->SetActive(false);  // a template waiting in the scene
    SceneObject* point = SceneObject::Create("Point");
    point->GetTransform()->SetPosition({10, 20, 30});
    auto* counter = Make<FallingCounter>("Coins");
    counter->Prefix = "+";
    counter->Spawn().prefab.Reset(ft);
    counter->Spawn().spawnPoint.Reset(point->GetTransform());
    counter->Optional().color = Color::Green();
    counter->UpdateValue(25);
    // A Ref turns false once its object is destroyed, which the last check needs; a raw pointer
    // would be left dangling.
    Ref<FallingText> spawned(counter->LastSpawned());
    ASSERT_TRUE(spawned);
    EXPECT_EQ(spawned->Label()->GetText(), "+25");
    EXPECT_EQ(spawned->Label()->Color(), Color::Green());
    EXPECT_EQ(spawned->StateName(), "text_fade");
    Animator* played = spawned->GetSceneObject()->GetComponent<Animator>();
    // The copy has an animator of its own, so playing the fade leaves the template untouched.
    ASSERT_NE(played, animator);
    EXPECT_TRUE(played->IsInState(Animator::StringToHash("text_fade")));
    EXPECT_FLOAT_EQ(played->GetCurrentAnimatorStateInfo().normalizedTime, 0.0f) << "from the start";
    Frames(6);
    EXPECT_TRUE(played->IsInState(Animator::StringToHash("text_fade")));
    Vector3 p = spawned->GetTransform()->Position();
    // The text starts near the spawn point (10, 20, 30): up to 1.5 to either side in x and z, and
    // in y never below the point and at most 0.5 above it after six frames.
    EXPECT_TRUE(p.x >= 8.5f && p.x <= 11.5f && p.y >= 20 && p.y <= 20.5f && p.z >= 28.5f && p.z <= 31.5f);
    counter->UpdateValueInstantly(99);  // does nothing
    // The last spawned text is still the earlier one, so no second text was created.
    EXPECT_EQ(counter->LastSpawned(), spawned.Get());
    // With the six frames above this makes fifty since the spawn, enough for the text to remove
    // itself.
    Frames(44);
    EXPECT_FALSE(spawned) << "gone after its duration";
}
