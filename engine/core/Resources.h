// Assets: files under the resource roots (assets/Resources, then generated assets), found by
// their path without extension ("Configs/WeaponConfig"). JSON files are data assets ("$type"),
// prefabs ("$prefab") or material-like assets of engine modules; other extensions are read by
// loaders that engine modules register. Loaded assets are cached for the whole run; a failed
// load is not cached, so a later request tries again. Names stay inside the roots: "..", absolute
// paths and symlinks leading out are refused; one file may hold at most kMaxFileBytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace engine {

// A data asset: an Object that lives outside scenes, loaded from a JSON file.
class DataAsset : public Object {
  public:
    SS_CLASS(DataAsset, Object)
    SS_FIELDS()
    // Called once its fields were read from the file.
    virtual void OnLoaded() {}
};

// The asset of a prefab file: a template hierarchy that Instantiate copies.
class Prefab : public Object {
  public:
    SS_CLASS(Prefab, Object)
    SS_FIELDS()
    ~Prefab() override;
    SceneObject* Root() const { return _root; }

  private:
    friend class Resources;
    friend class Prefabs;
    SceneObject* _root = nullptr;
};

class Resources {
  public:
    // Loader for one file extension: bytes of the file -> a new asset object, or throws AssetError.
    using Loader = std::function<Object*(const std::string& assetPath, const std::string& file,
                                         const std::vector<uint8_t>& bytes)>;

    static constexpr int64_t kMaxFileBytes = int64_t{256} << 20;
    // Nesting limits: JSON values (arrays and objects inside each other) and object hierarchies.
    static constexpr int kMaxJsonDepth = 1024;
    static constexpr int kMaxObjectDepth = 500;
    // Objects one prefab or scene file may describe (a level holds about a hundred): building,
    // and later destroying, hundreds of thousands would stall the game.
    static constexpr int kMaxObjects = 20000;

    static void SetRoots(std::vector<std::string> roots);  // searched in order
    static const std::vector<std::string>& Roots();
    // Grows whenever the roots change or the cache is emptied: callers that remember a failed
    // load (fonts) try again after it changes.
    static uint64_t Generation();
    static void RegisterLoader(const std::string& extension, Loader loader);  // ".png"

    // The asset at `path` (without extension) or null. Missing files give null quietly; broken
    // ones log an error naming the file, the JSON pointer and the problem.
    static Object* Load(std::string_view path);
    template <class T>
    static T* Load(std::string_view path) {
        Object* o = Load(path);
        if (!o) return nullptr;
        if (auto* t = dynamic_cast<T*>(o)) return t;
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto* p = dynamic_cast<Prefab*>(o)) return p->Root() ? p->Root()->GetComponent<T>() : nullptr;
        }
        if constexpr (std::is_same_v<T, SceneObject>) {
            if (auto* p = dynamic_cast<Prefab*>(o)) return p->Root();
        }
        if constexpr (requires { T::StaticTypeName(); })
            ReportWrongType(path, o, T::StaticTypeName());
        else
            ReportWrongType(path, o, typeid(T).name());
        return nullptr;
    }
    // Like Load, but a missing or broken asset throws AssetError.
    static Object* LoadChecked(std::string_view path);
    // All assets of type T in a folder (sorted by file name).
    template <class T>
    static std::vector<T*> LoadAll(std::string_view folder) {
        std::vector<T*> out;
        for (const std::string& p : List(folder))
            if (T* t = Load<T>(p)) out.push_back(t);
        return out;
    }
    // Asset paths (without extension) of the files in a folder, sorted.
    static std::vector<std::string> List(std::string_view folder);

    // The path an asset was loaded from, or empty.
    static std::string PathOf(const Object* asset);
    // Finds a file of any known extension for `path`; returns the full file name or empty.
    static std::string FindFile(std::string_view path);
    // Reads a whole file through SDL's RWops (works inside app packages too). A folder, a file
    // over kMaxFileBytes or a read error gives false, with the reason in `error`.
    static bool ReadFile(const std::string& file, std::vector<uint8_t>& out, std::string* error = nullptr);
    static bool ReadTextFile(const std::string& file, std::string& out, std::string* error = nullptr);
    // JSON text -> value; throws std::exception naming the problem (syntax, nesting too deep).
    static Json ParseJson(std::string_view text);
    // Why `name` cannot be used under a root (empty when it can): "..", absolute, "\\" or NUL.
    static std::string NameProblem(std::string_view name);
    // Whether `file` lies under `root` once symlinks are followed (true when neither is on disk).
    static bool LiesUnder(const std::string& root, const std::string& file);
    // Prefab files being built right now, outermost first (to report cycles).
    static const std::vector<std::string>& PrefabsBeingBuilt();
    // Adds an asset created at run time to the cache under a path (tests, generated assets).
    static void Add(std::string path, Object* asset);
    // Grows whenever an asset enters or leaves the cache (the live reload's list of files).
    static uint64_t CacheRevision();
    // The file a cached asset was read from (empty for one added at run time).
    static std::string FileOf(std::string_view path);
    // The cached assets that are alive, by path (sorted).
    static std::vector<std::pair<std::string, Object*>> Cached();
    // Reads a cached JSON asset's file again into the object already cached, so every reference
    // to it stays valid: a data asset takes the file's values (a field the file no longer has
    // takes its default); a prefab gets a new template hierarchy, and references to objects of
    // the old one (by their place in it) are moved to their counterparts before it goes. The
    // asset's load-time checks run on a copy first: a file that fails them, a syntax error or a
    // changed "$type" throws AssetError and the asset keeps what it had. Assets not loaded yet
    // need nothing (their next load reads the file).
    static void Reload(std::string_view path);
    // Destroys every cached asset (shutdown, tests).
    static void UnloadAll();

  private:
    static void ReportWrongType(std::string_view path, const Object* o, const char* wanted);
    static Object* LoadJsonAsset(const std::string& path, const std::string& file, const std::string& text);
    static void ReloadPrefab(Prefab& prefab, const std::string& path, const std::string& file, const Json& j);
};

// Building and copying object hierarchies.
class Prefabs {
  public:
    // Builds one object (with children and components) from its JSON description. Objects are
    // left "constructing" (no hooks) until Activate. Throws AssetError.
    static SceneObject* Build(const Json& j, LoadContext& ctx, Transform* parent);
    // Second pass: reads the components' fields once every object of the file exists.
    static void ReadComponentFields(LoadContext& ctx);
    // Copies a hierarchy without placing or activating it.
    static SceneObject* Clone(const SceneObject* original);
    // Places a constructed hierarchy under `parent` or in the active scene and runs its hooks.
    static void Place(SceneObject* root, Transform* parent, bool worldPositionStays);
    static void MarkTemplate(SceneObject* root);

    // Pieces of Clone (internal).
    static SceneObject* NewObjectForClone();
    static void CopyObjectHeader(SceneObject* dst, const SceneObject* src);
    static void AttachChildRaw(Transform* parent, Transform* child);
    static void AttachRaw(SceneObject* go, Component* c, const Component* source);
    static void SetConstructing(SceneObject* go, bool on);
    static void SetTemplate(SceneObject* go);
};

}  // namespace engine
