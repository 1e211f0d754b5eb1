#include "engine/core/StateHash.h"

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

void HashObject(const SceneObject* go, StateHasher& h) {
    h.AddString(go->Name());
    h.AddValue(go->ActiveSelf());
    h.AddValue(go->ActiveInHierarchy());
    h.AddValue(go->Layer());
    h.AddString(go->Tag());
    const Transform* t = go->GetTransform();
    Vector3 p = t->LocalPosition(), s = t->LocalScale();
    Quaternion q = t->LocalRotation();
    h.Add(&p, sizeof p);
    h.Add(&q, sizeof q);
    h.Add(&s, sizeof s);
    for (const Component* c : go->Components()) {
        h.AddString(c->GetClass().name);
        h.AddValue(c->IsEnabledSelf());
        for (auto& fn : Contributors()) fn(*c, h);
    }
    h.AddValue(t->ChildCount());
    for (const Transform* ch : t->Children()) HashObject(ch->GetSceneObject(), h);
}
}  // namespace

void StateHash::AddContributor(Contributor c) {
    Contributors().push_back(std::move(c));
}

uint64_t StateHash::Compute() {
    StateHasher h;
    h.AddValue(Time::FrameCount());
    for (Scene* s : SceneLoader::LoadedScenes()) {
        h.AddString(s->Name());
        for (const SceneObject* r : s->RootObjects()) HashObject(r, h);
    }
    return h.Value();
}

}  // namespace engine
