// AssetReloader: in a development run, edits of JSON assets are picked up while the game runs.
// Phones have no file watcher, so the modification times of the cached assets' files are polled:
// a slice of the list at the end of every frame, so that each file is looked at about twice a
// second at 60 frames per second. A changed file is read again in place (Resources::Reload): the
// objects stay the same, so every reference to them stays valid; a broken edit is reported and
// the asset keeps its previous values.
//
// Index
//   Instance / Install through BootOptions::liveReload    the subsystem (end of the frame)
//   Change              what one reload did (the asset, its file, the problem if it failed)
//   AddListener         told of every reload (the game's toast)
//   CheckAll            looks at every watched file now (tests, tools)
//   WatchedCount        files on the list
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class AssetReloader : public Subsystem {
  public:
    struct Change {
        std::string path;     // the asset ("Configs/WeaponConfig")
        std::string file;     // the file it was read from
        Object* asset;        // the reloaded asset (still the same object)
        bool ok;              // false: the edit was refused and the asset kept its values
        std::string problem;  // why it was refused (names the file and the field)
    };
    using Listener = std::function<void(const Change&)>;

    // Each frame's share of the list: every file is looked at within this many frames.
    static constexpr int kFramesPerSweep = 30;

    static AssetReloader& Instance();
    const char* Name() const override { return "AssetReloader"; }
    void OnFrameEnd() override;
    void OnShutdown() override;

    int AddListener(Listener l);
    void RemoveListener(int id);
    // Looks at every watched file now and reloads the changed ones; returns how many changed.
    int CheckAll();
    size_t WatchedCount() const { return _watched.size(); }

  private:
    struct Watched {
        std::string path;
        std::string file;
        int64_t mtime = 0;  // nanoseconds
        int64_t size = 0;
    };
    void Refresh();
    bool Check(Watched& w);
    std::vector<Watched> _watched;
    uint64_t _revision = 0;
    size_t _next = 0;
    std::vector<std::pair<int, Listener>> _listeners;
    int _nextListener = 1;
};

}  // namespace engine
