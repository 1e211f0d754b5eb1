/*
 * Turns asset names without extension into live objects and keeps those in one process-wide state.
 * A request goes through the cache, then the search over roots and extensions, then the
 * size-limited read, and ends either in the JSON path or in a registered loader. The cache holds
 * object ids that are resolved on each lookup, so an asset destroyed elsewhere counts as absent
 * and is read again. JSON assets enter the cache before their fields are read, which lets files
 * refer to each other in a circle. Reloading builds and checks a replacement first and only then
 * changes the live asset. Roots and loaders must be set before the requests that depend on them.
 */
#include "engine/core/Resources.h"

#include <SDL.h>
#include <sys/stat.h>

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
    // Keyed by address, with the id the object had when entered; PathOf compares ids so that a new
    // object at a reused address does not inherit the old one's path.
    std::unordered_map<const Object*, std::pair<ObjectId, std::string>> paths;
    // Includes the dot, since FindFile appends an entry directly to the name. The order is the
    // search order within a root, so ".json" is tried before extensions registered later.
    std::vector<std::string> extensions{".json"};
    std::vector<std::string> building;  // prefab files being built, outermost first
    uint64_t generation = 1;
    uint64_t revision = 1;
    std::unordered_map<std::string, std::string> files;  // path -> the file it was loaded from
};
// The state is created on first use, so a loader registered from another file's static initialiser
// already finds it constructed.
AssetState& A() {
    static AssetState s;
    return s;
}
// Limits the walk through nested lists, structs and polymorphic values, each of which adds one
// level. Values at depths 0 to 64 are visited; references deeper than that stay as they were.
constexpr int kMaxRetargetDepth = 64;
// "//Configs/A" becomes "Configs/A". Add uses this for its keys, while the loading functions
// refuse a leading slash instead of removing it.
std::string Normalise(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return std::string(path);
}
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
// Asks SDL instead of the file system, so that files ReadFile can open inside an app package are
// found as well.
bool FileExists(const std::string& file) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}
// References to objects of a replaced template hierarchy, moved to their counterparts.
using Remap = std::unordered_map<const Object*, Object*>;
// Declared ahead because the two functions call each other: a struct value leads back to fields,
// and each field to a value.
void RetargetFields(Reflectable& r, const ClassInfo& cls, const Remap& m, int depth);
// Replaces, in place, each reference whose target is a key of `m`; null references and targets
// outside the map are left alone. Values are reached through the accessors of the type
// description, and a kind whose accessors are not set is skipped.
void RetargetValue(const TypeDesc& t, void* v, const Remap& m, int depth) {
    if (depth > kMaxRetargetDepth) return;
    switch (t.kind) {
        case TypeKind::Ref:
            if (t.refGet && t.refSet)
                if (Object* o = t.refGet(v))
                    if (auto it = m.find(o); it != m.end()) t.refSet(v, it->second);
            break;
        case TypeKind::List:
            if (t.element && t.listSize && t.listAt)
                for (size_t i = 0, n = t.listSize(v); i < n; ++i)
                    RetargetValue(*t.element, t.listAt(v, i), m, depth + 1);
            break;
        case TypeKind::Struct:
            if (t.structGet && t.classInfo) RetargetFields(*t.structGet(v), *t.classInfo(), m, depth + 1);
            break;
        case TypeKind::Poly:
            if (t.polyGet)
                if (Reflectable* r = t.polyGet(v)) RetargetFields(*r, r->GetClass(), m, depth + 1);
            break;
        default:
            break;
    }
}
void RetargetFields(Reflectable& r, const ClassInfo& cls, const Remap& m, int depth) {
    for (const FieldInfo* f : cls.AllFields()) RetargetValue(*f->type, f->address(&r), m, depth);
}

// Pairs each object and component of the old hierarchy with the one at the same place in the new:
// children by name (the k-th of a name with the k-th), components by type the same way.
void MapHierarchy(SceneObject* before, SceneObject* after, Remap& m) {
    // The transform is paired explicitly because a field may refer to it directly and not through
    // its object.
    m[before] = after;
    m[before->GetTransform()] = after->GetTransform();
    const std::vector<Component*>& was = before->Components();
    const std::vector<Component*>& now = after->Components();
    for (size_t i = 0; i < was.size(); ++i) {
        const ClassInfo& cls = was[i]->GetClass();
        size_t k = 0;
        // `k` is how many earlier components have the same class, and it is counted down only on
        // components of that class. For old [A, B, A] and i = 2, k is 1: the first new A lowers it
        // to 0 and the second is taken. An old component without a counterpart gets no entry, so
        // references to it are not moved.
        for (size_t j = 0; j < i; ++j) k += &was[j]->GetClass() == &cls;
        for (Component* c : now)
            if (&c->GetClass() == &cls && k-- == 0) {
                m[was[i]] = c;
                break;
            }
    }
    const std::vector<Transform*>& oldKids = before->GetTransform()->Children();
    const std::vector<Transform*>& newKids = after->GetTransform()->Children();
    for (size_t i = 0; i < oldKids.size(); ++i) {
        const std::string& name = oldKids[i]->GetSceneObject()->Name();
        size_t k = 0;
        // The same counting by name: the second old child called "Slot" pairs with the second new
        // "Slot", even if other children were put between them. A renamed child has no pair, and
        // neither does anything below it.
        for (size_t j = 0; j < i; ++j) k += oldKids[j]->GetSceneObject()->Name() == name;
        for (Transform* t : newKids)
            if (t->GetSceneObject()->Name() == name && k-- == 0) {
                MapHierarchy(oldKids[i]->GetSceneObject(), t->GetSceneObject(), m);
                break;
            }
    }
}

// Gathers the objects, transforms and components of a whole hierarchy. Only the presence of a key
// matters; the value is always true.
void CollectHierarchy(SceneObject* go, std::unordered_map<const Object*, bool>& out) {
    out[go] = true;
    out[go->GetTransform()] = true;
    for (Component* c : go->Components()) out[c] = true;
    for (Transform* t : go->GetTransform()->Children()) CollectHierarchy(t->GetSceneObject(), out);
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "; ") + l;
    return out;
}
}  // namespace

Prefab::~Prefab() {
    if (_root) {
        // The member is cleared before the hierarchy goes, so code that runs during the
        // destruction and asks for Root() gets null and not a half-destroyed object.
        SceneObject* r = _root;
        _root = nullptr;
        Object::DestroyImmediate(r);
    }
}

// Assets already cached stay cached under the new roots; only UnloadAll drops them.
void Resources::SetRoots(std::vector<std::string> roots) {
    A().roots = std::move(roots);
    ++A().generation;
}
uint64_t Resources::Generation() {
    return A().generation;
}
const std::vector<std::string>& Resources::PrefabsBeingBuilt() {
    return A().building;
}
const std::vector<std::string>& Resources::Roots() {
    return A().roots;
}

// Registering an extension again replaces its loader without listing the extension twice. A loader
// for ".json" would not be called, because LoadChecked handles that extension before it looks at
// the loaders.
void Resources::RegisterLoader(const std::string& extension, Loader loader) {
    auto& a = A();
    if (std::find(a.extensions.begin(), a.extensions.end(), extension) == a.extensions.end())
        a.extensions.push_back(extension);
    a.loaders[extension] = std::move(loader);
}

bool Resources::ReadFile(const std::string& file, std::vector<uint8_t>& out, std::string* error) {
    // Clears `out` on failure, so a caller that ignores the result does not go on with part of a
    // file.
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        out.clear();
        return false;
    };
    // SDL opens a folder like a file and reports an absurd size for it: look first.
    struct stat st {};
    // A failing stat is not an error here: a file inside an app package has no path on disk, and
    // SDL gets its chance below.
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail("not a file (a folder or a device)");
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return fail(std::string("cannot open the file: ") + SDL_GetError());
    const std::string tooBig =
        "the file is larger than the " + std::to_string(kMaxFileBytes >> 20) + " MiB an asset may have";
    Sint64 size = SDL_RWsize(rw);
    out.clear();
    // Checked before the buffer is allocated, so an oversized file costs no memory. A file of
    // exactly kMaxFileBytes is accepted.
    if (size > kMaxFileBytes) {
        SDL_RWclose(rw);
        return fail(tooBig);
    }
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        size_t got = SDL_RWread(rw, out.data(), 1, out.size());
        out.resize(got);
    } else {
        // Size unknown: read in chunks.
        uint8_t buf[4096];
        size_t n;
        while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) {
            // Tested before the append, so `out` does not grow past the limit even when the stream
            // gave no size beforehand.
            if (static_cast<int64_t>(out.size() + n) > kMaxFileBytes) {
                SDL_RWclose(rw);
                return fail(tooBig);
            }
            out.insert(out.end(), buf, buf + n);
        }
    }
    SDL_RWclose(rw);
    return true;
}

// The text is assigned only after a successful read; on failure `out` keeps its earlier content,
// unlike in ReadFile.
bool Resources::ReadTextFile(const std::string& file, std::string& out, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(file, bytes, error)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

Json Resources::ParseJson(std::string_view text) {
    // The parser itself keeps its own stack, but copies and destructors of the value recurse:
    // refuse nesting no asset needs before it can exhaust the stack. Measured on the text (a
    // parser callback would rescan every array at each element's end: minutes for a long one).
    int depth = 0;
    // Brackets inside strings are not nesting. In "a\"[" the backslash marks the next quote as
    // escaped, so the string is still open at the bracket and the bracket is not counted.
    bool inText = false, escaped = false;
    for (const char ch : text) {
        if (inText) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inText = false;
        } else if (ch == '"') {
            inText = true;
        } else if (ch == '[' || ch == '{') {
            // With kMaxJsonDepth at 1024, up to 1025 brackets may be open at once; the next one
            // throws before the parser has seen any of the text.
            if (++depth > kMaxJsonDepth + 1)
                throw std::runtime_error("values are nested deeper than " + std::to_string(kMaxJsonDepth) +
                                         " levels");
        } else if (ch == ']' || ch == '}') {
            // Unbalanced closing brackets can take this below zero, which does no harm: the parser
            // rejects such text afterwards.
            --depth;
        }
    }
    return Json::parse(text.begin(), text.end());
}

std::string Resources::NameProblem(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return "the name holds a NUL character";
    if (name.find('\\') != std::string_view::npos) return "the name holds a backslash; use '/'";
    if (!name.empty() && name.front() == '/') return "absolute paths are not asset names";
    // Catches drive letters such as "C:/x", and any other name with a colon as its second
    // character.
    if (name.size() >= 2 && name[1] == ':') return "absolute paths are not asset names";
    size_t start = 0;
    // Compares whole segments: "a/../b" is refused at its second segment, while "a..b" passes. The
    // `<=` lets the empty segment after a trailing slash run through before `start` moves past the
    // end. An empty name passes.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return "\"..\" may not lead out of the folder";
        start = end + 1;
    }
    return {};
}

bool Resources::LiesUnder(const std::string& root, const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (ec || !fs::exists(r, ec)) return true;  // not a folder on disk (inside a package)
    fs::path f = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (ec) return false;
    // Compares path components and not characters, so the root "/data/res" does not contain
    // "/data/res2/x". The file lies under the root exactly when every component of the root was
    // matched.
    auto [ri, fi] = std::mismatch(r.begin(), r.end(), f.begin(), f.end());
    return ri == r.end();
}

void Resources::ReportWrongType(std::string_view path, const Object* o, const char* wanted) {
    SS_LOG_ERROR("asset {} is a {}, not a {}", Quoted(path), o->GetClass().name, wanted);
}

// The root counts before the extension: with roots r1, r2 and extensions .json, .png the order is
// r1/x.json, r1/x.png, r2/x.json, r2/x.png. A refused name gives the same empty result as a
// missing file, so callers that want the reason ask NameProblem first.
std::string Resources::FindFile(std::string_view path) {
    if (!NameProblem(path).empty()) return {};
    std::string p(path);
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

// `asset` must not be null. If the path is taken, the cache now leads to the new asset; the
// previous object is not destroyed.
void Resources::Add(std::string path, Object* asset) {
    auto& a = A();
    path = Normalise(path);
    a.cache[path] = asset->Id();
    a.paths[asset] = {asset->Id(), path};
    ++a.revision;
}

std::string Resources::FileOf(std::string_view path) {
    auto it = A().files.find(std::string(path));
    return it == A().files.end() ? std::string() : it->second;
}

uint64_t Resources::CacheRevision() {
    return A().revision;
}

std::vector<std::pair<std::string, Object*>> Resources::Cached() {
    std::vector<std::pair<std::string, Object*>> out;
    for (const auto& [path, id] : A().cache)
        if (Object* o = internal::ObjectTable::Resolve(id)) out.emplace_back(path, o);
    // Paths are unique in the cache, so the path alone decides the order and the pointers do not
    // influence it.
    std::sort(out.begin(), out.end());
    return out;
}

// Reads either a prefab or a typed asset; "$prefab" wins if a file has both keys. Both kinds are
// in the cache while their fields are read and are taken out again on an exception, so a failed
// asset is not handed out later.
Object* Resources::LoadJsonAsset(const std::string& path, const std::string& file, const std::string& text) {
    Json j;
    // Parser errors become AssetError, the only exception type that Load catches and turns into a
    // log message.
    try {
        j = ParseJson(text);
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
        // PrefabsBeingBuilt shows this stack, so it has to be popped on success and on failure
        // alike.
        a.building.push_back(path);
        try {
            {
                LoadContext::Scope s(ctx, "$prefab");
                prefab->_root = Prefabs::Build(j["$prefab"], ctx, nullptr);
            }
            Prefabs::MarkTemplate(prefab->_root);
            Prefabs::ReadComponentFields(ctx);
        } catch (...) {
            // Undone in full before the exception goes on. If the fields failed after Build had
            // returned, the prefab already owns its root and its destructor takes the hierarchy
            // along.
            a.building.pop_back();
            a.cache.erase(path);
            a.paths.erase(prefab);
            delete prefab;
            throw;
        }
        a.building.pop_back();
        return prefab;
    }
    if (!j.contains("$type"))
        throw AssetError(file, "", "an asset needs \"$type\" (a data asset) or \"$prefab\"");
    Reflectable* r = CreateFromJson(j, ctx, &ClassOf<Object>());
    auto* obj = dynamic_cast<Object*>(r);
    obj->SetName(BaseName(path));
    // Entered before the fields are read, so a reference back to this path finds this object,
    // whose fields may not all be filled yet.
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

// Does nothing for a path that is not cached or whose asset was destroyed. Otherwise all checks
// come before the first change to the live asset, and each failure leaves by AssetError or by the
// exception of the step that failed.
void Resources::Reload(std::string_view pathView) {
    auto& a = A();
    const std::string path(pathView);
    auto it = a.cache.find(path);
    Object* live = it == a.cache.end() ? nullptr : internal::ObjectTable::Resolve(it->second);
    if (!live) return;
    const std::string file = FindFile(path);
    if (file.empty()) throw AssetError(path, "", "the file is gone; the loaded asset is kept");
    // The length test must come first: for a shorter name `size() - 5` would wrap around and
    // compare would throw out_of_range.
    if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0)
        throw AssetError(file, "", "only JSON assets are read again while the game runs");
    std::string text, readError;
    if (!ReadTextFile(file, text, &readError)) throw AssetError(file, "", readError);
    Json j;
    try {
        j = ParseJson(text);
    } catch (const std::exception& e) {
        throw AssetError(file, "", std::string("invalid JSON: ") + e.what());
    }
    if (!j.is_object()) throw AssetError(file, "", "an asset file must hold a JSON object");
    if (auto* prefab = dynamic_cast<Prefab*>(live)) {
        if (!j.contains("$prefab"))
            throw AssetError(file, "", "the prefab's file no longer holds \"$prefab\"");
        ReloadPrefab(*prefab, path, file, j);
        return;
    }
    auto type = j.find("$type");
    // The live object is filled in place and cannot change its class, so the file must still name
    // exactly the class it has.
    if (type == j.end() || !type->is_string() || type->get<std::string>() != live->GetClass().name)
        throw AssetError(file, "/$type",
                         "the type changed from " + Quoted(live->GetClass().name) +
                             "; a restart of the game loads the new one");
    // The file's values first go into a fresh object that meets the asset's load-time checks; only
    // one that comes through them unreported is copied into the live asset.
    LoadContext ctx;
    ctx.file = file;
    Reflectable* r = CreateFromJson(j, ctx, &ClassOf<Object>());
    auto* fresh = dynamic_cast<Object*>(r);
    if (!fresh) {
        delete r;
        throw AssetError(file, "/$type", "not an asset type");
    }
    fresh->SetName(live->Name());
    // Only the path table learns of the fresh object. The cache still leads to the live one, so a
    // reference to this path met while reading resolves to the object that stays.
    a.paths[fresh] = {fresh->Id(), path};  // its checks name the asset like the live one's do
    std::vector<std::string> problems;
    try {
        // A problem that is merely logged during a normal load rejects the file here: one captured
        // message is enough.
        Log::Capture capture;
        ReadFields(*fresh, j, ctx);
        if (auto* da = dynamic_cast<DataAsset*>(fresh)) da->OnLoaded();
        problems = capture.Messages();
    } catch (...) {
        a.paths.erase(fresh);
        Object::DestroyImmediate(fresh);
        throw;
    }
    a.paths.erase(fresh);
    if (!problems.empty()) {
        Object::DestroyImmediate(fresh);
        throw AssetError(file, "", Joined(problems));
    }
    CloneContext cc;
    // A reference the fresh object holds to itself must arrive as a reference to the live one,
    // because the fresh object is destroyed right after the copy.
    cc.remap[fresh] = live;
    CopyFields(*live, *fresh, cc);
    Object::DestroyImmediate(fresh);
    // Runs again on an object that has been loaded before, so an OnLoaded override must bear
    // repeated calls and rebuild what it derives from the fields.
    if (auto* da = dynamic_cast<DataAsset*>(live)) da->OnLoaded();
}

// Expects `j` to hold "$prefab", which Reload has checked; indexing a const Json with a missing
// key is not allowed. The Prefab object itself survives and only its root is exchanged, so
// pointers to the prefab stay valid.
void Resources::ReloadPrefab(Prefab& prefab, const std::string& path, const std::string& file,
                             const Json& j) {
    auto& a = A();
    if (std::find(a.building.begin(), a.building.end(), path) != a.building.end())
        throw AssetError(file, "", "the prefab is being built right now");
    LoadContext ctx;
    ctx.file = file;
    // Declared outside the try block so that the handler can destroy a hierarchy whose fields
    // failed to load.
    SceneObject* root = nullptr;
    std::vector<std::string> problems;
    a.building.push_back(path);
    try {
        Log::Capture capture;
        {
            LoadContext::Scope s(ctx, "$prefab");
            root = Prefabs::Build(j["$prefab"], ctx, nullptr);
        }
        Prefabs::MarkTemplate(root);
        Prefabs::ReadComponentFields(ctx);
        problems = capture.Messages();
    } catch (...) {
        a.building.pop_back();
        if (root) Object::DestroyImmediate(root);
        throw;
    }
    a.building.pop_back();
    if (!problems.empty()) {
        Object::DestroyImmediate(root);
        throw AssetError(file, "", Joined(problems));
    }
    SceneObject* old = prefab._root;
    if (old) {
        // Whatever points into the old template (level data, popup lists, spawners, other
        // templates) is moved to the same place in the new one before the old one goes.
        Remap m;
        MapHierarchy(old, root, m);
        std::unordered_map<const Object*, bool> inOld;
        CollectHierarchy(old, inOld);
        // Visits the live objects of the whole program, not just the assets. Old template objects
        // are skipped as they are about to go, but the new hierarchy is included: a reference to
        // this prefab's root that was resolved while building still got the old root.
        for (size_t i = 1, n = internal::ObjectTable::SlotCount(); i < n; ++i) {
            Object* o = internal::ObjectTable::At(i);
            if (!o || inOld.count(o)) continue;
            RetargetFields(*o, o->GetClass(), m, 0);
        }
    }
    // Switched before the old hierarchy is destroyed, so Root() does not return a dying object in
    // between.
    prefab._root = root;
    if (old) Object::DestroyImmediate(old);
}

Object* Resources::LoadChecked(std::string_view pathView) {
    auto& a = A();
    if (std::string why = NameProblem(pathView); !why.empty()) throw AssetError(Quoted(pathView), "", why);
    std::string path(pathView);
    auto it = a.cache.find(path);
    if (it != a.cache.end()) {
        if (Object* o = internal::ObjectTable::Resolve(it->second)) return o;
        a.cache.erase(it);  // destroyed since: load it again
        ++a.revision;
        // The cache held only an id, so the address of the dead object is unknown and its entry
        // has to be searched by path.
        std::erase_if(a.paths, [&](const auto& e) { return e.second.second == path; });
    }
    std::string file = FindFile(path);
    if (file.empty()) throw AssetError(path, "", "asset not found under the resource folders");
    // Only roots that prefix the file name are checked. Including the slash keeps the root
    // "assets/Res" from matching "assets/Res2/x.json".
    for (const std::string& root : a.roots)
        if (file.compare(0, root.size() + 1, root + "/") == 0 && !LiesUnder(root, file))
            throw AssetError(file, "", "a link leads out of the resource folder " + root);
    std::string ext = file.substr(file.find_last_of('.'));
    std::vector<uint8_t> bytes;
    std::string readError;
    if (!ReadFile(file, bytes, &readError)) throw AssetError(file, "", readError);
    a.files[path] = file;
    if (ext == ".json") return LoadJsonAsset(path, file, std::string(bytes.begin(), bytes.end()));
    auto lit = a.loaders.find(ext);
    if (lit == a.loaders.end()) throw AssetError(file, "", "no loader for '" + ext + "' files");
    Object* o = lit->second(path, file, bytes);
    if (!o) throw AssetError(file, "", "the loader returned nothing");
    if (o->Name().empty()) o->SetName(BaseName(path));
    // Unlike a JSON asset, one from a loader enters the cache only when it is finished, so it
    // cannot be found by its path while the loader runs.
    Add(path, o);
    return o;
}

Object* Resources::Load(std::string_view path) {
    auto& a = A();
    // A hit returns before the name check and without touching the disk, so assets added at run
    // time need no file.
    auto it = a.cache.find(std::string(path));
    if (it != a.cache.end())
        if (Object* o = internal::ObjectTable::Resolve(it->second)) return o;
    if (std::string why = NameProblem(path); !why.empty()) {
        SS_LOG_ERROR("asset {} refused: {}", Quoted(path), why);
        return nullptr;
    }
    // Separates a missing file, which is a quiet null, from a broken one, which LoadChecked
    // reports by throwing.
    if (FindFile(path).empty()) return nullptr;
    try {
        return LoadChecked(path);
    } catch (const AssetError& e) {
        SS_LOG_ERROR("asset {} failed to load: {}", Quoted(path), e.what());
        return nullptr;
    }
}

// Looks at the folder itself in each root, not at its subfolders, and returns names that can be
// passed to Load.
std::vector<std::string> Resources::List(std::string_view folderView) {
    if (std::string why = NameProblem(folderView); !why.empty()) {
        SS_LOG_ERROR("asset folder {} refused: {}", Quoted(folderView), why);
        return {};
    }
    std::string folder(folderView);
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
    // The same name can come from several roots or extensions: x.json and x.png both give "x".
    // unique removes only neighbours, so the sort has to come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void Resources::UnloadAll() {
    auto& a = A();
    ++a.generation;
    // The ids are set aside and the tables emptied before anything is destroyed, so code run by a
    // destructor does not meet a half-emptied cache. Each id is resolved just before its turn, as
    // destroying one asset may already have taken another with it. Roots, loaders and extensions
    // stay.
    std::vector<ObjectId> ids;
    for (auto& [p, id] : a.cache) ids.push_back(id);
    a.cache.clear();
    a.paths.clear();
    a.files.clear();
    ++a.revision;
    for (ObjectId id : ids)
        if (Object* o = internal::ObjectTable::Resolve(id)) Object::DestroyImmediate(o);
}

}  // namespace engine
