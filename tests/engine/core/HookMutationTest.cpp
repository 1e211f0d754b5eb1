// Hooks that destroy, deactivate or re-parent objects while the engine is walking them. Every
// case runs a small hierarchy through activation, frames, deactivation and destruction, checks
// that the active/enabled bookkeeping still agrees with the hierarchy after each step, and that
// nothing is left alive or scheduled at the end (the sanitizers catch any stale pointer).
#include "CoreTestSupport.h"
#include "engine/core/Routine.h"

using namespace engine;

namespace {

// The order matters: HookName casts a value to int and uses it as an index into its name table, so
// a hook inserted here needs its name at the same position there.
enum class Hook {
    WhenCreated,
    OnEnable,
    Start,
    Update,
    EachLateFrame,
    EachPhysicsStep,
    OnDisable,
    OnDestroy
};
// Failure labels print these as plain numbers, counted from zero in this order: "act 3" is
// DestroyOwnNow and "act 10" is ToggleParent. The "Now" variants go through DestroyImmediate, the
// other Destroy variants through the deferred Destroy.
enum class Act {
    DestroySelf,
    DestroySelfNow,
    DestroyOwn,
    DestroyOwnNow,
    DestroyParent,
    DestroyParentNow,
    DestroyChildNow,
    DeactivateOwn,
    DeactivateParent,
    ReactivateParent,
    ToggleParent,
    ToggleOwn,
    DetachChild,
    DetachSibling,
    MoveUnderSibling,
    SpawnChild,
};

const char* HookName(Hook h) {
    // Indexed by the enum value, so OnEnable (1) picks the second string. A value past the last
    // entry would read outside the array.
    static const char* n[] = {"WhenCreated",   "OnEnable",        "Start",     "Update",
                              "EachLateFrame", "EachPhysicsStep", "OnDisable", "OnDestroy"};
    return n[static_cast<int>(h)];
}

// A behaviour with every hook; it performs `act` once, the first time `hook` runs.
class Mutator : public Behaviour {
    SS_CLASS(Mutator, Behaviour)
    SS_FIELDS()
  public:
    // The hook, the act and the counter are static so the test can set them before a component
    // exists, and so a Mutator spawned during a case shares the counter with the one that spawned
    // it.
    static inline Hook hook = Hook::WhenCreated;
    static inline Act act = Act::DestroySelf;
    static inline int performed = 0;
    // Filled in by the test after AddComponent returns, which works because the hierarchy is still
    // inactive and no hook has run yet. As Refs they read empty once their target is destroyed,
    // which the null checks in Maybe rely on.
    Ref<SceneObject> parent, child, sibling;

    void WhenCreated() override { Maybe(Hook::WhenCreated); }
    void WhenEnabled() override { Maybe(Hook::OnEnable); }
    void AtFirstFrame() override { Maybe(Hook::Start); }
    void EachFrame() override { Maybe(Hook::Update); }
    void EachLateFrame() override { Maybe(Hook::EachLateFrame); }
    void EachPhysicsStep() override { Maybe(Hook::EachPhysicsStep); }
    void WhenDisabled() override { Maybe(Hook::OnDisable); }
    void WhenDestroyed() override { Maybe(Hook::OnDestroy); }

  private:
    void Maybe(Hook h) {
        // Calls for other hooks, and repeat calls after the act was performed, fall through
        // without effect. That keeps a per-frame hook such as Update from repeating its act in the
        // second frame.
        if (h != hook || performed) return;
        // Counted before acting because the act can re-enter this method. With OnDisable and
        // ToggleOwn, for example, switching the object off and on inside the hook may run hooks
        // again; they find performed at 1 and return instead of recursing.
        ++performed;
        // Fetched before the switch, so the acts that need the owner work from a local pointer and
        // do not have to ask the component for it in the middle of a change.
        SceneObject* own = GetSceneObject();
        switch (act) {
            case Act::DestroySelf:
                Object::Destroy(this);
                break;
            case Act::DestroySelfNow:
                Object::DestroyImmediate(this);
                break;
            case Act::DestroyOwn:
                Object::Destroy(own);
                break;
            case Act::DestroyOwnNow:
                Object::DestroyImmediate(own);
                break;
            case Act::DestroyParent:
                Object::Destroy(parent.Get());
                break;
            case Act::DestroyParentNow:
                Object::DestroyImmediate(parent.Get());
                break;
            case Act::DestroyChildNow:
                Object::DestroyImmediate(child.Get());
                break;
            case Act::DeactivateOwn:
                own->SetActive(false);
                break;
            case Act::DeactivateParent:
                if (parent) parent->SetActive(false);
                break;
            case Act::ReactivateParent:
                if (parent) parent->SetActive(true);
                break;
            case Act::ToggleParent:
                if (!parent) break;
                // Both transitions happen inside a hook of a child, so the parent's hierarchy is
                // switched off and on again while an outer walk over it may still be in progress.
                parent->SetActive(false);
                parent->SetActive(true);
                break;
            case Act::ToggleOwn:
                own->SetActive(false);
                own->SetActive(true);
                break;
            case Act::DetachChild:
                if (child) child->GetTransform()->SetParent(nullptr, true);
                break;
            case Act::DetachSibling:
                if (sibling) sibling->GetTransform()->SetParent(nullptr, true);
                break;
            case Act::MoveUnderSibling:
                // Moves the object from one child list of root into another that the engine may be
                // about to visit. The true argument asks for the world pose to be kept.
                if (sibling) own->GetTransform()->SetParent(sibling->GetTransform(), true);
                break;
            case Act::SpawnChild: {
                SceneObject* g = SceneObject::Create("spawned", own->GetTransform());
                // The new Mutator has empty references and shares performed, which is already 1,
                // so its own hooks do nothing. Otherwise a spawn from WhenCreated would spawn
                // again from the new object's WhenCreated without end.
                g->AddComponent<Mutator>();
                break;
            }
        }
    }
};

class Plain : public Behaviour {
    SS_CLASS(Plain, Behaviour)
    SS_FIELDS()
  public:
    // Counts frames in which the behaviour was really updated; the detached child case compares it
    // before and after one frame.
    int updates = 0;
    void EachFrame() override { ++updates; }
};

// The bookkeeping every scene object must satisfy between frames.
void CheckConsistent(SceneObject* go, const std::string& where) {
    SceneObject* p = go->Parent();
    // An object is active in the hierarchy when its own flag is set and its parent is active in
    // the hierarchy. Since the walk starts at the roots, the parent's flag has been checked before
    // it is used here. With root switched off, mid expects false although its own flag is true.
    bool expect = go->ActiveSelf() && (!p || p->ActiveInHierarchy());
    EXPECT_EQ(go->ActiveInHierarchy(), expect) << where << ": '" << go->Name() << "' active flag";
    for (Component* c : go->Components()) {
        // Checked in both directions: a live component needs an active object and its own enabled
        // flag, and a component with both must be live. The second direction exempts components
        // and objects with a pending destroy request, which may already be switched off.
        if (c->IsLiveEnabled())
            EXPECT_TRUE(go->ActiveInHierarchy() && c->IsEnabledSelf())
                << where << ": " << c->GetClass().name << " on '" << go->Name() << "' enabled while inactive";
        else if (go->ActiveInHierarchy() && c->IsEnabledSelf() && !c->IsDestroyRequested() &&
                 !go->IsDestroyRequested())
            ADD_FAILURE() << where << ": " << c->GetClass().name << " on '" << go->Name()
                          << "' not enabled although its object is active";
    }
    for (Transform* t : go->GetTransform()->Children()) {
        // The link must agree from both ends: a transform found in a child list has to name the
        // owner of that list as its parent. A re-parenting that updated one side would fail here.
        EXPECT_EQ(t->Parent(), go->GetTransform());
        CheckConsistent(t->GetSceneObject(), where);
    }
}
// Starts from the root objects of the loaded scenes and lets CheckConsistent recurse, so an object
// detached to the top level is covered as well as the original hierarchy.
void CheckScenes(const std::string& where) {
    for (Scene* s : SceneLoader::LoadedScenes())
        for (SceneObject* r : s->RootObjects()) {
            EXPECT_EQ(r->GetTransform()->Parent(), nullptr);
            EXPECT_EQ(r->GetScene(), s);
            CheckConsistent(r, where);
        }
}

class HookMutationTest : public coretest::EngineFixture {};

TEST_F(HookMutationTest, EveryHookMayDestroyDeactivateOrReparent) {
    RegisterType<Mutator>();
    const Hook hooks[] = {Hook::WhenCreated,   Hook::OnEnable,        Hook::Start,     Hook::Update,
                          Hook::EachLateFrame, Hook::EachPhysicsStep, Hook::OnDisable, Hook::OnDestroy};
    const Act acts[] = {
        Act::DestroySelf,      Act::DestroySelfNow,   Act::DestroyOwn,       Act::DestroyOwnNow,
        Act::DestroyParent,    Act::DestroyParentNow, Act::DestroyChildNow,  Act::DeactivateOwn,
        Act::DeactivateParent, Act::ReactivateParent, Act::ToggleParent,     Act::ToggleOwn,
        Act::DetachChild,      Act::DetachSibling,    Act::MoveUnderSibling, Act::SpawnChild};
    // Taken before the first case creates anything. The 8 hooks and 16 acts give 128 cases, and
    // after each one the count has to be back at this number, so a leak is reported under the case
    // that caused it.
    const size_t baseline = internal::ObjectTable::LiveCount();
    for (Hook h : hooks)
        for (Act a : acts) {
            const std::string where =
                std::string(HookName(h)) + "/act " + std::to_string(static_cast<int>(a));
            Mutator::hook = h;
            Mutator::act = a;
            // Without this reset the guard in Maybe would silence the hook in the cases after the
            // first, and they would pass through the steps without any mutation.
            Mutator::performed = 0;
            // root -> { mid (Mutator) -> child, sibling }, built inactive so WhenCreated runs on activation
            SceneObject* root = SceneObject::Create("root");
            root->SetActive(false);
            root->AddComponent<Plain>();
            SceneObject* mid = SceneObject::Create("mid", root->GetTransform());
            SceneObject* child = SceneObject::Create("child", mid->GetTransform());
            SceneObject* sibling = SceneObject::Create("sibling", root->GetTransform());
            Plain* childPlain = child->AddComponent<Plain>();
            sibling->AddComponent<Plain>();
            // Added while root is inactive, so WhenCreated and OnEnable wait for the activation
            // below and find the three references already set.
            auto* m = mid->AddComponent<Mutator>();
            m->parent = root;
            m->child = child;
            m->sibling = sibling;
            // From the activation on, the hook may destroy any of these objects, so the raw
            // pointers are not used again; the Refs tell whether the target still exists.
            Ref<SceneObject> rootRef(root), childRef(child);
            Ref<Plain> childPlainRef(childPlain);

            // Cases for WhenCreated and OnEnable act inside this call, while root is still
            // activating its hierarchy.
            root->SetActive(true);
            CheckScenes(where + " after activation");
            // The frame hooks get their turn here, and a deferred Destroy requested by an earlier
            // hook reaches a frame end.
            Frames(2);
            CheckScenes(where + " after frames");
            // Root may be gone by now, for example after DestroyParent, so it is touched only
            // through the Ref. If it is still there, this is where OnDisable cases get their
            // trigger at the latest.
            if (rootRef) rootRef->SetActive(false);
            CheckScenes(where + " after deactivation");
            if (rootRef) rootRef->SetActive(true);
            Frames(1);
            CheckScenes(where + " after reactivation");
            // Destroy waits for the end of a frame, hence the frames after it. OnDestroy cases
            // that nothing triggered earlier act during this teardown.
            if (rootRef) Object::Destroy(rootRef.Get());
            Frames(2);
            CheckScenes(where + " after destruction");
            // Guards against a case that passes because its hook was not reached; zero here would
            // mean that nothing was mutated.
            EXPECT_EQ(Mutator::performed, 1) << where << ": the hook ran";
            // The Ref is tested as well because the detachment can come too late to save the
            // child, when its destruction is already under way.
            if (a == Act::DetachChild && childRef) {
                // A child moved out to the scene root lives on, active and updating.
                EXPECT_TRUE(childRef->ActiveInHierarchy()) << where;
                ASSERT_TRUE(childPlainRef) << where;
                // A difference is compared, not a total, since the number of updates so far
                // depends on which hook detached the child.
                int before = childPlainRef->updates;
                Frames(1);
                EXPECT_EQ(childPlainRef->updates, before + 1)
                    << where << ": the detached child still updates";
            }
            // Whatever survived goes with the scene.
            SceneLoader::CreateScene("Clean");
            // Gives destruction that is still pending one more frame end before the live objects
            // and scheduled behaviours are counted.
            Frames(1);
            EXPECT_EQ(internal::ObjectTable::LiveCount(), baseline) << where << ": objects left alive";
            EXPECT_EQ(Engine::Instance().UpdateListSize(), 0u) << where << ": behaviours left scheduled";
        }
}

}  // namespace
