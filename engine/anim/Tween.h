// Tweens: timed changes of a value from where it is to a goal, with easing, delay, loops and callbacks.
//
// Index
//   TweenUpdate        Normal (scaled game time), Realtime (unscaled), Fixed (each physics step)
//   TweenHandle        SetEase / SetDelay / SetUpdate / SetLoops / OnUpdate / OnComplete / Kill / Complete
//   Tween::Move, LocalMove, Rotate, LocalRotate, Scale     transforms
//   Tween::Color, Fade                                     materials, images and texts (any Graphic)
//   Tween::Fade(CanvasGroup*)                              transparency groups
//   Tween::FillAmount(Image*)                              image fills
//   Tween::FieldOfView(Camera*)                            cameras
//   Tween::Float, Tween::To                                plain values, any getter and setter
//   Tween::Kill(target), KillAll, IsTweening, ActiveCount  bulk control
//   TweenSystem        the engine subsystem that advances them (installed by Boot)
//
// A tween reads its start value when it starts (after its delay), so tweens queued one after another
// continue from each other. A tween dies quietly with its target: it never touches a destroyed object
// and its callbacks do not run. Kill(target) stops every tween of that target at once, without
// completing it unless asked. Callbacks may start and kill tweens freely.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/anim/Ease.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;
class Material;
class Graphic;
class Image;
class CanvasGroup;
class Camera;

enum class TweenUpdate { Normal, Realtime, Fixed };
enum class LoopType { Restart, Yoyo };

class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(uint32_t id) : _id(id) {}

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetUpdate(TweenUpdate update);
    // loops: how many times to play (-1: forever); Yoyo plays every second pass backwards.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenHandle& OnUpdate(std::function<void()> fn);
    TweenHandle& OnComplete(std::function<void()> fn);
    // The object whose Kill stops this tween (and whose destruction ends it).
    TweenHandle& SetTarget(Object* target);

    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    float Elapsed() const;  // seconds played, delay excluded
    float Duration() const;
    // Stops it; with complete = true it first jumps to the end value and runs its completion.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    uint32_t Id() const { return _id; }
    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

  private:
    uint32_t _id = 0;
};

class Tween {
  public:
    static TweenHandle Move(Transform* t, Vector3 to, float duration);
    static TweenHandle LocalMove(Transform* t, Vector3 to, float duration);
    static TweenHandle Rotate(Transform* t, Vector3 eulerTo, float duration);
    static TweenHandle LocalRotate(Transform* t, Vector3 eulerTo, float duration);
    static TweenHandle Rotate(Transform* t, Quaternion to, float duration);
    static TweenHandle Scale(Transform* t, Vector3 to, float duration);
    static TweenHandle Scale(Transform* t, float to, float duration) {
        return Scale(t, Vector3(to), duration);
    }

    static TweenHandle Color(Material* m, engine::Color to, float duration);
    static TweenHandle Fade(Material* m, float alpha, float duration);
    static TweenHandle Color(Graphic* g, engine::Color to, float duration);
    static TweenHandle Fade(Graphic* g, float alpha, float duration);
    static TweenHandle Fade(CanvasGroup* g, float alpha, float duration);
    static TweenHandle FillAmount(Image* image, float to, float duration);
    static TweenHandle FieldOfView(Camera* camera, float to, float duration);

    // A plain value from `from` to `to`, handed to `onValue` on every step.
    static TweenHandle Float(float from, float to, float duration, std::function<void(float)> onValue,
                             Object* target = nullptr);
    static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to,
                          float duration, Object* target = nullptr);
    static TweenHandle To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                          float duration, Object* target = nullptr);
    static TweenHandle To(std::function<engine::Color()> getter, std::function<void(engine::Color)> setter,
                          engine::Color to, float duration, Object* target = nullptr);

    // Stops the tweens of a target; returns how many.
    static int Kill(const Object* target, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const Object* target);
    static int ActiveCount();

    // Advances the tweens of one kind by dt seconds (the TweenSystem calls it; tests may too).
    static void Step(TweenUpdate which, float dt);

    // The core of every tween: `start` reads the start value, `apply` writes the value at an eased
    // progress (0 = start, 1 = goal; back and elastic curves go beyond).
    static TweenHandle Create(Object* target, float duration, std::function<void()> start,
                              std::function<void(float)> apply);
};

class TweenSystem : public Subsystem {
  public:
    static TweenSystem& Instance();
    const char* Name() const override { return "Tweens"; }
    void OnFixedStep(float dt) override;
    void OnAnimate(float dt) override;
    void OnShutdown() override;
};

}  // namespace engine

SS_ENUM_NAMES(engine::TweenUpdate, Normal, Realtime, Fixed)
SS_ENUM_NAMES(engine::LoopType, Restart, Yoyo)
