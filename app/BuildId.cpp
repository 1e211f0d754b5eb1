/*
 * Builds the identity of a run from the baked-in commit and a digest of the asset files.
 * AssetsHash gathers relative paths, sorts them, then feeds each file's path, bytes and length to
 * one hasher; CurrentBuildId pairs the result with the commit.
 */
#include "BuildId.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "BuildCommit.h"
#include "engine/core/StateHash.h"

namespace app {

const char* BuildCommit() {
    return SS_BUILD_COMMIT;
}

std::string AssetsHash(const std::string& assetsDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (const char* sub : {"Resources", "Scenes"}) {
        const fs::path root = fs::path(assetsDir) / sub;
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec))
                files.push_back(fs::relative(it->path(), assetsDir, ec).generic_string());
    }
    // Directory iteration has no fixed order, and the hash depends on order.
    std::sort(files.begin(), files.end());
    engine::StateHasher h;
    std::vector<char> buf(1 << 16);
    for (const std::string& f : files) {
        h.AddString(f);
        std::ifstream in(fs::path(assetsDir) / f, std::ios::binary);
        uint64_t size = 0;
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            // The last, short read puts the stream in a failed state, yet gcount still counts its
            // bytes, so they are hashed before the loop ends.
            const auto n = static_cast<size_t>(in.gcount());
            h.Add(buf.data(), n);
            size += n;
        }
        h.AddValue(size);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h.Value()));
    return text;
}

BuildId CurrentBuildId(const std::string& assetsDir) {
    return {BuildCommit(), AssetsHash(assetsDir)};
}

}  // namespace app
