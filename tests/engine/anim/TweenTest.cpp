// Tweens: timing in scaled time, real time and the physics step, delays, callbacks, loops, and
// stopping: by target, by handle, and when the target is destroyed.
#include "AnimTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

using namespace engine;

class TweenTest : public animtest::AnimFixture {
  protected:
    // Frames of 1/60 s until the tween is over (bounded).
    int FramesUntilDone(const TweenHandle& h, int limit = 1000) {
        int n = 0;
        while (h.IsActive() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(TweenTest, TimingInScaledRealAndPhysicsTime) {
    Time::SetFixedDeltaTime(0.02f);
    SceneObject* go = SceneObject::Create("Mover");
    Transform* t = go->GetTransform();
    struct Case {
        TweenUpdate update;
        float timeScale;
        int minFrames, maxFrames;
    };
    // One second of tween at 60 frames per second.
    const Case cases[] = {
        {TweenUpdate::Normal, 1.0f, 59, 61},
        {TweenUpdate::Normal, 0.5f, 119, 121},  // scaled time runs at half speed
        {TweenUpdate::Realtime, 0.5f, 59, 61},  // real time ignores the scale
        {TweenUpdate::Fixed, 1.0f, 59, 61},     // 50 steps of 0.02 s
    };
    for (const Case& c : cases) {
        Time::SetTimeScale(c.timeScale);
        t->SetPosition({0, 0, 0});
        TweenHandle h = Tween::Move(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUpdate(c.update);
        int frames = FramesUntilDone(h);
        EXPECT_GE(frames, c.minFrames) << EnumName(c.update) << " x" << c.timeScale;
        EXPECT_LE(frames, c.maxFrames) << EnumName(c.update) << " x" << c.timeScale;
        EXPECT_EQ(t->Position(), Vector3(10, 0, 0)) << "lands exactly on the goal";
    }
    // With the game frozen, physics-step tweens stand still while real-time ones move on.
    Time::SetTimeScale(0.0f);
    t->SetPosition({0, 0, 0});
    Transform* other = SceneObject::Create("Other")->GetTransform();
    TweenHandle fixed = Tween::Move(t, {10, 0, 0}, 0.5f).SetUpdate(TweenUpdate::Fixed);
    TweenHandle real = Tween::LocalMove(other, {5, 0, 0}, 0.5f).SetUpdate(TweenUpdate::Realtime);
    Frames(40);
    EXPECT_TRUE(fixed.IsActive());
    EXPECT_EQ(t->Position(), Vector3(0, 0, 0));
    EXPECT_FALSE(real.IsActive());
    EXPECT_EQ(other->LocalPosition(), Vector3(5, 0, 0));
}

TEST_F(TweenTest, DelayStartValueAndCallbacks) {
    Transform* t = SceneObject::Create("Mover")->GetTransform();
    std::vector<std::string> log;
    int updates = 0;
    TweenHandle h = Tween::Scale(t, 3.0f, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    h.OnUpdate([&updates] { ++updates; }).OnComplete([&log] { log.push_back("done"); });
    // The start value is read when the delay is over, so a change made meanwhile counts.
    Frames(10);
    t->SetLocalScale(Vector3(2.0f));
    EXPECT_EQ(updates, 0);
    Frames(20);  // delay over after 30 frames in all; the tween starts
    Frames(15);  // about half way
    EXPECT_NEAR(t->LocalScale().x, 2.5f, 0.05f);
    Frames(20);
    EXPECT_EQ(t->LocalScale(), Vector3(3.0f));
    EXPECT_EQ(log, (std::vector<std::string>{"done"}));
    EXPECT_GE(updates, 28);
    EXPECT_FALSE(h.IsActive());
    // Kill with completion jumps to the end and completes once.
    int completions = 0;
    TweenHandle k = Tween::Scale(t, 1.0f, 10.0f).OnComplete([&completions] { ++completions; });
    Frames(1);
    k.Kill(true);
    EXPECT_EQ(t->LocalScale(), Vector3(1.0f));
    EXPECT_EQ(completions, 1);
    k.Kill(true);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillStopsOnlyTheTweensOfItsTarget) {
    Transform* a = SceneObject::Create("A")->GetTransform();
    Transform* b = SceneObject::Create("B")->GetTransform();
    bool aDone = false;
    Tween::Move(a, {1, 0, 0}, 1.0f).OnComplete([&aDone] { aDone = true; });
    Tween::Scale(a, 2.0f, 1.0f);
    TweenHandle hb = Tween::Move(b, {1, 0, 0}, 1.0f);
    Frames(5);
    EXPECT_TRUE(Tween::IsTweening(a));
    EXPECT_EQ(Tween::Kill(a), 2);
    Vector3 frozen = a->Position();
    Frames(70);
    EXPECT_FALSE(aDone);
    EXPECT_EQ(a->Position(), frozen);
    EXPECT_FALSE(hb.IsActive());
    EXPECT_EQ(b->Position(), Vector3(1, 0, 0));
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, ATweenDiesWithItsTargetAndNeverTouchesIt) {
    SceneObject* go = SceneObject::Create("Doomed");
    UiRect* rt = go->AddComponent<UiRect>();
    auto* image = go->AddComponent<Image>();
    auto* group = go->AddComponent<CanvasGroup>();
    int calls = 0;
    TweenHandle h1 = Tween::Move(go->GetTransform(), {5, 5, 5}, 1.0f).OnUpdate([&calls] { ++calls; });
    TweenHandle h2 = Tween::FillAmount(image, 0.0f, 1.0f).OnComplete([&calls] { ++calls; });
    TweenHandle h3 = Tween::Fade(group, 0.0f, 1.0f);
    TweenHandle h4 = Tween::Color(image, Color::Red(), 1.0f);
    (void)rt;
    Frames(3);
    int before = calls;
    Object::Destroy(go);
    Frames(80);  // under AddressSanitizer a touch of the freed objects would fail here
    EXPECT_EQ(calls, before);
    EXPECT_FALSE(h1.IsActive() || h2.IsActive() || h3.IsActive() || h4.IsActive());
    // A callback that destroys the target of other tweens mid-step is safe too.
    SceneObject* x = SceneObject::Create("X");
    Tween::Scale(x->GetTransform(), 2.0f, 0.1f).OnComplete([x] { Object::DestroyImmediate(x); });
    Tween::Move(x->GetTransform(), {1, 1, 1}, 1.0f);
    Frames(20);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, LoopsAndTheOtherTargets) {
    Transform* t = SceneObject::Create("Bob")->GetTransform();
    TweenHandle yoyo =
        Tween::LocalMove(t, {0, 1, 0}, 0.25f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    Frames(15);
    EXPECT_NEAR(t->LocalPosition().y, 1.0f, 0.01f);  // top of the first pass
    Frames(20);
    EXPECT_FALSE(yoyo.IsActive());
    EXPECT_NEAR(t->LocalPosition().y, 0.0f, 1e-5f);  // back where it began
    // Field of view, material-free values and rotations.
    auto* cam = SceneObject::Create("Cam")->AddComponent<Camera>();
    Tween::FieldOfView(cam, 30.0f, 0.2f);
    float value = 0;
    Tween::Float(0, 100, 0.2f, [&value](float v) { value = v; });
    Tween::Rotate(t, Vector3(0, 90, 0), 0.2f);
    Frames(15);
    EXPECT_FLOAT_EQ(cam->FieldOfView(), 30.0f);
    EXPECT_FLOAT_EQ(value, 100.0f);
    EXPECT_LT(Quat::Angle(t->Rotation(), Quat::Euler(0, 90, 0)), 0.01f);
}
