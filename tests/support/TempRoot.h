// The folder every test puts its temporary files under: one per test process. Several suites,
// and several checkouts of the project, run their tests at the same time on one machine; a fixed
// folder name lets one process delete or rewrite the files (the preference store) another is
// using, which fails at random.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace sstest {

inline std::filesystem::path TempRoot() {
    static const std::filesystem::path root = [] {
        std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("ss-tests-" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::create_directories(p, ec);
        // Only this process ever uses it: whatever a test left behind goes at exit.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("ss-tests-" + std::to_string(::getpid())), ignored);
        });
        return p;
    }();
    return root;
}

}  // namespace sstest
