// The build id of a run: the commit the executable was built from and a hash of the assets folder
// it plays (the version text is the same for every commit). A recording carries it, and a replay
// is refused by any other build.
#pragma once

#include <string>

namespace app {

struct BuildId {
    std::string commit;  // the commit's hash, or "unknown" when the source tree had no git
    std::string assets;  // 16 hex digits over the paths and bytes of Resources/ and Scenes/

    bool operator==(const BuildId&) const = default;
    std::string Text() const { return "commit " + commit + ", assets " + assets; }
};

// The commit baked in at configure time.
const char* BuildCommit();
// Hashes every file under `assetsDir`/Resources and `assetsDir`/Scenes, in the order of their
// paths, so the same files give the same hash wherever the folder lies.
std::string AssetsHash(const std::string& assetsDir);
BuildId CurrentBuildId(const std::string& assetsDir);

}  // namespace app
