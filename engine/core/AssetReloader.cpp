/*
 * Polls the files behind the cached JSON assets and reloads those whose modification time or size
 * has changed. OnFrameEnd walks a slice of the watched list and continues from _next on the
 * following call, while CheckAll goes over the whole list; both rely on Check, which reloads one
 * asset and then tells the listeners. The list mirrors the resource cache, so Refresh rebuilds it
 * when the cache's revision differs from the one noted.
 */
#include "engine/core/AssetReloader.h"

#include <sys/stat.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {
bool Stamp(const std::string& file, int64_t& mtime, int64_t& size) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    // Whole seconds would miss a second save within the same second that leaves the size equal.
    mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    size = static_cast<int64_t>(st.st_size);
    return true;
}
bool IsJson(const std::string& file) {
    return file.size() > 5 && file.compare(file.size() - 5, 5, ".json") == 0;
}
}  // namespace

AssetReloader& AssetReloader::Instance() {
    static AssetReloader r;
    return r;
}

void AssetReloader::Refresh() {
    _revision = Resources::CacheRevision();
    std::vector<Watched> next;
    // A plain reference, not a structured binding: the browser build's compiler (clang 14) cannot
    // capture a binding in the lambda below.
    for (const auto& cached : Resources::Cached()) {
        const std::string& path = cached.first;
        // A file already watched keeps its stamp, so an edit made while the list changed is seen.
        auto old =
            std::find_if(_watched.begin(), _watched.end(), [&](const Watched& w) { return w.path == path; });
        if (old != _watched.end()) {
            next.push_back(std::move(*old));
            continue;
        }
        Watched w;
        w.path = path;
        w.file = Resources::FileOf(path);
        // The stamp taken here is the baseline: only edits after this moment count as changes.
        // Files that are not JSON or cannot be examined are left out.
        if (!IsJson(w.file) || !Stamp(w.file, w.mtime, w.size)) continue;
        next.push_back(std::move(w));
    }
    _watched = std::move(next);
    if (_next >= _watched.size()) _next = 0;
}

bool AssetReloader::Check(Watched& w) {
    int64_t mtime = 0, size = 0;
    // A file that cannot be examined just now counts as unchanged, and is looked at again on the
    // next sweep.
    if (!Stamp(w.file, mtime, size) || (mtime == w.mtime && size == w.size)) return false;
    // Stored before the reload, so a broken edit is reported once and not on every sweep until it
    // is mended.
    w.mtime = mtime;
    w.size = size;
    Change c{w.path, w.file, Resources::Load(w.path), true, {}};
    try {
        Resources::Reload(w.path);
        SS_LOG_INFO("live reload: {} read again from {}", w.path, w.file);
    } catch (const AssetError& e) {
        c.ok = false;
        c.problem = e.what();
        SS_LOG_ERROR("live reload: {}; the previous {} is kept", c.problem, w.path);
    } catch (const std::exception& e) {
        c.ok = false;
        c.problem = w.file + ": " + e.what();
        SS_LOG_ERROR("live reload: {}; the previous {} is kept", c.problem, w.path);
    }
    for (size_t i = 0; i < _listeners.size(); ++i) _listeners[i].second(c);
    return true;
}

void AssetReloader::OnFrameEnd() {
    if (_revision != Resources::CacheRevision()) Refresh();
    if (_watched.empty()) return;
    // Rounded up, so a sweep fits in kFramesPerSweep frames: 30 files give 1 per frame, 31 give
    // (31 + 29) / 30 = 2.
    const size_t slice = std::max<size_t>(1, (_watched.size() + kFramesPerSweep - 1) / kFramesPerSweep);
    for (size_t i = 0; i < slice && i < _watched.size(); ++i) {
        if (_next >= _watched.size()) _next = 0;
        Watched& w = _watched[_next++];
        // A reload may load assets it did not have: the list is rebuilt at the next frame.
        if (Check(w) && _revision != Resources::CacheRevision()) break;
    }
}

int AssetReloader::CheckAll() {
    if (_revision != Resources::CacheRevision()) Refresh();
    int changed = 0;
    for (size_t i = 0; i < _watched.size(); ++i) {
        changed += Check(_watched[i]);
        if (_revision != Resources::CacheRevision()) Refresh();
    }
    return changed;
}

int AssetReloader::AddListener(Listener l) {
    // Ids count up from 1 and are not reused when a listener is removed.
    _listeners.emplace_back(_nextListener, std::move(l));
    return _nextListener++;
}

void AssetReloader::RemoveListener(int id) {
    std::erase_if(_listeners, [id](const auto& e) { return e.first == id; });
}

void AssetReloader::OnShutdown() {
    _watched.clear();
    _revision = 0;
    _next = 0;
}

}  // namespace engine
