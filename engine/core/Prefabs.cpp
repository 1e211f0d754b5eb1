// Building prefab and scene hierarchies from JSON, and copying them.
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// Reads j[key] into `out` when present, with the key on the error path. Returns whether it was.
template <class F>
bool ReadKey(const Json& j, const char* key, F& out, LoadContext& ctx) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    LoadContext::Scope s(ctx, key);
    ReadValue(out, *it, ctx);
    return true;
}

// The keys an object description may hold; anything else is most likely a typo.
bool IsObjectKey(const std::string& k) {
    static const char* const keys[] = {"name",     "tag",      "active", "layer",       "position",
                                       "rotation", "scale",    "id",     "transformId", "components",
                                       "set",      "children", "prefab"};
    // Empty keys and keys starting with '$' pass without a warning.
    return k.empty() || k[0] == '$' || std::find(std::begin(keys), std::end(keys), k) != std::end(keys);
}

// Counts `parent` and its ancestors. A null parent gives 0, so Build adds 1 to get the level of
// the object it is about to create.
int DepthOf(const Transform* parent) {
    int depth = 0;
    for (const Transform* t = parent; t; t = t->Parent()) ++depth;
    return depth;
}
// Counts levels including `go` itself: 1 for an object without children, 3 for one with a
// grandchild.
int HeightOf(const SceneObject* go) {
    int h = 0;
    for (const Transform* c : go->GetTransform()->Children()) h = std::max(h, HeightOf(c->GetSceneObject()));
    return h + 1;
}
}  // namespace

// Creates one object and, by recursion, its children. Component fields are only queued in
// ctx.pending; ReadComponentFields reads them later, when a "$ref" can also name an object built
// after the one that holds it. The result is still marked as constructing, which Place ends. On
// failure each level destroys its own unfinished object and passes the exception on.
SceneObject* Prefabs::Build(const Json& j, LoadContext& ctx, Transform* parent) {
    if (!j.is_object()) ctx.Fail("an object description must be a JSON object");
    const int depth = DepthOf(parent) + 1;
    if (depth > Resources::kMaxObjectDepth)
        ctx.Fail("objects are nested deeper than " + std::to_string(Resources::kMaxObjectDepth) + " levels");
    // The count lives in the context that the recursion shares, so it limits the whole tree and
    // not one list of children.
    if (++ctx.objects > Resources::kMaxObjects)
        ctx.Fail("the file describes more than " + std::to_string(Resources::kMaxObjects) + " objects");
    SceneObject* go = nullptr;
    if (auto p = j.find("prefab"); p != j.end()) {
        if (!p->is_string()) ctx.Fail("\"prefab\" must be an asset path");
        LoadContext::Scope s(ctx, "prefab");
        const std::string name = p->get<std::string>();
        const std::vector<std::string>& chain = Resources::PrefabsBeingBuilt();
        // A prefab that is still being built cannot be loaded again without endless recursion. The
        // message starts at the first occurrence of the name: with X, A, B in the chain and B
        // asking for A, it reads "A -> B -> A".
        if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
            std::string cycle;
            for (auto it = std::find(chain.begin(), chain.end(), name); it != chain.end(); ++it)
                cycle += *it + " -> ";
            ctx.Fail("prefab cycle: " + cycle + name);
        }
        Object* asset = nullptr;
        try {
            asset = Resources::LoadChecked(name);
        } catch (const AssetError& e) {
            // Rethrown as an error of the outer file, so the message holds both the place of the
            // "prefab" key and the problem inside the prefab.
            ctx.Fail("prefab " + Quoted(name) + ": " + e.what());
        }
        auto* prefab = dynamic_cast<Prefab*>(asset);
        if (!prefab || !prefab->Root()) ctx.Fail("prefab " + Quoted(name) + " not found or not a prefab");
        // The prefab's root takes the level of this object, hence the - 1: an instance at level 3
        // whose prefab is 2 levels high reaches 3 - 1 + 2 = 4.
        if (depth - 1 + HeightOf(prefab->Root()) > Resources::kMaxObjectDepth)
            ctx.Fail("objects are nested deeper than " + std::to_string(Resources::kMaxObjectDepth) +
                     " levels with the prefab's own");
        // The instance starts as a full copy, and the keys read below change just what they name.
        go = Clone(prefab->Root());
    } else {
        go = new SceneObject();
        go->_constructing = true;
    }
    // From here on `go` exists and has to be destroyed if anything throws.
    try {
        if (parent) {
            // Linked before the children are built, because the depth check for a child walks up
            // these parent links.
            go->_transform->_parent = parent;
            parent->_children.push_back(go->_transform);
        }
        for (auto& [key, value] : j.items())
            if (!IsObjectKey(key))
                SS_LOG_WARN("{} at {}: unknown key {} of an object; ignored", ctx.file, ctx.Pointer(),
                            Quoted(key));
        // The current name is the default, so a prefab instance keeps the prefab's name unless
        // "name" is given.
        std::string name = go->Name().empty() ? "SceneObject" : go->Name();
        ReadKey(j, "name", name, ctx);
        go->SetName(name);
        ReadKey(j, "tag", go->_tag, ctx);
        ReadKey(j, "active", go->_activeSelf, ctx);
        // Read into a local first, so an out-of-range value never reaches the object.
        int layer = go->_layer;
        if (ReadKey(j, "layer", layer, ctx)) {
            if (layer < 0 || layer > 31) {
                LoadContext::Scope s(ctx, "layer");
                ctx.Fail("layer must be between 0 and 31");
            }
            go->_layer = layer;
        }
        Transform* t = go->_transform;
        ReadKey(j, "position", t->_localPosition, ctx);
        ReadKey(j, "rotation", t->_localRotation, ctx);
        ReadKey(j, "scale", t->_localScale, ctx);
        // The three values were written straight into the fields, so the change has to be reported
        // by hand.
        t->MarkChanged();
        // Objects, transforms and components share one map, so a local id must be unique among all
        // three kinds. Without an id nothing is entered, and no "$ref" can name the object.
        auto registerId = [&](const Json& holder, Object* o) {
            if (auto it = holder.find("id"); it != holder.end()) {
                if (!it->is_number_integer()) ctx.Fail("\"id\" must be an integer");
                int64_t id = it->get<int64_t>();
                if (ctx.localObjects.count(id)) ctx.Fail("local id " + std::to_string(id) + " is used twice");
                ctx.localObjects[id] = o;
            }
        };
        registerId(j, go);
        if (auto it = j.find("transformId"); it != j.end()) {
            LoadContext::Scope s(ctx, "transformId");
            if (!it->is_number_integer()) ctx.Fail("\"transformId\" must be an integer");
            int64_t id = it->get<int64_t>();
            if (ctx.localObjects.count(id)) ctx.Fail("local id " + std::to_string(id) + " is used twice");
            ctx.localObjects[id] = t;
        }
        if (auto it = j.find("components"); it != j.end()) {
            LoadContext::Scope s(ctx, "components");
            if (!it->is_array()) ctx.Fail("expected an array of components");
            for (size_t i = 0; i < it->size(); ++i) {
                LoadContext::Scope si(ctx, std::to_string(i));
                const Json& cj = (*it)[i];
                Reflectable* r = CreateFromJson(cj, ctx, &ClassOf<Component>());
                // The value is not attached yet, so the catch block would not free it; it is
                // deleted here before failing.
                if (dynamic_cast<Transform*>(r)) {
                    delete r;
                    ctx.Fail(
                        "an object has its transform already; set \"position\", \"rotation\" and \"scale\" "
                        "instead");
                }
                auto* c = dynamic_cast<Component*>(r);
                // Set before Attach, as in AttachRaw, so the behaviour joins the object with its
                // hook mask in place.
                if (auto* mb = dynamic_cast<Behaviour*>(c)) mb->_hookMask = c->GetClass().hookMask;
                go->Attach(c);
                registerId(cj, c);
                // Keeps a pointer into the JSON, so the document must stay alive and unchanged
                // until ReadComponentFields has run. The path is copied so that later errors still
                // name this place.
                ctx.pending.push_back({c, &cj, ctx.path});
            }
        }
        // Field overrides on components of a prefab instance: {"set": {"TypeName": {fields}}}.
        if (auto it = j.find("set"); it != j.end()) {
            LoadContext::Scope s(ctx, "set");
            if (!it->is_object()) ctx.Fail("expected an object of component field overrides");
            for (auto& [typeName, fields] : it->items()) {
                LoadContext::Scope st(ctx, typeName);
                Component* target = nullptr;
                // Compares the exact class name, and the first match wins. Components listed under
                // "components" are attached by now, so they can be found too.
                for (Component* c : go->_components)
                    if (c->GetClass().name == typeName) {
                        target = c;
                        break;
                    }
                if (!target) ctx.Fail("no component '" + typeName + "' to override");
                // Queued behind the object's own components, so an override is read after the
                // fields it replaces. Fields it leaves out keep the values copied from the prefab.
                ctx.pending.push_back({target, &fields, ctx.path});
            }
        }
        if (auto it = j.find("children"); it != j.end()) {
            LoadContext::Scope s(ctx, "children");
            if (!it->is_array()) ctx.Fail("expected an array of children");
            for (size_t i = 0; i < it->size(); ++i) {
                LoadContext::Scope si(ctx, std::to_string(i));
                // The result can be dropped because the child has already linked itself under `t`.
                Build((*it)[i], ctx, t);
            }
        }
    } catch (...) {
        Object::DestroyImmediate(go);  // also unlinks it from `parent`
        throw;
    }
    return go;
}

// Second half of a load, to be run when the whole tree is built and the local ids are known. The
// queue is swapped out first, so an entry added while fields are read cannot disturb the loop.
void Prefabs::ReadComponentFields(LoadContext& ctx) {
    std::vector<LoadContext::Pending> pending;
    pending.swap(ctx.pending);
    for (auto& p : pending) {
        std::vector<std::string> saved = ctx.path;
        // Restores the path the entry was queued with, so errors and warnings point at the
        // component's own JSON.
        ctx.path = p.path;
        ReadFields(*p.object, *p.json, ctx);
        ctx.path = saved;
    }
}

void Prefabs::SetConstructing(SceneObject* go, bool on) {
    go->_constructing = on;
    for (Transform* c : go->GetTransform()->Children()) SetConstructing(c->GetSceneObject(), on);
}
// _activeSelf stays as it was: CopyObjectHeader passes it on to copies, which thus start with the
// flag the asset was given, while the template itself counts as inactive.
void Prefabs::SetTemplate(SceneObject* go) {
    go->_isTemplate = true;
    go->_constructing = false;
    go->_activeInHierarchy = false;
    for (Transform* c : go->GetTransform()->Children()) SetTemplate(c->GetSceneObject());
}

namespace {
SceneObject* CloneNode(const SceneObject* src, Transform* parentCopy, CloneContext& ctx,
                       std::vector<std::pair<Component*, const Component*>>& pairs);
}  // namespace

void Prefabs::MarkTemplate(SceneObject* root) {
    SetTemplate(root);
}

// Works in two passes. CloneNode first creates the whole tree and enters each source and its copy
// in ctx.remap; only then are fields copied, so the map already covers objects that come later in
// the tree. The result has no parent, belongs to no scene and is still constructing until Place is
// called.
SceneObject* Prefabs::Clone(const SceneObject* original) {
    CloneContext ctx;
    std::vector<std::pair<Component*, const Component*>> pairs;
    SceneObject* root = CloneNode(original, nullptr, ctx, pairs);
    for (auto& [dst, src] : pairs) {
        CopyFields(*dst, *src, ctx, &src->GetClass());
        // Runs right after this component's own fields are copied; components later in the list
        // still hold their defaults at this point.
        dst->WhenCloned(*src);
    }
    return root;
}

void Prefabs::Place(SceneObject* root, Transform* parent, bool worldPositionStays) {
    // `root` and its subtree are still constructing: no hooks run while it is placed.
    root->_constructing = true;
    if (parent)
        root->_transform->SetParent(parent, worldPositionStays);
    else if (!root->_transform->_parent && !root->_scene)
        SceneLoader::ActiveScene()->AddRoot(root);
    // The mark has to be cleared on the whole subtree before the activation below.
    SetConstructing(root, false);
    SceneObject* p = root->Parent();
    // Activation needs the object's own flag, an active parent if there is one, and a parent that
    // is not part of a template.
    if (root->_activeSelf && (!p || p->ActiveInHierarchy()) && !(p && p->IsTemplate()))
        Lifecycle::Activate(root);
}

namespace {
SceneObject* CloneNode(const SceneObject* src, Transform* parentCopy, CloneContext& ctx,
                       std::vector<std::pair<Component*, const Component*>>& pairs) {
    SceneObject* g = Prefabs::NewObjectForClone();
    g->SetName(src->Name());
    Prefabs::CopyObjectHeader(g, src);
    Transform* t = g->GetTransform();
    t->SetLocalPositionAndRotation(src->GetTransform()->LocalPosition(),
                                   src->GetTransform()->LocalRotation());
    t->SetLocalScale(src->GetTransform()->LocalScale());
    ctx.remap[src] = g;
    ctx.remap[src->GetTransform()] = t;
    if (parentCopy) Prefabs::AttachChildRaw(parentCopy, t);
    // Index 0 is taken to be the transform, which the new object already has and whose values were
    // copied above.
    for (size_t i = 1; i < src->Components().size(); ++i) {
        const Component* c = src->Components()[i];
        const ClassInfo& ci = c->GetClass();
        // A component type that does not declare its own class reports that of its base, and
        // creating from that would yield the wrong type. Comparing with the real C++ type catches
        // this; the component is left out and the copy goes on.
        if (!ci.create || (ci.cppType && *ci.cppType != typeid(*c))) {
            SS_LOG_ERROR("cannot copy component {} of '{}': its type is not reflected", typeid(*c).name(),
                         src->Name());
            continue;
        }
        auto* k = dynamic_cast<Component*>(ci.create());
        Prefabs::AttachRaw(g, k, c);
        ctx.remap[c] = k;
        // Only noted here; Clone copies the fields when the tree is complete.
        pairs.emplace_back(k, c);
    }
    for (Transform* ch : src->GetTransform()->Children()) CloneNode(ch->GetSceneObject(), t, ctx, pairs);
    return g;
}
}  // namespace

SceneObject* Prefabs::NewObjectForClone() {
    auto* g = new SceneObject();
    g->_constructing = true;
    return g;
}
// The template mark is not copied, so a copy of a prefab's root is an ordinary object.
void Prefabs::CopyObjectHeader(SceneObject* dst, const SceneObject* src) {
    dst->_activeSelf = src->_activeSelf;
    dst->_layer = src->_layer;
    dst->_tag = src->_tag;
}
// Sets both directions of the link, and appending keeps the children in the order of the source.
void Prefabs::AttachChildRaw(Transform* parent, Transform* child) {
    child->_parent = parent;
    parent->_children.push_back(child);
}
void Prefabs::AttachRaw(SceneObject* go, Component* c, const Component* source) {
    if (auto* mb = dynamic_cast<Behaviour*>(c)) {
        auto* smb = dynamic_cast<const Behaviour*>(source);
        // Takes over the source's mask as it stands, and falls back to the class's mask if the
        // source is no Behaviour.
        mb->_hookMask = smb ? smb->_hookMask : c->GetClass().hookMask;
    }
    go->Attach(c);
}

}  // namespace engine
