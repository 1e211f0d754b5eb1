// Runs the real executable: its options, exit codes and repeatable headless runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct RunResult {
    int status = -1;
    std::string out;
};

RunResult RunApp(const std::string& args) {
    std::string cmd = std::string(SS_BUILD_DIR) + "/app/suction-strike " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string TempDataDir(const char* name) {
    auto d = std::filesystem::temp_directory_path() / (std::string("ss-app-") + name);
    std::filesystem::remove_all(d);
    return d.string();
}

std::string HashOf(const std::string& out) {
    auto at = out.find("state-hash: ");
    return at == std::string::npos ? std::string() : out.substr(at + 12, 16);
}

TEST(CommandLine, HelpUnknownOptionsAndBadValues) {
    RunResult help = RunApp("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_NE(help.out.find("--data-dir"), std::string::npos);

    struct Case {
        const char* args;
        const char* says;
    };
    const Case bad[] = {
        {"--no-such-option", "no-such-option"},
        {"--frames lots", "frames"},
        {"--frames -3", "frames"},
        {"--seed", "seed"},
        {"--log-level loud", "log-level"},
        {"--screenshot shot.png", "--frames"},
    };
    for (const Case& c : bad) {
        RunResult r = RunApp(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

TEST(CommandLine, HeadlessRunsWithTheSameSeedGiveTheSameStateHash) {
    std::string d1 = TempDataDir("hash1"), d2 = TempDataDir("hash2"), d3 = TempDataDir("hash3");
    RunResult a = RunApp("--headless --frames 120 --seed 5 --state-hash --log-level warn --data-dir " + d1);
    RunResult b = RunApp("--headless --frames 120 --seed 5 --state-hash --log-level warn --data-dir " + d2);
    RunResult c = RunApp("--headless --frames 121 --seed 5 --state-hash --log-level warn --data-dir " + d3);
    ASSERT_EQ(a.status, 0) << a.out;
    ASSERT_EQ(b.status, 0) << b.out;
    ASSERT_FALSE(HashOf(a.out).empty()) << a.out;
    EXPECT_EQ(HashOf(a.out), HashOf(b.out));
    EXPECT_NE(HashOf(a.out), HashOf(c.out)) << "one more frame changes the state";
    for (auto& d : {d1, d2, d3}) std::filesystem::remove_all(d);
}

}  // namespace
