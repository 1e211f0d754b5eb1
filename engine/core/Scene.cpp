/*
 * Keeps one active scene and one that survives loads, and replaces the active one on request. A
 * load first builds its objects unplaced, then empties and swaps the old scene, places the objects
 * and raises the loaded event. LoadScene does this at once, or stores the request while a frame or
 * another load is in progress; EndOfFrame carries out the stored request and moves asynchronous
 * loads on by one stage. The functions work on one shared state record, whose busy counter tells
 * whether a load or unload is under way. Quit and pause notices walk the same scenes.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

Event<Scene*> SceneLoader::SceneLoaded;
Event<Scene*> SceneLoader::SceneUnloading;
Event<> ApplicationEvents::Quitting;
Event<bool> ApplicationEvents::PauseChanged;

namespace {
struct SceneState {
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::string scenesRoot = "Scenes";
    bool hasPending = false;
    int busy = 0;  // inside a load or a scene's destruction: loads asked for by hooks wait
    std::string pendingName;
    Json pendingJson;
    std::vector<std::shared_ptr<SceneLoadOperation>> async;
    int nextHandle = 1;
    bool quitting = false;
};
SceneState& S() {
    static SceneState s;
    return s;
}

// Reads the text of a scene file; scene names stay inside the scenes folder.
bool ReadSceneText(const std::string& name, std::string& text, std::string& error) {
    // Checked first, since the path below is built from the name; the link check then covers what
    // the name alone cannot show.
    if (std::string why = Resources::NameProblem(name); !why.empty()) {
        error = "scene " + Quoted(name) + " refused: " + why;
        return false;
    }
    std::string file = S().scenesRoot + "/" + name + ".json";
    std::string readError;
    if (!Resources::LiesUnder(S().scenesRoot, file)) {
        error = "scene " + Quoted(name) + ": a link leads out of " + S().scenesRoot;
        return false;
    }
    if (!Resources::ReadTextFile(file, text, &readError)) {
        error = "scene " + Quoted(name) + " not found (" + file + ": " + readError + ")";
        return false;
    }
    return true;
}

bool ReadSceneJson(const std::string& name, Json& out, std::string& error) {
    std::string file = S().scenesRoot + "/" + name + ".json";
    std::string text;
    if (!ReadSceneText(name, text, error)) return false;
    try {
        out = Resources::ParseJson(text);
    } catch (const std::exception& e) {
        error = file + ": invalid JSON: " + e.what();
        return false;
    }
    return true;
}
}  // namespace

void Scene::AddRoot(SceneObject* go) {
    // Does not take the object out of a former scene: callers run RemoveRoot there first, or it
    // would be a root of two scenes.
    go->_scene = this;
    _roots.push_back(go);
}
void Scene::RemoveRoot(SceneObject* go) {
    _roots.erase(std::remove(_roots.begin(), _roots.end(), go), _roots.end());
    if (go->_scene == this) go->_scene = nullptr;
}

void SceneLoader::SetScenesRoot(std::string dir) {
    S().scenesRoot = std::move(dir);
}
const std::string& SceneLoader::ScenesRoot() {
    return S().scenesRoot;
}

namespace {
// Destroys the root objects of the scenes. Destroy hooks may spawn new objects (loot, effects)
// into the scene being emptied: those go too, round after round. Returns whether it emptied them.
bool DestroyRoots(const std::vector<Scene*>& scenes) {
    // If an enemy drops a coin when destroyed, round 0 takes the enemy, round 1 the coin, and
    // round 2 finds nothing and returns true. The limit ends hooks that spawn without end.
    for (int round = 0; round < 16; ++round) {
        bool any = false;
        for (Scene* sc : scenes) {
            // Copied, because destroying an object changes the root list.
            std::vector<Ref<SceneObject>> roots(sc->RootObjects().begin(), sc->RootObjects().end());
            any = any || !roots.empty();
            for (auto& r : roots) Object::DestroyImmediate(r.Get());
        }
        if (!any) return true;
    }
    // The last round may have emptied them, which the loop had no chance to notice.
    for (Scene* sc : scenes)
        if (!sc->RootObjects().empty()) return false;
    return true;
}
}  // namespace

Scene* SceneLoader::CreateScene(const std::string& name) {
    auto& s = S();
    std::vector<SceneObject*> rest;
    // While this is raised, a LoadScene from an unload hook is stored instead of emptying this
    // scene a second time in mid-loop.
    ++s.busy;
    if (s.active) {
        // The old scene stays the active one while it empties, so that spawns land in it.
        SceneUnloading.Invoke(s.active.get());
        if (!DestroyRoots({s.active.get()})) {
            rest = s.active->_roots;
            SS_LOG_ERROR("scene '{}': destroy hooks keep creating objects; {} moved to '{}'", s.active->_name,
                         rest.size(), name);
            // Unlinked from the old scene before it is freed below; otherwise these objects would
            // keep a pointer to it.
            for (SceneObject* g : rest) s.active->RemoveRoot(g);
        }
    }
    --s.busy;
    s.active = std::make_unique<Scene>();
    s.active->_name = name;
    s.active->_loaded = true;
    s.active->_handle = s.nextHandle++;
    for (SceneObject* g : rest) s.active->AddRoot(g);
    return s.active.get();
}

Scene* SceneLoader::ActiveScene() {
    if (!S().active) CreateScene("Untitled");
    return S().active.get();
}

Scene* SceneLoader::PersistentScene() {
    auto& s = S();
    // Made on first use. CreateScene leaves it alone, which is what carries its objects over a
    // load.
    if (!s.persistent) {
        s.persistent = std::make_unique<Scene>();
        s.persistent->_name = "KeepAcrossLoads";
        s.persistent->_loaded = true;
        s.persistent->_handle = s.nextHandle++;
    }
    return s.persistent.get();
}

std::vector<Scene*> SceneLoader::LoadedScenes() {
    std::vector<Scene*> out;
    if (S().active) out.push_back(S().active.get());
    if (S().persistent) out.push_back(S().persistent.get());
    return out;
}

void SceneLoader::KeepAcrossLoads(Object* obj) {
    SceneObject* go = dynamic_cast<SceneObject*>(obj);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->GetSceneObject();
    if (!go || go->IsTemplate()) return;
    if (go->Parent()) {
        SS_LOG_WARN("KeepAcrossLoads only works for root objects; '{}' has a parent", go->Name());
        return;
    }
    Scene* target = PersistentScene();
    if (go->_scene == target) return;
    // Must precede AddRoot, which changes go->_scene: the removal would then hit the target
    // instead of the old scene.
    if (go->_scene) go->_scene->RemoveRoot(go);
    target->AddRoot(go);
}

namespace {
// Builds the objects of a scene description without placing them anywhere (no hooks run yet).
bool BuildObjects(const Json& j, const std::string& file, std::vector<SceneObject*>& built,
                  std::string* error) {
    try {
        if (!j.is_object()) throw AssetError(file, "", "a scene file must hold a JSON object");
        LoadContext ctx;
        ctx.file = file;
        auto it = j.find("objects");
        // A file without `objects` is accepted and gives a scene with no objects of its own.
        if (it != j.end()) {
            if (!it->is_array()) throw AssetError(file, "/objects", "expected an array of objects");
            for (size_t i = 0; i < it->size(); ++i) {
                LoadContext::Scope sc(ctx, "objects");
                LoadContext::Scope si(ctx, std::to_string(i));
                built.push_back(Prefabs::Build((*it)[i], ctx, nullptr));
            }
        }
        Prefabs::ReadComponentFields(ctx);
    } catch (const std::exception& e) {
        // All or nothing: one bad object takes down those already built, so callers have no
        // half-built list to clean up.
        for (SceneObject* g : built) Object::DestroyImmediate(g);
        built.clear();
        if (error) *error = e.what();
        return false;
    }
    return true;
}
}  // namespace

bool SceneLoader::BuildSceneFromJson(Scene* scene, const Json& j, const std::string& file,
                                     std::string* error) {
    if (j.is_object()) scene->_settings = j;
    std::vector<SceneObject*> built;
    if (!BuildObjects(j, file, built, error)) return false;
    for (SceneObject* g : built) Prefabs::Place(g, nullptr, false);
    return true;
}

bool SceneLoader::DoLoad(const std::string& name, const Json& json) {
    // Held through each return path and nested with the count in CreateScene: starting from 0, it
    // is 1 while building, 2 while the old scene empties and 1 while the new objects are placed.
    // Requests from placement hooks and SceneLoaded listeners are therefore stored.
    struct Busy {
        Busy() { ++S().busy; }
        ~Busy() { --S().busy; }
    } busy;
    // Everything is built before the current scene goes: a broken file must not cost the player
    // the level being played.
    std::vector<SceneObject*> built;
    std::string error;
    if (!BuildObjects(json, S().scenesRoot + "/" + name + ".json", built, &error)) {
        SS_LOG_ERROR("scene '{}' failed to load, the current scene stays: {}", name, error);
        return false;
    }
    Scene* scene = CreateScene(name);
    scene->_settings = json;
    for (SceneObject* g : built) Prefabs::Place(g, nullptr, false);
    SS_LOG_INFO("scene '{}' loaded ({} root objects)", name, scene->RootObjects().size());
    SceneLoaded.Invoke(scene);
    return true;
}

bool SceneLoader::LoadScene(const std::string& name) {
    Json j;
    std::string error;
    // Read and parsed even when the load is put off, so a missing or malformed file is reported to
    // the caller at once. A stored request returns true, though building it can still fail later.
    if (!ReadSceneJson(name, j, error)) {
        SS_LOG_ERROR("LoadScene: {}", error);
        return false;
    }
    // Inside a frame, or asked for by a hook of a load in progress: done when that one ends.
    if (Engine::Instance().InFrame() || S().busy) {
        // One slot, not a queue: calls for A and then B within a frame load only B.
        S().hasPending = true;
        S().pendingName = name;
        S().pendingJson = std::move(j);
        return true;
    }
    bool ok = DoLoad(name, j);
    // Carries out requests made during the load. The limit keeps scenes that load each other from
    // looping here without end; a request left over waits for EndOfFrame.
    for (int i = 0; i < 8 && S().hasPending && !Engine::Instance().InFrame(); ++i) {
        // Cleared before the load, whose hooks may set it again; the name is copied for the same
        // reason.
        S().hasPending = false;
        std::string next = S().pendingName;
        Json nj = std::move(S().pendingJson);
        DoLoad(next, nj);
    }
    return ok;
}

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadSceneAsync(const std::string& name) {
    // Nothing is read yet, so a bad name shows only later, through the operation's error. The list
    // shares ownership, so the load goes on if the caller drops the result.
    auto op = std::make_shared<SceneLoadOperation>();
    op->_sceneName = name;
    S().async.push_back(op);
    return op;
}

void SceneLoader::EndOfFrame() {
    auto& s = S();
    if (s.hasPending) {
        // Cleared first, so a request made by this load's hooks survives until the next call.
        s.hasPending = false;
        std::string name = s.pendingName;
        Json j = std::move(s.pendingJson);
        DoLoad(name, j);
    }
    // One stage per frame: read the file, parse it, wait for activation, build the scene.
    std::vector<std::shared_ptr<SceneLoadOperation>> ops = s.async;
    // Works on a copy, since Completed listeners may queue more loads. Those start with the next
    // call.
    for (auto& op : ops) {
        // Stages run 0, 1, 2 and then 10 for finished; 9 is a failure that the code after the
        // switch closes. A load that may activate at once takes three calls.
        switch (op->_stage) {
            case 0: {
                if (!ReadSceneText(op->_sceneName, op->_text, op->_error)) {
                    op->_stage = 9;
                    break;
                }
                op->_progress = 0.3f;
                op->_stage = 1;
                break;
            }
            case 1:
                try {
                    op->_json = Resources::ParseJson(op->_text);
                    op->_text.clear();
                    op->_progress = 0.9f;
                    op->_stage = 2;
                } catch (const std::exception& e) {
                    op->_error = "scene '" + op->_sceneName + "': invalid JSON: " + e.what();
                    op->_stage = 9;
                }
                break;
            case 2:
                if (op->_allowActivation) {
                    // A failed build still ends as done at progress 1; the error text is what
                    // tells it apart.
                    if (!DoLoad(op->_sceneName, op->_json))
                        op->_error =
                            "scene '" + op->_sceneName + "' could not be built; the current one stays";
                    op->_json = Json();
                    op->_progress = 1.0f;
                    op->_done = true;
                    op->_stage = 10;
                    op->Completed.Invoke(op.get());
                }
                break;
            default:
                break;
        }
        // Read and parse failures end in the same frame, and progress keeps its last value, such
        // as 0.3 after a parse error.
        if (op->_stage == 9) {
            SS_LOG_ERROR("LoadSceneAsync: {}", op->_error);
            op->_done = true;
            op->_stage = 10;
            op->Completed.Invoke(op.get());
        }
    }
    s.async.erase(std::remove_if(s.async.begin(), s.async.end(), [](auto& op) { return op->_stage >= 10; }),
                  s.async.end());
}

void SceneLoader::UnloadAll() {
    auto& s = S();
    std::vector<Scene*> scenes = LoadedScenes();
    ++s.busy;
    for (Scene* sc : scenes) SceneUnloading.Invoke(sc);
    bool emptied = DestroyRoots(scenes);
    --s.busy;
    if (!emptied) {
        SS_LOG_ERROR("destroy hooks keep creating objects; the rest is dropped without hooks");
        for (Scene* sc : scenes) {
            // Copied because RemoveRoot edits the list. Unlinking keeps these objects from
            // pointing at the scenes freed below.
            std::vector<SceneObject*> rest = sc->_roots;
            for (SceneObject* g : rest) sc->RemoveRoot(g);
        }
    }
    s.active.reset();
    s.persistent.reset();
    s.async.clear();
    // Drops a load that a destroy hook asked for during the unload.
    s.hasPending = false;
}

namespace {
// Runs `call` on every enabled behaviour with the hook, in every loaded scene, parents first.
// Objects that hooks destroy on the way are skipped.
template <class F>
void HookInTree(SceneObject* go, uint32_t bit, const F& call) {
    // The children are listed after the object's own hooks have run, so the walk follows the tree
    // as those hooks left it.
    Behaviour::ForEachWithHook(go, bit, call);
    std::vector<Ref<SceneObject>> kids;
    for (Transform* t : go->GetTransform()->Children()) kids.emplace_back(t->GetSceneObject());
    for (auto& k : kids)
        if (SceneObject* g = k.Get()) HookInTree(g, bit, call);
}
template <class F>
void HookInLoadedScenes(uint32_t bit, const F& call) {
    for (Scene* sc : SceneLoader::LoadedScenes()) {
        std::vector<Ref<SceneObject>> roots(sc->RootObjects().begin(), sc->RootObjects().end());
        for (auto& r : roots)
            if (SceneObject* g = r.Get()) HookInTree(g, bit, call);
    }
}
}  // namespace

void ApplicationEvents::NotifyQuit() {
    if (S().quitting) return;
    // Set before the hooks run, so a nested call from one of them returns at once instead of
    // starting a second round.
    S().quitting = true;
    HookInLoadedScenes(kHookWhenQuitting, [](Behaviour* mb) { mb->WhenQuitting(); });
    Quitting.Invoke();
}

void ApplicationEvents::NotifyPause(bool paused) {
    // Not filtered: calling twice with the same value notifies twice.
    HookInLoadedScenes(kHookWhenAppPaused, [paused](Behaviour* mb) { mb->WhenAppPaused(paused); });
    PauseChanged.Invoke(paused);
}

namespace internal {
std::vector<SceneObject*> LoadedRoots() {
    // A snapshot of plain pointers, active scene first; use it before anything destroys the
    // objects.
    std::vector<SceneObject*> out;
    for (Scene* s : SceneLoader::LoadedScenes())
        out.insert(out.end(), s->RootObjects().begin(), s->RootObjects().end());
    return out;
}
}  // namespace internal

bool ApplicationEvents::IsQuitting() {
    return S().quitting;
}
void ApplicationEvents::Reset() {
    // Lets NotifyQuit run its hooks again.
    S().quitting = false;
}

}  // namespace engine
