/*
 * Folds the frame count and the loaded scenes into one 64-bit number by walking each tree depth
 * first. Contributors add module state for each component, and excluded objects drop out with
 * their subtrees. Both lists are static and shared by all hashes, and contributors run in
 * registration order, so runs being compared must register them in the same order.
 */
#include "engine/core/StateHash.h"

#include <algorithm>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
std::vector<StateHash::Contributor>& Contributors() {
    static std::vector<StateHash::Contributor> c;
    return c;
}

std::vector<ObjectId>& Excluded() {
    static std::vector<ObjectId> ids;
    return ids;
}

void HashObject(const SceneObject* go, StateHasher& h) {
    const std::vector<ObjectId>& excluded = Excluded();
    if (!excluded.empty() && std::find(excluded.begin(), excluded.end(), go->Id()) != excluded.end()) return;
    h.AddString(go->Name());
    h.AddValue(go->ActiveSelf());
    h.AddValue(go->ActiveInHierarchy());
    h.AddValue(go->Layer());
    h.AddString(go->Tag());
    const Transform* t = go->GetTransform();
    Vector3 p = t->LocalPosition(), s = t->LocalScale();
    Quaternion q = t->LocalRotation();
    // Raw bytes are hashed, so even 0.0 and -0.0 count as different.
    h.Add(&p, sizeof p);
    h.Add(&q, sizeof q);
    h.Add(&s, sizeof s);
    for (const Component* c : go->Components()) {
        h.AddString(c->GetClass().name);
        h.AddValue(c->IsEnabledSelf());
        // Each contributor is called for every component, disabled ones included, and must pick
        // out the types it knows.
        for (auto& fn : Contributors()) fn(*c, h);
    }
    // The count records the tree's shape. Without it, A holding B and C would feed the same data
    // as A holding B, which holds C.
    h.AddValue(t->ChildCount());
    for (const Transform* ch : t->Children()) HashObject(ch->GetSceneObject(), h);
}
}  // namespace

void StateHash::AddObject(const SceneObject& root, StateHasher& h) {
    HashObject(&root, h);
}

void StateHash::AddContributor(Contributor c) {
    Contributors().push_back(std::move(c));
}

void StateHash::Exclude(const SceneObject& object) {
    std::vector<ObjectId>& ids = Excluded();
    // Ids of destroyed objects never come back (their generation moved on): drop them as we go.
    std::erase_if(ids, [](ObjectId id) { return !Object::IsAlive(id); });
    ids.push_back(object.Id());
}

uint64_t StateHash::Compute() {
    StateHasher h;
    h.AddValue(Time::FrameCount());
    const std::vector<ObjectId>& excluded = Excluded();
    for (Scene* s : SceneLoader::LoadedScenes()) {
        // A scene that holds only what is left out (the bot's own, kept across loads) is not there.
        const auto& roots = s->RootObjects();
        // all_of is true for an empty range, so the roots.empty() test keeps a scene without
        // objects in the hash by its name.
        if (!excluded.empty() && !roots.empty() &&
            std::all_of(roots.begin(), roots.end(), [&](const SceneObject* r) {
                return std::find(excluded.begin(), excluded.end(), r->Id()) != excluded.end();
            }))
            continue;
        h.AddString(s->Name());
        for (const SceneObject* r : s->RootObjects()) HashObject(r, h);
    }
    return h.Value();
}

}  // namespace engine
