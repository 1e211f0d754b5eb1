// TestFolder: a scratch folder of the running test under the process's temporary root, fresh when
// made and removed when dropped (the game tests' data folders, the persistence tests' stores).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/TempRoot.h"

namespace testsupport {

namespace fs = std::filesystem;

// <temp>/ss-tests-<pid>/ss_<prefix>_<suite>_<test>: fresh when made, removed when dropped.
class TestFolder {
  public:
    explicit TestFolder(const std::string& prefix) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "ss_" + prefix;
        if (info) name += std::string("_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised tests
        _path = sstest::TempRoot() / name;
        fs::remove_all(_path);
        fs::create_directories(_path);
    }
    ~TestFolder() {
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    const fs::path& Path() const { return _path; }

  private:
    fs::path _path;
};

}  // namespace testsupport
