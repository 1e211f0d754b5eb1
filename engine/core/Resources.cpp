#include "engine/core/Resources.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
struct AssetState {
    std::vector<std::string> roots;
    std::map<std::string, Resources::Loader> loaders;
    // Ids, not pointers: a cached asset may be destroyed by game code, and its address reused.
    std::unordered_map<std::string, ObjectId> cache;
    std::unordered_map<const Object*, std::pair<ObjectId, std::string>> paths;
    std::vector<std::string> extensions{".json"};
};
AssetState& A() {
    static AssetState s;
    return s;
}
std::string Normalise(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return std::string(path);
}
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
bool FileExists(const std::string& file) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}
}  // namespace

Prefab::~Prefab() {
    if (_root) {
        SceneObject* r = _root;
        _root = nullptr;
        Object::DestroyImmediate(r);
    }
}

void Resources::SetRoots(std::vector<std::string> roots) {
    A().roots = std::move(roots);
}
const std::vector<std::string>& Resources::Roots() {
    return A().roots;
}

void Resources::RegisterLoader(const std::string& extension, Loader loader) {
    auto& a = A();
    if (std::find(a.extensions.begin(), a.extensions.end(), extension) == a.extensions.end())
        a.extensions.push_back(extension);
    a.loaders[extension] = std::move(loader);
}

bool Resources::ReadFile(const std::string& file, std::vector<uint8_t>& out) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return false;
    Sint64 size = SDL_RWsize(rw);
    out.clear();
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        size_t got = SDL_RWread(rw, out.data(), 1, out.size());
        out.resize(got);
    } else {
        // Size unknown: read in chunks.
        uint8_t buf[4096];
        size_t n;
        while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    }
    SDL_RWclose(rw);
    return true;
}

bool Resources::ReadTextFile(const std::string& file, std::string& out) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(file, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

std::string Resources::FindFile(std::string_view path) {
    std::string p = Normalise(path);
    for (const std::string& root : A().roots) {
        for (const std::string& ext : A().extensions) {
            std::string f = root + "/" + p + ext;
            if (FileExists(f)) return f;
        }
    }
    return {};
}

std::string Resources::PathOf(const Object* asset) {
    auto it = asset ? A().paths.find(asset) : A().paths.end();
    if (it == A().paths.end() || it->second.first != asset->Id()) return std::string();
    return it->second.second;
}

void Resources::Add(std::string path, Object* asset) {
    auto& a = A();
    path = Normalise(path);
    a.cache[path] = asset->Id();
    a.paths[asset] = {asset->Id(), path};
}

Object* Resources::LoadJsonAsset(const std::string& path, const std::string& file, const std::string& text) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const std::exception& e) {
        throw AssetError(file, "", std::string("invalid JSON: ") + e.what());
    }
    if (!j.is_object()) throw AssetError(file, "", "an asset file must hold a JSON object");
    auto& a = A();
    LoadContext ctx;
    ctx.file = file;
    if (j.contains("$prefab")) {
        auto* prefab = new Prefab();
        prefab->SetName(BaseName(path));
        Add(path, prefab);  // entered first so that references back to it resolve
        try {
            {
                LoadContext::Scope s(ctx, "$prefab");
                prefab->_root = Prefabs::Build(j["$prefab"], ctx, nullptr);
            }
            Prefabs::MarkTemplate(prefab->_root);
            Prefabs::ReadComponentFields(ctx);
        } catch (...) {
            a.cache.erase(path);
            a.paths.erase(prefab);
            delete prefab;
            throw;
        }
        return prefab;
    }
    if (!j.contains("$type"))
        throw AssetError(file, "", "an asset needs \"$type\" (a data asset) or \"$prefab\"");
    Reflectable* r = CreateFromJson(j, ctx, &ClassOf<Object>());
    auto* obj = dynamic_cast<Object*>(r);
    obj->SetName(BaseName(path));
    Add(path, obj);
    try {
        ReadFields(*obj, j, ctx);
        if (auto* so = dynamic_cast<DataAsset*>(obj)) so->OnLoaded();
    } catch (...) {
        a.cache.erase(path);
        a.paths.erase(obj);
        delete obj;
        throw;
    }
    return obj;
}

Object* Resources::LoadChecked(std::string_view pathView) {
    auto& a = A();
    std::string path = Normalise(pathView);
    auto it = a.cache.find(path);
    if (it != a.cache.end()) {
        if (Object* o = internal::ObjectTable::Resolve(it->second)) return o;
        a.cache.erase(it);  // destroyed since: load it again
        std::erase_if(a.paths, [&](const auto& e) { return e.second.second == path; });
    }
    std::string file = FindFile(path);
    if (file.empty()) throw AssetError(path, "", "asset not found under the resource folders");
    std::string ext = file.substr(file.find_last_of('.'));
    std::vector<uint8_t> bytes;
    if (!ReadFile(file, bytes)) throw AssetError(file, "", "cannot read the file");
    if (ext == ".json") return LoadJsonAsset(path, file, std::string(bytes.begin(), bytes.end()));
    auto lit = a.loaders.find(ext);
    if (lit == a.loaders.end()) throw AssetError(file, "", "no loader for '" + ext + "' files");
    Object* o = lit->second(path, file, bytes);
    if (!o) throw AssetError(file, "", "the loader returned nothing");
    if (o->Name().empty()) o->SetName(BaseName(path));
    Add(path, o);
    return o;
}

Object* Resources::Load(std::string_view path) {
    auto& a = A();
    auto it = a.cache.find(Normalise(path));
    if (it != a.cache.end())
        if (Object* o = internal::ObjectTable::Resolve(it->second)) return o;
    if (FindFile(path).empty()) return nullptr;
    try {
        return LoadChecked(path);
    } catch (const AssetError& e) {
        SS_LOG_ERROR("asset '{}' failed to load: {}", Normalise(path), e.what());
        return nullptr;
    }
}

std::vector<std::string> Resources::List(std::string_view folderView) {
    std::string folder = Normalise(folderView);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    std::vector<std::string> out;
    for (const std::string& root : A().roots) {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::path(root) / folder;
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file()) continue;
            std::string ext = entry.path().extension().string();
            if (std::find(A().extensions.begin(), A().extensions.end(), ext) == A().extensions.end())
                continue;
            out.push_back((folder.empty() ? "" : folder + "/") + entry.path().stem().string());
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void Resources::UnloadAll() {
    auto& a = A();
    std::vector<ObjectId> ids;
    for (auto& [p, id] : a.cache) ids.push_back(id);
    a.cache.clear();
    a.paths.clear();
    for (ObjectId id : ids)
        if (Object* o = internal::ObjectTable::Resolve(id)) Object::DestroyImmediate(o);
}

// Prefabs -------------------------------------------------------------------------------------
SceneObject* Prefabs::Build(const Json& j, LoadContext& ctx, Transform* parent) {
    if (!j.is_object()) ctx.Fail("an object description must be a JSON object");
    SceneObject* go = nullptr;
    if (auto p = j.find("prefab"); p != j.end()) {
        if (!p->is_string()) ctx.Fail("\"prefab\" must be an asset path");
        LoadContext::Scope s(ctx, "prefab");
        Object* asset = Resources::Load(p->get<std::string>());
        auto* prefab = dynamic_cast<Prefab*>(asset);
        if (!prefab || !prefab->Root())
            ctx.Fail("prefab '" + p->get<std::string>() + "' not found or not a prefab");
        go = Clone(prefab->Root());
    } else {
        go = new SceneObject();
        go->_constructing = true;
    }
    try {
        if (parent) {
            go->_transform->_parent = parent;
            parent->_children.push_back(go->_transform);
        }
        auto str = [&](const char* key, std::string& out) {
            if (auto it = j.find(key); it != j.end()) {
                LoadContext::Scope s(ctx, key);
                ReadValue(out, *it, ctx);
            }
        };
        std::string name = go->Name().empty() ? "SceneObject" : go->Name();
        str("name", name);
        go->SetName(name);
        str("tag", go->_tag);
        if (auto it = j.find("active"); it != j.end()) {
            LoadContext::Scope s(ctx, "active");
            ReadValue(go->_activeSelf, *it, ctx);
        }
        if (auto it = j.find("layer"); it != j.end()) {
            LoadContext::Scope s(ctx, "layer");
            int layer = 0;
            ReadValue(layer, *it, ctx);
            if (layer < 0 || layer > 31) ctx.Fail("layer must be between 0 and 31");
            go->_layer = layer;
        }
        Transform* t = go->_transform;
        if (auto it = j.find("position"); it != j.end()) {
            LoadContext::Scope s(ctx, "position");
            ReadValue(t->_localPosition, *it, ctx);
        }
        if (auto it = j.find("rotation"); it != j.end()) {
            LoadContext::Scope s(ctx, "rotation");
            ReadValue(t->_localRotation, *it, ctx);
        }
        if (auto it = j.find("scale"); it != j.end()) {
            LoadContext::Scope s(ctx, "scale");
            ReadValue(t->_localScale, *it, ctx);
        }
        t->MarkChanged();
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
                if (dynamic_cast<Transform*>(r)) {
                    delete r;
                    ctx.Fail(
                        "an object has its transform already; set \"position\", \"rotation\" and \"scale\" "
                        "instead");
                }
                auto* c = dynamic_cast<Component*>(r);
                if (auto* mb = dynamic_cast<Behaviour*>(c)) mb->_hookMask = c->GetClass().hookMask;
                go->Attach(c);
                registerId(cj, c);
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
                for (Component* c : go->_components)
                    if (c->GetClass().name == typeName) {
                        target = c;
                        break;
                    }
                if (!target) ctx.Fail("no component '" + typeName + "' to override");
                ctx.pending.push_back({target, &fields, ctx.path});
            }
        }
        if (auto it = j.find("children"); it != j.end()) {
            LoadContext::Scope s(ctx, "children");
            if (!it->is_array()) ctx.Fail("expected an array of children");
            for (size_t i = 0; i < it->size(); ++i) {
                LoadContext::Scope si(ctx, std::to_string(i));
                Build((*it)[i], ctx, t);
            }
        }
    } catch (...) {
        Object::DestroyImmediate(go);  // also unlinks it from `parent`
        throw;
    }
    return go;
}

void Prefabs::ReadComponentFields(LoadContext& ctx) {
    std::vector<LoadContext::Pending> pending;
    pending.swap(ctx.pending);
    for (auto& p : pending) {
        std::vector<std::string> saved = ctx.path;
        ctx.path = p.path;
        ReadFields(*p.object, *p.json, ctx);
        ctx.path = saved;
    }
}

void Prefabs::SetConstructing(SceneObject* go, bool on) {
    go->_constructing = on;
    for (Transform* c : go->GetTransform()->Children()) SetConstructing(c->GetSceneObject(), on);
}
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

SceneObject* Prefabs::Clone(const SceneObject* original) {
    CloneContext ctx;
    std::vector<std::pair<Component*, const Component*>> pairs;
    SceneObject* root = CloneNode(original, nullptr, ctx, pairs);
    for (auto& [dst, src] : pairs) {
        CopyFields(*dst, *src, ctx, &src->GetClass());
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
        SceneLoader::GetActiveScene()->AddRoot(root);
    SetConstructing(root, false);
    SceneObject* p = root->Parent();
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
    for (size_t i = 1; i < src->Components().size(); ++i) {
        const Component* c = src->Components()[i];
        const ClassInfo& ci = c->GetClass();
        if (!ci.create || (ci.cppType && *ci.cppType != typeid(*c))) {
            SS_LOG_ERROR("cannot copy component {} of '{}': its type is not reflected", typeid(*c).name(),
                         src->Name());
            continue;
        }
        auto* k = dynamic_cast<Component*>(ci.create());
        Prefabs::AttachRaw(g, k, c);
        ctx.remap[c] = k;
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
void Prefabs::CopyObjectHeader(SceneObject* dst, const SceneObject* src) {
    dst->_activeSelf = src->_activeSelf;
    dst->_layer = src->_layer;
    dst->_tag = src->_tag;
}
void Prefabs::AttachChildRaw(Transform* parent, Transform* child) {
    child->_parent = parent;
    parent->_children.push_back(child);
}
void Prefabs::AttachRaw(SceneObject* go, Component* c, const Component* source) {
    if (auto* mb = dynamic_cast<Behaviour*>(c)) {
        auto* smb = dynamic_cast<const Behaviour*>(source);
        mb->_hookMask = smb ? smb->_hookMask : c->GetClass().hookMask;
    }
    go->Attach(c);
}

}  // namespace engine
