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

class ValueViewsTest : public toolkittest::GameUiFixture {
  protected:
    // A view with a text label among its children (its editor default).
    template <class V>
    V* WithLabel(Text*& label) {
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
    std::vector<std::string> shown{label->GetText()};
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        shown.push_back(label->GetText());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "6", "9", "10", "10"}));
    // Counting down, the default six-digit format, a prefix and a postfix.
    counter->SetTrimZeros(false);
    counter->Prefix = "x";
    counter->Postfix = " coins";
    counter->UpdateValueInstantly(42);
    EXPECT_EQ(label->GetText(), "x000042 coins");
    counter->SetStep(40);
    counter->UpdateValue(1);
    EXPECT_EQ(label->GetText(), "x000002 coins");
    Frames(1);
    EXPECT_EQ(label->GetText(), "x000001 coins");
    EXPECT_EQ(DigitalCounter::FormatNumber(1234567, "000000"), "1234567");
    EXPECT_EQ(DigitalCounter::FormatNumber(-42, "0000"), "-0042");
    EXPECT_EQ(counter->PrepareValue(7), "x7 coins");
}

TEST_F(ValueViewsTest, SeveralQuickUpdatesStepFasterTogether) {
    Text* label = nullptr;
    auto* counter = WithLabel<DigitalCounter>(label);
    counter->SetTrimZeros(true);
    counter->UpdateValue(100);
    counter->UpdateValue(100);  // two routines now step in the same frames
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
    auto& root = view->Root.Emplace<TransformRoot>();
    root._root.Reset(go->GetTransform());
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
    view->ChangeDirection();
    view->SetValue(3.0f);
    EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f) << "clamped";

    SceneObject* round = SceneObject::Create("Round");
    auto* ri = round->AddComponent<Image>();
    round->AddComponent<SemicircleFillView>();
    EXPECT_EQ(ri->GetFillMethod(), Image::FillMethod::Radial180);
}

TEST_F(ValueViewsTest, TweenFillReportsWhenDoneAndTextViewsFormat) {
    SceneObject* go = SceneObject::Create("Bar");
    auto* image = go->AddComponent<Image>();
    auto* view = go->AddComponent<TweenImageFillView>();
    view->SetEase(Ease::Linear);
    std::vector<float> reported;
    view->Events._onValueChanged.AddListener(
        Delegate<void(float)>::FromCallable([&](float v) { reported.push_back(v); }));
    bool done = false;
    image->SetFillAmount(0);
    view->SetValue(0.6f, 0.2f, [&done] { done = true; });
    Frames(6);
    EXPECT_GT(image->FillAmount(), 0.1f);
    EXPECT_LT(image->FillAmount(), 0.5f);
    EXPECT_FALSE(done);
    // A new value stops the running fill.
    view->SetValue(0.3f, 0.1f, nullptr);
    Frames(10);
    EXPECT_FALSE(done);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.3f);
    view->SetValueInstantly(0.9f);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.9f);
    Object::Destroy(go);
    Frames(1);

    Text* pct = nullptr;
    auto* p = WithLabel<PercentageView>(pct);
    p->SetTextComponent(pct);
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
    arrow->GetTransform()->SetLocalEulerAngles({0, 0, 10});
    dial->SetActive(false);
    auto* av = dial->AddComponent<SemicircleWithArrowView>();
    av->SetArrow(arrow->GetTransform());
    dial->SetActive(true);  // creation records the arrow's angles
    av->SetValue(0.0f);
    EXPECT_NEAR(arrow->GetTransform()->LocalEulerAngles().z, 100.0f, 1e-3f);
    av->SetValue(1.0f);
    EXPECT_NEAR(arrow->GetTransform()->LocalEulerAngles().z, 280.0f, 1e-3f);  // -80 degrees
    av->SetValue(0.5f);
    EXPECT_NEAR(arrow->GetTransform()->LocalEulerAngles().z, 10.0f, 1e-3f);
}

TEST_F(ValueViewsTest, AFallingCounterSpawnsAFadingTextAndRemovesIt) {
    SceneObject* tmpl = SceneObject::Create("FloatingText");
    auto* label = tmpl->AddComponent<Text>();
    auto* animator = tmpl->AddComponent<Animator>();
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
    Ref<FallingText> spawned(counter->LastSpawned());
    ASSERT_TRUE(spawned);
    EXPECT_EQ(spawned->Label()->GetText(), "+25");
    EXPECT_EQ(spawned->Label()->Color(), Color::Green());
    Vector3 p = spawned->GetTransform()->Position();
    EXPECT_TRUE(p.x >= 8.5f && p.x <= 11.5f && p.y >= 20 && p.y <= 20.5f && p.z >= 28.5f && p.z <= 31.5f);
    counter->UpdateValueInstantly(99);  // does nothing
    Frames(50);
    EXPECT_FALSE(spawned) << "gone after its duration";
}
