/*
 * Keeps tweens in one process-wide list and moves them forward in time. Create adds a state and
 * returns a handle that holds just its id; handle setters look the state up again. Step passes
 * live states of one kind to Advance, which waits out the delay, reads the start value and feeds
 * eased progress to apply. Ending a tween marks it dead, and Compact frees it once no step or kill
 * is under way, so callbacks may create and kill tweens.
 */
#include "engine/anim/Tween.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine {

namespace {

struct TweenState {
    uint32_t id = 0;
    Ref<Object> target;
    // Tells a tween that never had a target from one whose target is gone; a null from
    // target.Get() could mean either.
    bool hasTarget = false;
    float duration = 0, delay = 0, elapsed = 0, delayElapsed = 0;
    Ease ease = Ease::Unset;
    TweenUpdate update = TweenUpdate::Normal;
    int loops = 1, loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    bool started = false, dead = false;
    std::function<void()> start;
    std::function<void(float)> apply;
    std::function<void()> onUpdate, onComplete;

    // Gone, or going at the end of this frame: either way it is not touched again.
    bool TargetGone() const {
        if (!hasTarget) return false;
        Object* o = target.Get();
        if (!o || o->IsDestroyRequested()) return true;
        // A component goes with its scene object, so a destroy request on that object counts too.
        if (auto* c = dynamic_cast<Component*>(o)) {
            SceneObject* go = c->GetSceneObject();
            return !go || go->IsDestroyRequested();
        }
        return false;
    }
};

// States sit behind unique_ptr, so a callback that grows the vector does not move the state being
// stepped, and byId can keep bare pointers.
struct Manager {
    std::vector<std::unique_ptr<TweenState>> tweens;
    std::unordered_map<uint32_t, TweenState*> byId;
    // Starts at 1 because a default TweenHandle holds 0, which must not match a tween.
    uint32_t nextId = 1;
    int depth = 0;  // > 0 while stepping: removals wait for the end of the step

    // A dead tween counts as missing even before Compact frees it, so its handles go inactive at
    // once.
    TweenState* Find(uint32_t id) {
        auto it = byId.find(id);
        return it == byId.end() || it->second->dead ? nullptr : it->second;
    }
    void Compact() {
        if (depth > 0) return;
        std::erase_if(tweens, [this](const std::unique_ptr<TweenState>& t) {
            if (!t->dead) return false;
            byId.erase(t->id);
            return true;
        });
    }
};

Manager& M() {
    static Manager m;
    return m;
}

// Odd yoyo passes reverse the time before easing: 0.25 s into the second pass of a 1 s tween, raw
// becomes 0.75. A zero duration counts as finished, which avoids a division by zero.
float Progress(const TweenState& t) {
    float raw = t.duration > 0 ? t.elapsed / t.duration : 1.0f;
    bool backwards = t.loopType == LoopType::Yoyo && (t.loopsDone % 2) == 1;
    if (backwards) raw = 1.0f - raw;
    return EvaluateEase(t.ease, raw);
}

// Reads the start value at most once, so later loops replay from the same start instead of from
// where the last one ended.
void Begin(TweenState& t) {
    if (t.started) return;
    t.started = true;
    if (t.start) t.start();
}

// Jumps to the end and completes (Kill with complete).
void Finish(TweenState& t) {
    if (t.TargetGone()) {
        t.dead = true;
        return;
    }
    // A tween completed during its delay has not read its start value yet, and an even yoyo ends
    // on exactly that value.
    Begin(t);
    // Two yoyo passes end at 0, three at 1; an endless tween has no last pass and goes to the
    // goal.
    bool backwardsEnd = t.loopType == LoopType::Yoyo && t.loops > 0 && (t.loops % 2) == 0;
    if (t.apply) t.apply(backwardsEnd ? 0.0f : 1.0f);
    // Set before the callbacks, so a Kill or Complete from inside them cannot finish the tween
    // twice.
    t.dead = true;
    if (t.onUpdate) t.onUpdate();
    if (t.onComplete) t.onComplete();
}

// Plays the delay, then as many whole loops as dt covers, then applies once for where it lands.
// Loops passed over within a long step get no apply or onUpdate of their own.
void Advance(TweenState& t, float dt) {
    if (t.dead) return;
    if (t.TargetGone()) {
        t.dead = true;
        return;
    }
    if (t.delayElapsed < t.delay) {
        // With a delay of 0.5 and steps of 0.2, the third step reaches 0.6 and about 0.1 is left
        // to play. The delay is spent once, not before each loop.
        t.delayElapsed += dt;
        if (t.delayElapsed < t.delay) return;
        dt = t.delayElapsed - t.delay;  // the part of the step after the delay plays
    }
    Begin(t);
    // start runs caller code that may have killed the tween or destroyed its target.
    if (t.dead || t.TargetGone()) {
        t.dead = true;
        return;
    }
    t.elapsed += dt;
    while (t.elapsed >= t.duration) {
        // loopsDone leaves out the current pass: with 3 loops, the pass where it is 2 is the last.
        bool more = t.loops < 0 || t.loopsDone + 1 < t.loops;
        if (!more) {
            t.elapsed = t.duration;
            if (t.apply) t.apply(Progress(t));
            t.dead = true;
            if (t.onUpdate) t.onUpdate();
            if (t.onComplete && !t.TargetGone()) t.onComplete();
            return;
        }
        ++t.loopsDone;
        if (t.duration <= 0) {
            // A zero-length loop cannot loop forever within one step.
            t.elapsed = 0;
            // Zero-length loops take one step each, so 3 of them complete on the third step.
            break;
        }
        // Carries the surplus over so that loops do not drift: 1.2 s into a 1 s loop is 0.2 s into
        // the next.
        t.elapsed -= t.duration;
    }
    if (t.apply) t.apply(Progress(t));
    if (t.onUpdate && !t.TargetGone()) t.onUpdate();
}

// Does nothing for a finished, killed or default handle, so chained setters need no check.
template <class F>
void WithState(uint32_t id, F&& f) {
    if (TweenState* t = M().Find(id)) f(*t);
}

// k is not clamped: from 10 to 20, an ease that overshoots to 1.1 gives 21.
template <class T>
T LerpValue(const T& a, const T& b, float k) {
    return a + (b - a) * k;
}
template <>
engine::Color LerpValue(const engine::Color& a, const engine::Color& b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

// The start and apply closures must share the start value, and std::function may copy them, so it
// lives behind a shared_ptr. It is filled when the tween begins, while the goal is fixed at the
// call.
template <class T>
TweenHandle ValueTween(Object* target, std::function<T()> get, std::function<void(T)> set, T to,
                       float duration) {
    auto from = std::make_shared<T>();
    return Tween::Create(
        target, duration, [from, get] { *from = get(); },
        [from, set, to](float k) { set(LerpValue(*from, to, k)); });
}

}  // namespace

// Handle -------------------------------------------------------------------------------------------
TweenHandle& TweenHandle::SetEase(Ease ease) {
    WithState(_id, [&](TweenState& t) { t.ease = ease; });
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float s) {
    WithState(_id, [&](TweenState& t) { t.delay = s > 0 ? s : 0; });
    return *this;
}
TweenHandle& TweenHandle::SetUpdate(TweenUpdate u) {
    WithState(_id, [&](TweenState& t) { t.update = u; });
    return *this;
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    WithState(_id, [&](TweenState& t) {
        // Zero becomes a single pass; negative values stay and mean endless.
        t.loops = loops == 0 ? 1 : loops;
        t.loopType = type;
    });
    return *this;
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
    WithState(_id, [&](TweenState& t) { t.onUpdate = std::move(fn); });
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    WithState(_id, [&](TweenState& t) { t.onComplete = std::move(fn); });
    return *this;
}
// With null the tween no longer ends with any object, and Tween::Kill by target passes it over.
TweenHandle& TweenHandle::SetTarget(Object* target) {
    WithState(_id, [&](TweenState& t) {
        t.target.Reset(target);
        t.hasTarget = target != nullptr;
    });
    return *this;
}
bool TweenHandle::IsActive() const {
    return M().Find(_id) != nullptr;
}
float TweenHandle::Elapsed() const {
    TweenState* t = M().Find(_id);
    // Half a second into the second pass of a 2 s tween gives 0.5 + 2 * 1 = 2.5.
    return t ? t->elapsed + t->duration * static_cast<float>(t->loopsDone) : 0.0f;
}
float TweenHandle::Duration() const {
    TweenState* t = M().Find(_id);
    return t ? t->duration : 0.0f;
}
void TweenHandle::Kill(bool complete) {
    TweenState* t = M().Find(_id);
    if (!t) return;
    if (complete) {
        // Holds off Compact while callbacks run, since t is used again below.
        ++M().depth;
        Finish(*t);
        --M().depth;
    }
    t->dead = true;
    M().Compact();
}

// Tween --------------------------------------------------------------------------------------------
TweenHandle Tween::Create(Object* target, float duration, std::function<void()> start,
                          std::function<void(float)> apply) {
    Manager& m = M();
    auto t = std::make_unique<TweenState>();
    t->id = m.nextId++;
    if (m.nextId == 0) m.nextId = 1;
    t->target.Reset(target);
    t->hasTarget = target != nullptr;
    t->duration = duration > 0 ? duration : 0;
    t->start = std::move(start);
    t->apply = std::move(apply);
    TweenHandle h(t->id);
    m.byId[t->id] = t.get();
    m.tweens.push_back(std::move(t));
    return h;
}

// Walks by index because callbacks may append to the vector, which would invalidate iterators.
void Tween::Step(TweenUpdate which, float dt) {
    Manager& m = M();
    ++m.depth;
    // Tweens started by callbacks during this step wait for the next one.
    size_t n = m.tweens.size();
    for (size_t i = 0; i < n; ++i) {
        TweenState* t = m.tweens[i].get();
        if (t->dead || t->update != which) continue;
        Advance(*t, dt);
    }
    --m.depth;
    m.Compact();
}

// The size is read on each turn, so a tween that a completion callback starts for the same target
// is stopped and counted too.
int Tween::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    Manager& m = M();
    int count = 0;
    ++m.depth;
    for (size_t i = 0; i < m.tweens.size(); ++i) {
        TweenState* t = m.tweens[i].get();
        if (t->dead || !t->hasTarget || t->target.GetObject() != target) continue;
        if (complete) Finish(*t);
        t->dead = true;
        ++count;
    }
    --m.depth;
    m.Compact();
    return count;
}

int Tween::KillAll(bool complete) {
    Manager& m = M();
    int count = 0;
    ++m.depth;
    for (size_t i = 0; i < m.tweens.size(); ++i) {
        TweenState* t = m.tweens[i].get();
        if (t->dead) continue;
        if (complete) Finish(*t);
        t->dead = true;
        ++count;
    }
    --m.depth;
    m.Compact();
    return count;
}

bool Tween::IsTweening(const Object* target) {
    if (!target) return false;
    for (const auto& t : M().tweens)
        if (!t->dead && t->hasTarget && t->target.GetObject() == target) return true;
    return false;
}

int Tween::ActiveCount() {
    int n = 0;
    for (const auto& t : M().tweens)
        if (!t->dead) ++n;
    return n;
}

// The closures keep the bare pointer; passing the transform as the target as well lets Advance and
// Finish stop before they touch a destroyed one. The other typed tweens do the same.
TweenHandle Tween::Move(Transform* t, Vector3 to, float d) {
    return ValueTween<Vector3>(
        t, [t] { return t->Position(); }, [t](Vector3 v) { t->SetPosition(v); }, to, d);
}
TweenHandle Tween::LocalMove(Transform* t, Vector3 to, float d) {
    return ValueTween<Vector3>(
        t, [t] { return t->LocalPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, to, d);
}
// slerp takes the shorter arc, and normalize keeps the result a unit quaternion when the ease
// overshoots.
TweenHandle Tween::Rotate(Transform* t, Quaternion to, float d) {
    auto from = std::make_shared<Quaternion>();
    return Create(
        t, d, [from, t] { *from = t->Rotation(); },
        [from, t, to](float k) { t->SetRotation(glm::normalize(glm::slerp(*from, to, k))); });
}
// Only the final orientation survives the conversion, so a full turn from the current angles shows
// no motion.
TweenHandle Tween::Rotate(Transform* t, Vector3 eulerTo, float d) {
    return Rotate(t, Quat::Euler(eulerTo), d);
}
TweenHandle Tween::LocalRotate(Transform* t, Vector3 eulerTo, float d) {
    auto from = std::make_shared<Quaternion>();
    Quaternion to = Quat::Euler(eulerTo);
    return Create(
        t, d, [from, t] { *from = t->LocalRotation(); },
        [from, t, to](float k) { t->SetLocalRotation(glm::normalize(glm::slerp(*from, to, k))); });
}
TweenHandle Tween::Scale(Transform* t, Vector3 to, float d) {
    return ValueTween<Vector3>(
        t, [t] { return t->LocalScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, to, d);
}

TweenHandle Tween::Color(Material* m, engine::Color to, float d) {
    return ValueTween<engine::Color>(
        m, [m] { return m->GetColor(); }, [m](engine::Color c) { m->SetColor(c); }, to, d);
}
TweenHandle Tween::Fade(Material* m, float alpha, float d) {
    return ValueTween<float>(
        m, [m] { return m->GetColor().a; },
        [m](float a) {
            // Reads the colour afresh and replaces alpha alone, so red, green and blue changes
            // made meanwhile are kept.
            engine::Color c = m->GetColor();
            c.a = a;
            m->SetColor(c);
        },
        alpha, d);
}
TweenHandle Tween::Color(Graphic* g, engine::Color to, float d) {
    return ValueTween<engine::Color>(
        g, [g] { return g->Color(); }, [g](engine::Color c) { g->SetColor(c); }, to, d);
}
TweenHandle Tween::Fade(Graphic* g, float alpha, float d) {
    return ValueTween<float>(
        g, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, d);
}
TweenHandle Tween::Fade(CanvasGroup* g, float alpha, float d) {
    return ValueTween<float>(
        g, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, alpha, d);
}
TweenHandle Tween::FillAmount(Image* image, float to, float d) {
    return ValueTween<float>(
        image, [image] { return image->FillAmount(); }, [image](float v) { image->SetFillAmount(v); }, to, d);
}
TweenHandle Tween::FieldOfView(Camera* camera, float to, float d) {
    return ValueTween<float>(
        camera, [camera] { return camera->FieldOfView(); }, [camera](float v) { camera->SetFieldOfView(v); },
        to, d);
}

// The start value is given, so no start callback is needed. From 100 to 200, progress 0.25 hands
// over 125.
TweenHandle Tween::Float(float from, float to, float d, std::function<void(float)> onValue, Object* target) {
    return Create(target, d, nullptr, [from, to, onValue = std::move(onValue)](float k) {
        if (onValue) onValue(from + (to - from) * k);
    });
}
// The getter is called when the tween starts, not here.
TweenHandle Tween::To(std::function<float()> get, std::function<void(float)> set, float to, float d,
                      Object* target) {
    return ValueTween<float>(target, std::move(get), std::move(set), to, d);
}
TweenHandle Tween::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float d,
                      Object* target) {
    return ValueTween<Vector3>(target, std::move(get), std::move(set), to, d);
}
TweenHandle Tween::To(std::function<engine::Color()> get, std::function<void(engine::Color)> set,
                      engine::Color to, float d, Object* target) {
    return ValueTween<engine::Color>(target, std::move(get), std::move(set), to, d);
}

// Subsystem ----------------------------------------------------------------------------------------
TweenSystem& TweenSystem::Instance() {
    static TweenSystem s;
    return s;
}
void TweenSystem::OnFixedStep(float dt) {
    Tween::Step(TweenUpdate::Fixed, dt);
}
// Takes both deltas from Time, not from the argument. The passes run in turn, so a Realtime tween
// started by a Normal callback gets its first step in the same frame.
void TweenSystem::OnAnimate(float) {
    Tween::Step(TweenUpdate::Normal, Time::DeltaTime());
    Tween::Step(TweenUpdate::Realtime, Time::UnscaledDeltaTime());
}
// Drops the tweens without writing end values or running completions.
void TweenSystem::OnShutdown() {
    Tween::KillAll(false);
}

}  // namespace engine
