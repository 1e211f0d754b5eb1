// Roots: showing and hiding objects and panels through effects, fades and animator states, and the
// trigger providers that report the ends.
#include "ToolkitTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "game/toolkit/roots/RootProvider.h"

using namespace engine;
using namespace game;

namespace {
class RootsTest : public toolkittest::GameUiFixture {};
}  // namespace

// The Try calls act only on a change of state and drop the callback otherwise: the count stays 0
// for the root that is already shown, becomes 1 on the real hide and stays 1 on the second hide.
TEST_F(RootsTest, TryEnableOnAnActiveRootDoesNothing) {
    SceneObject* panel = SceneObject::Create("Panel");
    TransformRoot root;
    root._root.Reset(panel->GetTransform());
    int calls = 0;
    root.TryEnable([&calls] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(panel->ActiveSelf());
    root.TryDisable([&calls] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(panel->ActiveSelf());
    root.TryDisable([&calls] { ++calls; });
    EXPECT_EQ(calls, 1);
    // ForceEnable and DisableInstantly take no callback here, and their result is checked with no
    // frame in between.
    root.ForceEnable();
    EXPECT_TRUE(root.IsActive());
    root.DisableInstantly();
    EXPECT_FALSE(root.IsActive());
}

TEST_F(RootsTest, EffectsPlayBeforeTheCallbackAndDeactivationComesLast) {
    SceneObject* panel = SceneObject::Create("Panel");
    panel->SetActive(false);
    TransformRoot root;
    root._root.Reset(panel->GetTransform());
    // Emplace puts the effect inside the root and returns a reference to it, so the duration can
    // still be changed before the root is used.
    auto& pop = root._activationEffect.Emplace<DoScaleTransformEffect>();
    pop._tweenParameters.Duration = 0.2f;
    auto& lift = root._deactivationEffect.Emplace<DoLocalMoveTransformEffect>();
    lift._tweenParameters.Duration = 0.2f;
    std::vector<std::string> log;
    root.Enable([&log] { log.push_back("shown"); });
    EXPECT_TRUE(panel->ActiveSelf());
    // No frame has run yet, so Enable itself must apply the initial scale; otherwise the panel
    // would show at full size for a moment before growing.
    EXPECT_EQ(panel->GetTransform()->LocalScale(), Vector3(0)) << "scaled from its initial value";
    // A frame lasts 1/60 s: 6 frames are 0.1 s of the 0.2 s effect, and the 10 after them bring it
    // to about 0.27 s, past its end.
    Frames(6);
    EXPECT_TRUE(log.empty());
    Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"shown"}));
    EXPECT_EQ(panel->GetTransform()->LocalScale(), Vector3(1));
    bool activeAtCallback = false;
    root.Disable([&] {
        activeAtCallback = panel->ActiveSelf();
        log.push_back("hidden");
    });
    // Disable returns with the panel still active, because the effect has to be visible while it
    // runs.
    EXPECT_TRUE(panel->ActiveSelf());
    Frames(16);
    EXPECT_EQ(log.back(), "hidden");
    EXPECT_TRUE(activeAtCallback) << "the callback runs just before the deactivation";
    EXPECT_FALSE(panel->ActiveSelf());
    // The move starts at y = 0 and adds its default delta of 0.5, and switching the panel off does
    // not put the position back.
    EXPECT_NEAR(panel->GetTransform()->LocalPosition().y, 0.5f, 1e-4f);
}

// With no effect set, Enable and Disable finish within the call, so no frames are run. The log
// records the panel's state at the moment of each callback, which is what fixes the order.
TEST_F(RootsTest, WithoutAnEffectTheRootCallsBackFirstAndThenHides) {
    SceneObject* panel = SceneObject::Create("Panel");
    TransformRoot root;
    root._root.Reset(panel->GetTransform());
    std::vector<std::string> log;
    root.Disable([&] { log.push_back(panel->ActiveSelf() ? "called while shown" : "called while hidden"); });
    EXPECT_EQ(log, (std::vector<std::string>{"called while shown"}));
    EXPECT_FALSE(panel->ActiveSelf());
    root.Enable([&] { log.push_back(panel->ActiveSelf() ? "called while shown" : "called while hidden"); });
    EXPECT_EQ(log.back(), "called while shown") << "shown first, then called back";
    // A root without an object still calls back.
    TransformRoot empty;
    int calls = 0;
    empty.Enable([&calls] { ++calls; });
    empty.Disable([&calls] { ++calls; });
    EXPECT_EQ(calls, 2);
}

// A local move adds its delta to the current position, so two runs climb from 5 to 5.5 and then 6.
// A move that is not local heads for InitialValue plus delta, (1, 0.5, 0), and a second run ends
// there again. The scale ignores its current 2 with either flag: it runs from 0.5 to 1.5 and is at
// 1 halfway.
TEST_F(RootsTest, EffectsStartFromWhereTheObjectIsOrFromTheirInitialValue) {
    enum class Kind { Move, Scale };
    struct Case {
        Kind kind;
        bool useLocal;
        Vector3 midway;  // after half the duration of the first run
        Vector3 afterOne, afterTwo;
    };
    // The object starts at (5, 5, 5) with scale 2; InitialValue is (1, 0, 0) for the move and
    // (0.5, 0.5, 0.5) for the scale; the move's delta is (0, 0.5, 0), the scale's (1, 1, 1).
    const Case cases[] = {
        {Kind::Move, true, {5, 5.25f, 5}, {5, 5.5f, 5}, {5, 6, 5}},
        {Kind::Move, false, {3, 2.75f, 2.5f}, {1, 0.5f, 0}, {1, 0.5f, 0}},
        {Kind::Scale, true, Vector3(1), Vector3(1.5f), Vector3(1.5f)},
        {Kind::Scale, false, Vector3(1), Vector3(1.5f), Vector3(1.5f)},
    };
    for (const Case& c : cases) {
        SceneObject* go = SceneObject::Create("Moved");
        Transform* t = go->GetTransform();
        t->SetLocalPosition({5, 5, 5});
        t->SetLocalScale(Vector3(2));
        std::unique_ptr<TransformSwitchEffect> effect;
        if (c.kind == Kind::Move) {
            auto m = std::make_unique<DoLocalMoveTransformEffect>();
            m->InitialValue = {1, 0, 0};
            m->_useLocal = c.useLocal;
            effect = std::move(m);
        } else {
            auto sc = std::make_unique<DoScaleTransformEffect>();
            sc->InitialValue = Vector3(0.5f);
            sc->_useLocal = c.useLocal;
            effect = std::move(sc);
        }
        // The lambda reads the transform on each call, so the same checks serve both kinds at
        // every stage.
        auto value = [&] { return c.kind == Kind::Move ? t->LocalPosition() : t->LocalScale(); };
        int done = 0;
        effect->Apply(t, [&done] { ++done; });
        Frames(6);  // half of the default 0.2 s
        EXPECT_NEAR(glm::length(value() - c.midway), 0.0f, 1e-3f) << static_cast<int>(c.kind) << c.useLocal;
        EXPECT_EQ(done, 0);
        // Together with the first 6 this makes 14 frames, about 0.23 s, enough to finish a 0.2 s
        // run.
        Frames(8);
        EXPECT_EQ(done, 1);
        EXPECT_NEAR(glm::length(value() - c.afterOne), 0.0f, 1e-4f) << static_cast<int>(c.kind) << c.useLocal;
        // The same effect object is applied again, so nothing left over from the first run may
        // shift the second or call the first callback once more.
        effect->Apply(t, [&done] { ++done; });
        Frames(14);
        EXPECT_EQ(done, 2);
        EXPECT_NEAR(glm::length(value() - c.afterTwo), 0.0f, 1e-4f) << static_cast<int>(c.kind) << c.useLocal;
    }
}

// The root is given just the group and must find the object to switch through it. Alpha has to be
// 0 as soon as TryEnable returns, or the panel would flash before the fade.
TEST_F(RootsTest, ACanvasGroupRootFadesInAndOut) {
    SceneObject* panel = SceneObject::Create("Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    panel->SetActive(false);
    CanvasGroupRoot root;
    root._canvasGroup.Reset(group);
    bool shown = false, hidden = false;
    root.TryEnable([&shown] { shown = true; });
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(group->Alpha(), 0.0f);
    Frames(6);
    // The bounds are wide on purpose of the check: alpha must be on its way after 0.1 s, whatever
    // the exact curve.
    EXPECT_GT(group->Alpha(), 0.2f);
    EXPECT_LT(group->Alpha(), 0.8f);
    Frames(10);
    EXPECT_TRUE(shown);
    EXPECT_EQ(group->Alpha(), 1.0f);
    root.TryDisable([&hidden] { hidden = true; });
    Frames(16);
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(RootsTest, AnAnimatorRootPlaysItsKeysAndWaitsForTheProvider) {
    auto* open = new AnimationClip();
    open->SetName("OpenClip");
    open->SetLength(0.3f);
    // The event sits at the very end of the clip, 0.3 s of 0.3 s, so it must still fire when
    // playback reaches the last moment.
    open->AddEvent(0.3f, "OnCompleted");
    Resources::Add("Animations/OpenClip", open);
    auto* controller = new AnimatorController();
    AnimatorLayer layer;
    // Both states share one clip, so the same completion event ends the opening and the closing;
    // only the state name tells them apart.
    for (const char* n : {"Open", "Close"}) {
        AnimatorState s;
        s.name = n;
        s.clip.Reset(open);
        layer.states.push_back(s);
    }
    controller->Layers().push_back(layer);
    Resources::Add("Animations/Popup", controller);

    SceneObject* popup = SceneObject::Create("Popup");
    SceneObject* body = SceneObject::Create("Body", popup->GetTransform());
    auto* animator = body->AddComponent<Animator>();
    animator->SetController(controller);
    auto* provider = body->AddComponent<AnimationTriggerProvider>();
    // The body is switched off after its components are wired, so that Enable has a hidden object
    // to show.
    body->SetActive(false);
    AnimatorRoot root;
    // The root is given the popup, while the animator and the provider sit on its inactive child,
    // so the lookup has to reach inactive children too.
    root.Reset(popup);
    root._subRoot.Reset(body);
    ASSERT_EQ(root._animator.Get(), animator);
    ASSERT_EQ(root._triggerProvider.Get(), provider);
    bool opened = false, closed = false;
    root.Enable([&opened] { opened = true; });
    EXPECT_TRUE(root.IsActive());
    EXPECT_TRUE(animator->IsInState(Animator::StringToHash("Open")));
    EXPECT_FALSE(opened) << "completion waits for the animation's event";
    // 25 frames are about 0.42 s, which leaves room for the 0.3 s clip and its event.
    Frames(25);
    EXPECT_TRUE(opened);
    root.Disable([&closed] { closed = true; });
    EXPECT_TRUE(animator->IsInState(Animator::StringToHash("Close")));
    Frames(25);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(body->ActiveSelf());
}

TEST_F(RootsTest, ADelayProviderCompletesLaterAndRootBehaviorRefusesAMissingRoot) {
    auto* delay = Make<DelayTriggerProvider>("Delay");
    delay->SetDelay(0.2f);
    bool started = false, done = false;
    // The first callback runs inside Init and the second after the delay: not yet at 6 frames (0.1
    // s), but by 16 frames (0.27 s, past 0.2 s).
    delay->Init([&started] { started = true; }, [&done] { done = true; });
    EXPECT_TRUE(started);
    Frames(6);
    EXPECT_FALSE(done);
    Frames(10);
    EXPECT_TRUE(done);

    auto* rb = Make<RootBehavior>("Holder");
    // Reset alone gives the behavior a usable root that points at its own object, as the Disable
    // below shows by hiding the holder.
    rb->Reset();
    EXPECT_TRUE(rb->IsActive());
    rb->Disable();
    EXPECT_FALSE(rb->GetSceneObject()->ActiveSelf());
    try {
        // The call must throw; a plain return reaches ADD_FAILURE. Catching by hand lets the
        // message be compared as well.
        rb->ChangeType(nullptr);
        ADD_FAILURE() << "a missing root was taken";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Root is null!");
    }
}
