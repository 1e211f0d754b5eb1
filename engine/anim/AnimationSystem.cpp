/*
 * Steps the enabled animators and animations from one shared list, once per animate phase.
 * Registration appends to the list, while unregistering only empties an entry, which OnAnimate
 * drops before its next walk. That split lets an update register or unregister objects while the
 * walk is running.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
std::vector<Ref<Object>>& Animated() {
    static std::vector<Ref<Object>> v;
    return v;
}
}  // namespace

void internal::RegisterAnimated(Object* o) {
    auto& v = Animated();
    // A second registration is ignored, as a double entry would advance the object twice per
    // frame.
    for (const Ref<Object>& r : v)
        if (r.GetObject() == o) return;
    v.emplace_back(o);
}

void internal::UnregisterAnimated(Object* o) {
    auto& v = Animated();
    for (Ref<Object>& r : v)
        if (r.GetObject() == o) r.Reset();  // removed at the next compaction (we may be iterating)
}

AnimationSystem& AnimationSystem::Instance() {
    static AnimationSystem s;
    return s;
}

// The passed delta is unused, since an animator chooses between scaled and unscaled time itself.
void AnimationSystem::OnAnimate(float) {
    auto& v = Animated();
    std::erase_if(v, [](const Ref<Object>& r) { return !r; });
    const size_t n = v.size();  // added during this phase: next frame
    // Goes by index because an update may register an object and make the vector reallocate.
    for (size_t i = 0; i < n && i < v.size(); ++i) {
        Object* o = v[i].GetObject();
        if (!o) continue;
        if (auto* a = dynamic_cast<Animator*>(o)) {
            if (!a->IsActiveAndEnabled()) continue;
            float dt = a->GetUpdateMode() == Animator::UpdateMode::UnscaledTime ? Time::UnscaledDeltaTime()
                                                                                : Time::DeltaTime();
            a->Update(dt);
        } else if (auto* an = dynamic_cast<Animation*>(o)) {
            if (an->IsActiveAndEnabled()) an->Update(Time::DeltaTime());
        }
    }
}

void RegisterAnimTypes() {
    RegisterType<AnimationClip>();
    RegisterType<AnimatorController>();
    RegisterType<Animator>();
    RegisterType<Animation>();
    RegisterType<AnimatorStateBehaviour>();
    RegisterType<StateExitDestroy>();
}

}  // namespace engine
