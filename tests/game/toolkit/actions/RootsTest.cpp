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
    auto& pop = root._activationEffect.Emplace<DoScaleTransformEffect>();
    pop._tweenParameters.Duration = 0.2f;
    auto& lift = root._deactivationEffect.Emplace<DoLocalMoveTransformEffect>();
    lift._tweenParameters.Duration = 0.2f;
    std::vector<std::string> log;
    root.Enable([&log] { log.push_back("shown"); });
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(panel->GetTransform()->LocalScale(), Vector3(0)) << "scaled from its initial value";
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
    EXPECT_TRUE(panel->ActiveSelf());
    Frames(16);
    EXPECT_EQ(log.back(), "hidden");
    EXPECT_TRUE(activeAtCallback) << "the callback runs just before the deactivation";
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_NEAR(panel->GetTransform()->LocalPosition().y, 0.5f, 1e-4f);
}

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
    open->AddEvent(0.3f, "OnCompleted");
    Resources::Add("Animations/OpenClip", open);
    auto* controller = new AnimatorController();
    AnimatorLayer layer;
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
    body->SetActive(false);
    AnimatorRoot root;
    root.Reset(popup);
    root._subRoot.Reset(body);
    ASSERT_EQ(root._animator.Get(), animator);
    ASSERT_EQ(root._triggerProvider.Get(), provider);
    bool opened = false, closed = false;
    root.Enable([&opened] { opened = true; });
    EXPECT_TRUE(root.IsActive());
    EXPECT_TRUE(animator->IsInState(Animator::StringToHash("Open")));
    EXPECT_FALSE(opened) << "completion waits for the animation's event";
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
    delay->Init([&started] { started = true; }, [&done] { done = true; });
    EXPECT_TRUE(started);
    Frames(6);
    EXPECT_FALSE(done);
    Frames(10);
    EXPECT_TRUE(done);

    auto* rb = Make<RootBehavior>("Holder");
    rb->Reset();
    EXPECT_TRUE(rb->IsActive());
    rb->Disable();
    EXPECT_FALSE(rb->GetSceneObject()->ActiveSelf());
    try {
        rb->ChangeType(nullptr);
        ADD_FAILURE() << "a missing root was taken";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Root is null!");
    }
}
