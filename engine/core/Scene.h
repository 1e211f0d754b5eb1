// Scenes: the loaded sets of root objects, loading by name (at once or over several frames),
// objects that survive scene loads, and the application's quit notification.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Scene {
  public:
    const std::string& Name() const { return _name; }
    const std::vector<SceneObject*>& RootObjects() const { return _roots; }
    bool IsLoaded() const { return _loaded; }
    int Handle() const { return _handle; }
    // The raw JSON of the scene file (settings blocks that engine modules read on load).
    const Json& Settings() const { return _settings; }

  private:
    friend class SceneLoader;
    friend class SceneObject;
    friend class Transform;
    friend class Prefabs;
    void AddRoot(SceneObject* go);
    void RemoveRoot(SceneObject* go);
    std::string _name;
    std::vector<SceneObject*> _roots;
    bool _loaded = false;
    int _handle = 0;
    Json _settings;
};

// Progress of an asynchronous scene load: Progress goes from 0 to 0.9 while loading, waits there
// until AllowSceneActivation is set, then the scene replaces the current one and IsDone is true.
class SceneLoadOperation {
  public:
    float Progress() const { return _progress; }
    bool IsDone() const { return _done; }
    bool AllowSceneActivation() const { return _allowActivation; }
    void SetAllowSceneActivation(bool allow) { _allowActivation = allow; }
    Event<SceneLoadOperation*> Completed;
    const std::string& Error() const { return _error; }

  private:
    friend class SceneLoader;
    float _progress = 0;
    bool _done = false;
    bool _allowActivation = true;
    std::string _error;
    std::string _sceneName;
    int _stage = 0;
    std::string _text;
    Json _json;
};

class SceneLoader {
  public:
    // Folder (relative to the assets root) holding "<Name>.json" scene files.
    static void SetScenesRoot(std::string dir);
    static const std::string& ScenesRoot();

    // Replaces the active scene with the named one. Called inside a frame, the load happens at
    // the end of that frame; outside, at once. Returns false (logged) if the scene file is
    // missing or broken; the current scene then stays.
    static bool LoadScene(const std::string& name);
    // Loads over several frames; the scene is activated once AllowSceneActivation is true.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    // A new empty scene that becomes the active one (tests, tools).
    static Scene* CreateScene(const std::string& name);

    static Scene* ActiveScene();
    static Scene* PersistentScene();
    static std::vector<Scene*> LoadedScenes();  // active scene first, then the persistent one
    static void KeepAcrossLoads(Object* obj);

    static Event<Scene*> SceneLoaded;     // after a scene's objects were created and enabled
    static Event<Scene*> SceneUnloading;  // before a scene's objects are destroyed

    // Destroys every scene (engine shutdown or test teardown).
    static void UnloadAll();
    // Engine's end-of-frame step: runs a deferred LoadScene and advances async loads.
    static void EndOfFrame();

    // Builds objects from a scene or prefab description (used by the asset system).
    static bool BuildSceneFromJson(Scene* scene, const Json& j, const std::string& file, std::string* error);

  private:
    static bool DoLoad(const std::string& name, const Json& json);
};

// The application's quit notification; raised once before shutdown.
class ApplicationEvents {
  public:
    static Event<> Quitting;
    static Event<bool> PauseChanged;  // true when sent to the background
    static void NotifyQuit();
    static void NotifyPause(bool paused);
    static bool IsQuitting();
    static void Reset();  // a new run (engine initialisation)
};

}  // namespace engine
