/*
 * Stores a clip's curves and events, delivers events to the components of an object, and blends
 * sampled curves into scene objects. ClipPose does the blending in a fixed order: SetRoot, Begin,
 * one Sample per clip, then Apply. Bind turns a path and property into a channel index, and clips
 * that animate the same property share that channel, so their weighted values add up there. A
 * channel also remembers the value its target had when bound, which Apply uses to fill in for
 * missing weight.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
// "r", "g", "b" or "a" of a colour property name: the matching channel kind and value.
template <class K>
K ColourChannelKind(char c, K r, K g, K b, K a, K none) {
    // Bind passes None for the last argument, so a property such as "color.x" ends up without a
    // channel.
    return c == 'r' ? r : c == 'g' ? g : c == 'b' ? b : c == 'a' ? a : none;
}
// Other letters read as alpha; that does no harm in Bind, which drops a channel whose kind is None
// and its base with it.
float ColourChannel(const Color& col, char c) {
    return c == 'r' ? col.r : c == 'g' ? col.g : c == 'b' ? col.b : col.a;
}
}  // namespace

// A length set explicitly wins. Otherwise it is the later of the last curve end and the last
// event: curves ending at 1.2 and an event at 1.5 give 1.5. A clip with neither has length 0.
float AnimationClip::Length() const {
    if (_length > 0) return _length;
    float l = 0;
    for (const ClipCurve& c : _curves) l = std::max(l, c.curve.EndTime());
    for (const AnimationEvent& e : _events) l = std::max(l, e.time);
    return l;
}

// The property name is not checked here. A pose that has already bound this clip notices the new
// curve by the changed count, in BindingsOf.
void AnimationClip::AddCurve(std::string path, std::string property, AnimationCurve curve) {
    ClipCurve c;
    c.path = std::move(path);
    c.property = std::move(property);
    c.curve = std::move(curve);
    _curves.push_back(std::move(c));
}

void AnimationClip::AddEvent(float time, std::string functionName) {
    AnimationEvent e;
    e.time = time;
    e.functionName = std::move(functionName);
    _events.push_back(std::move(e));
    // The stable sort keeps events of equal time in the order they were added, which is also the
    // order they fire in.
    std::stable_sort(_events.begin(), _events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

void AnimationClip::OnLoaded() {
    std::stable_sort(_events.begin(), _events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // Has to list the same names that Bind handles: one known to Bind but absent here would be
    // reported as ignored although it works.
    static const char* kKnown[] = {"localPosition.x",
                                   "localPosition.y",
                                   "localPosition.z",
                                   "localEulerAngles.x",
                                   "localEulerAngles.y",
                                   "localEulerAngles.z",
                                   "localScale.x",
                                   "localScale.y",
                                   "localScale.z",
                                   "active",
                                   "color.r",
                                   "color.g",
                                   "color.b",
                                   "color.a",
                                   "alpha",
                                   "material.color.r",
                                   "material.color.g",
                                   "material.color.b",
                                   "material.color.a"};
    // An unknown curve is reported but stays in the list, so curve indices still match the binding
    // indices; Bind gives it -1 and Sample passes over it.
    for (const ClipCurve& c : _curves) {
        bool known =
            std::any_of(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return c.property == k; });
        if (!known)
            SS_LOG_ERROR("Animation clip {}: unknown property \"{}\" (path \"{}\") is ignored", Name(),
                         c.property, c.path);
    }
}

// Calls the method named by the event on the object's components, then the callbacks registered
// under that name. Returns true once a method or callback of that name was found, even if the
// method's argument type was one an event cannot supply. A null object or an empty name gives
// false.
bool FireAnimationEvent(
    SceneObject* go, const AnimationEvent& e,
    const std::unordered_map<std::string, std::vector<AnimationEventCallback>>* callbacks) {
    if (!go || e.functionName.empty()) return false;
    bool any = false;
    Ref<SceneObject> self(go);
    // The handlers may add, remove or destroy components, so the loop runs over its own list of
    // references, and one whose component is gone reads null.
    std::vector<Ref<Component>> comps(go->Components().begin(), go->Components().end());
    for (const Ref<Component>& r : comps) {
        Component* c = r.Get();
        if (!c || c->IsDestroyRequested()) continue;
        // Components that are not behaviours have no enabled state to test here and are still
        // called.
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->Enabled()) continue;
        const MethodInfo* m = c->GetClass().FindMethod(e.functionName);
        if (!m) continue;
        any = true;
        // The method's parameter type chooses which of the event's values is passed; a method
        // without a parameter gets null.
        if (!m->argCppType) {
            m->invoke(c, nullptr);
        } else if (*m->argCppType == typeid(float)) {
            m->invoke(c, &e.floatParameter);
        } else if (*m->argCppType == typeid(int)) {
            m->invoke(c, &e.intParameter);
        } else if (*m->argCppType == typeid(std::string)) {
            m->invoke(c, &e.stringParameter);
        } else if (*m->argCppType == typeid(bool)) {
            // An event carries no bool of its own, so the int stands in: 0 is false and other
            // values are true.
            bool v = e.intParameter != 0;
            m->invoke(c, &v);
        } else {
            SS_LOG_WARN("Animation event {}: method of {} takes an argument an event cannot give",
                        e.functionName, c->GetClass().name);
        }
        if (!self) return true;  // the call destroyed the object
    }
    if (callbacks) {
        auto it = callbacks->find(e.functionName);
        if (it != callbacks->end()) {
            // Copied because a callback may change the registered list while it is being walked.
            std::vector<AnimationEventCallback> copy = it->second;
            for (auto& cb : copy) {
                any = true;
                cb(e);
                if (!self) return true;
            }
        }
    }
    return any;
}

// ClipPose -----------------------------------------------------------------------------------------
void ClipPose::SetRoot(SceneObject* root) {
    // Callers can set the root every frame at little cost, since the same root returns here and
    // keeps its bindings. A different root needs Clear, as the channels refer to objects found
    // under the old one.
    if (_root.Get() == root) return;
    _root.Reset(root);
    Clear();
}

// Finds or creates the channel for a property and returns its index, or -1 when the object, the
// component or the property is not there. The value read at this moment becomes the channel's
// base, so binding must come before the animation first writes to the target.
int ClipPose::Bind(const std::string& path, const std::string& property) {
    // The line break keeps the two parts apart, so that path "a" with "bc" and path "ab" with "c"
    // get different keys.
    std::string key = path + '\n' + property;
    if (auto it = _byKey.find(key); it != _byKey.end()) return it->second;
    SceneObject* root = _root.Get();
    SceneObject* go = nullptr;
    if (root) {
        if (path.empty()) {
            go = root;
        } else if (Transform* t = root->GetTransform()->Find(path)) {
            go = t->GetSceneObject();
        }
    }
    Channel ch;
    if (go) {
        Transform* t = go->GetTransform();
        static const std::pair<const char*, Kind> kTransform[] = {
            {"localPosition.x", Kind::PosX},    {"localPosition.y", Kind::PosY},
            {"localPosition.z", Kind::PosZ},    {"localEulerAngles.x", Kind::RotX},
            {"localEulerAngles.y", Kind::RotY}, {"localEulerAngles.z", Kind::RotZ},
            {"localScale.x", Kind::ScaleX},     {"localScale.y", Kind::ScaleY},
            {"localScale.z", Kind::ScaleZ}};
        for (auto& [name, kind] : kTransform)
            if (property == name) {
                ch.target.Reset(t);
                ch.kind = kind;
            }
        if (ch.kind != Kind::None) {
            Vector3 p = t->LocalPosition(), e = t->LocalEulerAngles(), s = t->LocalScale();
            // Angles near 360 read back as small negatives so that curves around 0 do not spin.
            for (int i = 0; i < 3; ++i)
                if (e[i] > 180.0f) e[i] -= 360.0f;
            // Indexed by the kind, so the order here must follow the first nine values of Kind:
            // position, rotation, scale, three axes each. Apply relies on the same numbering.
            float values[9] = {p.x, p.y, p.z, e.x, e.y, e.z, s.x, s.y, s.z};
            ch.base = values[static_cast<int>(ch.kind)];
        } else if (property == "active") {
            ch.target.Reset(go);
            ch.kind = Kind::Active;
            ch.base = go->ActiveSelf() ? 1.0f : 0.0f;
        } else if (property.rfind("color.", 0) == 0 && property.size() == 7) {
            // The size test admits exactly one letter after the six characters of "color.", which
            // is why index 6 is the channel letter. An object without a Graphic leaves the kind at
            // None.
            if (Graphic* g = go->GetComponent<Graphic>()) {
                ch.target.Reset(g);
                const char c = property[6];
                ch.kind = ColourChannelKind(c, Kind::ColR, Kind::ColG, Kind::ColB, Kind::ColA, Kind::None);
                ch.base = ColourChannel(g->Color(), c);
            }
        } else if (property == "alpha") {
            if (CanvasGroup* g = go->GetComponent<CanvasGroup>()) {
                ch.target.Reset(g);
                ch.kind = Kind::Alpha;
                ch.base = g->Alpha();
            }
        } else if (property.rfind("material.color.", 0) == 0 && property.size() == 16) {
            if (Renderer* r = go->GetComponent<Renderer>()) {
                ch.target.Reset(r);
                const char c = property[15];
                ch.kind = ColourChannelKind(c, Kind::MatR, Kind::MatG, Kind::MatB, Kind::MatA, Kind::None);
                Material* m = r->GetMaterial();
                // A renderer without a material takes white as its base; Apply checks for the
                // material again before it writes.
                ch.base = ColourChannel(m ? m->GetColor() : engine::Color::White(), c);
            }
        }
    }
    if (ch.kind == Kind::None) {
        // Failures are remembered as well, so a path that leads nowhere is not searched for in
        // every frame. It stays unbound for as long as this entry lives.
        _byKey[key] = -1;
        return -1;
    }
    _channels.push_back(ch);
    _byKey[key] = static_cast<int>(_channels.size() - 1);
    return static_cast<int>(_channels.size() - 1);
}

// Gives one channel index per curve, in curve order, so that Sample can walk both lists side by
// side. A clip seen for the first time has an empty list and is bound by the same size test.
const std::vector<int>& ClipPose::BindingsOf(const AnimationClip& clip) {
    std::vector<int>& b = _clipBindings[clip.SerialNumber()];
    // A clip whose curves were added to since is bound again.
    if (b.size() != clip.Curves().size()) {
        b.clear();
        for (const ClipCurve& cc : clip.Curves()) b.push_back(Bind(cc.path, cc.property));
    }
    return b;
}

// Resets the sums of the last frame but keeps the channels and their base values.
void ClipPose::Begin() {
    for (Channel& c : _channels) c.sum = c.weight = 0;
}

void ClipPose::Sample(const AnimationClip& clip, float time, float weight) {
    // Returning before the bindings are looked up means that a clip's properties are bound, and
    // their bases read, when it first has weight.
    if (weight <= 0) return;
    const std::vector<int>& bindings = BindingsOf(clip);
    const auto& curves = clip.Curves();
    for (size_t i = 0; i < curves.size() && i < bindings.size(); ++i) {
        if (bindings[i] < 0) continue;
        Channel& ch = _channels[static_cast<size_t>(bindings[i])];
        // Only the weighted sum is kept; Apply divides by the total weight once it is known.
        ch.sum += curves[i].curve.Evaluate(time) * weight;
        ch.weight += weight;
    }
}

void ClipPose::Apply() {
    // Transform channels are gathered per transform so that one write sets all three axes.
    std::vector<Pending>& pending = _pending;
    pending.clear();
    // Finds the transform's entry or starts one from its current local values, so position and
    // scale axes without a channel are written back unchanged. The reference holds until the next
    // push_back, so it is fetched anew for each channel.
    auto pendingFor = [&](Transform* t) -> Pending& {
        for (Pending& p : pending)
            if (p.t == t) return p;
        Vector3 e = t->LocalEulerAngles();
        pending.push_back({t, t->LocalPosition(), e, t->LocalScale()});
        return pending.back();
    };
    // Rotations: channels not animated keep their base value, so the three axes stay consistent.
    for (Channel& c : _channels) {
        // A channel that got no weight this frame is not written, so its target keeps the value it
        // has.
        if (c.weight <= 0) continue;
        Object* target = c.target.Get();
        if (!target) continue;
        float w = std::min(c.weight, 1.0f);
        // Below a total weight of 1 the base fills the rest: value 8 at weight 0.25 over base 4
        // gives 2 + 4 * 0.75 = 5. Above 1 the sum is averaged: values 2 and 6 at weight 1 each
        // give 8 / 2 = 4, with no base.
        float v = c.sum / std::max(c.weight, 1.0f) + c.base * (1.0f - w);
        int k = static_cast<int>(c.kind);
        // Kinds up to ScaleZ are the transform ones in groups of three, so k, k - 3 and k - 6 are
        // the axis within position, rotation and scale.
        if (k <= static_cast<int>(Kind::ScaleZ)) {
            auto* t = static_cast<Transform*>(target);
            Pending& p = pendingFor(t);
            if (k <= 2) {
                p.pos[k] = v;
                p.hasPos = true;
            } else if (k <= 5) {
                // Done for the first rotation channel of a transform alone; a second pass would
                // put base angles over axes already set this frame.
                if (!p.hasRot) {
                    // Start from the base angles of this transform's rotation channels.
                    // The same live object has the same id (cheaper than resolving each).
                    for (const Channel& o : _channels)
                        if (o.target.Id() == c.target.Id() && static_cast<int>(o.kind) >= 3 &&
                            static_cast<int>(o.kind) <= 5)
                            p.rot[static_cast<int>(o.kind) - 3] = o.base;
                }
                p.rot[k - 3] = v;
                p.hasRot = true;
            } else {
                p.scale[k - 6] = v;
                p.hasScale = true;
            }
            continue;
        }
        switch (c.kind) {
            case Kind::Active: {
                auto* go = static_cast<SceneObject*>(target);
                // The flag is blended like a number and then cut at one half: on at weight 0.6
                // against off at 0.4 gives 0.6, so the object is on. SetActive is called just when
                // the state changes.
                bool on = v > 0.5f;
                if (go->ActiveSelf() != on) go->SetActive(on);
                break;
            }
            case Kind::ColR:
            case Kind::ColG:
            case Kind::ColB:
            case Kind::ColA: {
                auto* g = static_cast<Graphic*>(target);
                // The colour is read back for each channel, so a component set by an earlier
                // channel in this loop survives.
                engine::Color col = g->Color();
                (c.kind == Kind::ColR   ? col.r
                 : c.kind == Kind::ColG ? col.g
                 : c.kind == Kind::ColB ? col.b
                                        : col.a) = v;
                g->SetColor(col);
                break;
            }
            case Kind::Alpha:
                static_cast<CanvasGroup*>(target)->SetAlpha(v);
                break;
            case Kind::MatR:
            case Kind::MatG:
            case Kind::MatB:
            case Kind::MatA: {
                // Asked for again rather than kept from Bind, because the renderer may have been
                // given another material or none since.
                Material* m = static_cast<Renderer*>(target)->GetMaterial();
                if (!m) break;
                engine::Color col = m->GetColor();
                (c.kind == Kind::MatR   ? col.r
                 : c.kind == Kind::MatG ? col.g
                 : c.kind == Kind::MatB ? col.b
                                        : col.a) = v;
                m->SetColor(col);
                break;
            }
            default:
                break;
        }
    }
    // The gathered values are written last, when the loop above has finished with the channels of
    // every transform.
    for (Pending& p : pending) {
        // One write for position and rotation together: the same values, one move of the subtree.
        if (p.hasPos && p.hasRot) {
            p.t->SetLocalPositionAndRotation(p.pos, Quat::Euler(p.rot));
        } else {
            // With just one of the two animated, the other is left alone instead of being written
            // back.
            if (p.hasPos) p.t->SetLocalPosition(p.pos);
            if (p.hasRot) p.t->SetLocalEulerAngles(p.rot);
        }
        if (p.hasScale) p.t->SetLocalScale(p.scale);
    }
}

}  // namespace engine
