// Runs the real executable: its options, exit codes and repeatable headless runs.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/Exec.h"
#include "tests/support/TempRoot.h"

// Starts the built game as a separate process and judges it from outside: by exit status, printed
// text and the files it leaves. Most tests go through one helper that runs a command line to its
// end and returns status and output. The signal test spawns the process itself, because it needs
// the process id while the game is still running. Tests that pass a data folder take a fresh one
// under a common temporary root, so saves of one test cannot change another.
extern char** environ;

namespace {

using RunResult = sstest::ExecResult;

// The arguments are pasted into a shell command as they stand, so quoting in them counts: --seed
// '' passes an empty value.
RunResult RunApp(const std::string& args) {
    return sstest::Exec(std::string(SS_BUILD_DIR) + "/app/suction-strike " + args);
}

// Clears the folder but does not create it, so the game has to make it; the check of folder
// permissions depends on that. Names must differ between folders in use at the same time.
std::string TempDataDir(const char* name) {
    auto d = sstest::TempRoot() / (std::string("ss-app-") + name);
    std::filesystem::remove_all(d);
    return d.string();
}

// The label is 12 characters long and the hash is the 16 after it. Without the label the result is
// empty, and two empty results compare equal, so callers first check that there is a hash.
std::string HashOf(const std::string& out) {
    auto at = out.find("state-hash: ");
    return at == std::string::npos ? std::string() : out.substr(at + 12, 16);
}

TEST(CommandLine, HelpUnknownOptionsAndBadValues) {
    RunResult help = RunApp("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_NE(help.out.find("--data-dir"), std::string::npos);
    // Each value is named for what it is; none of the numbers reads as TEXT.
    EXPECT_EQ(help.out.find("TEXT"), std::string::npos) << help.out;
    for (const char* shown :
         {"--frames N", "--seed S", "--level N", "--data-dir DIR", "--clock-offset SECONDS"})
        EXPECT_NE(help.out.find(shown), std::string::npos) << shown << "\n" << help.out;

    struct Case {
        const char* args;
        const char* says;
    };
    // Several rows sit just past a limit: 18446744073709551616 is 2^64, one more than the largest
    // seed, and 3155695201 is one second more than the largest clock offset.
    const Case bad[] = {
        {"--no-such-option", "no-such-option"},
        {"--frames lots", "frames"},
        {"--frames -3", "frames"},
        {"--seed", "seed"},
        {"--log-level loud", "log-level"},
        {"--screenshot shot.png", "--frames"},
        {"--seed -1", "seed"},
        {"--seed ''", "--seed must be a whole decimal number from 0 to 2^64-1"},
        {"--seed 18446744073709551616", "--seed must be a whole decimal number"},
        {"--seed 0x10", "--seed must be a whole decimal number"},
        {"--frames 0x10", "--frames must be a whole decimal number from 0 to one billion"},
        {"--frames 99999999999999999999", "from 0 to one billion"},
        {"--frames 1.5", "--frames must be"},
        {"--frames +5", "--frames must be"},
        {"--headless --scene NoSuchScene", "no scene file"},
        {"--headless --scene ../../../etc/passwd", "may not lead out"},
        {"--headless --assets /no/such/folder", "is missing"},
        {"--headless --assets /etc/hostname", "not a folder"},
        {"--headless --assets /proc", "neither Resources/ nor Scenes/"},
        {"--headless --clock-offset 60", "add --dev"},
        {"--headless --dev --clock-offset 3155695201", "from -3155695200 to 3155695200"},
        {"--headless --dev --clock-offset=-3155695201", "100 years"},
        {"--headless --dev --clock-offset 1.5", "--clock-offset must be a whole number"},
        {"--headless --dev --clock-offset ''", "--clock-offset must be a whole number"},
        {"--headless --level -1", "--level must be a whole decimal number from 0 to 1000000, not '-1'"},
        {"--headless --level 1e3", "--level must be"},
        {"--headless --level 1000001", "--level must be"},
    };
    for (const Case& c : bad) {
        RunResult r = RunApp(c.args);
        // Status 2 marks a refused command line, apart from the 0 of a completed run.
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
        // The size limit keeps the whole help text from being printed along with the error.
        EXPECT_LT(r.out.size(), 400u) << "a short message: " << c.args << "\n" << r.out;
    }
}

// A bot run without --data-dir must not play into the player's real saves: it says where it plays
// from (a fresh folder of its own) and removes that folder at the end.
TEST(CommandLine, ABotRunWithoutADataFolderPlaysFromAFreshTemporaryOne) {
    RunResult r = RunApp("--headless --bot --frames 30 --log-level warn");
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string says = "the bot plays from a fresh install in ";
    const auto at = r.out.find(says);
    ASSERT_NE(at, std::string::npos) << r.out;
    // The folder name runs from the end of the phrase to the next space.
    const std::string folder =
        r.out.substr(at + says.size(), r.out.find(' ', at + says.size()) - at - says.size());
    // Checked before the folder's absence, since a wrongly cut name would not exist either and
    // would pass that check.
    EXPECT_NE(folder.find("suction-strike-bot-"), std::string::npos) << folder;
    EXPECT_FALSE(std::filesystem::exists(folder)) << "removed at the end: " << folder;
}

TEST(CommandLine, HeadlessRunsWithTheSameSeedGiveTheSameStateHash) {
    // Separate folders, so that no run starts from the saves of the one before.
    std::string d1 = TempDataDir("hash1"), d2 = TempDataDir("hash2"), d3 = TempDataDir("hash3");
    RunResult a = RunApp("--headless --frames 120 --seed 5 --state-hash --log-level warn --data-dir " + d1);
    RunResult b = RunApp("--headless --frames 120 --seed 5 --state-hash --log-level warn --data-dir " + d2);
    RunResult c = RunApp("--headless --frames 121 --seed 5 --state-hash --log-level warn --data-dir " + d3);
    ASSERT_EQ(a.status, 0) << a.out;
    ASSERT_EQ(b.status, 0) << b.out;
    // Guards the comparison below, which two missing hashes would also satisfy.
    ASSERT_FALSE(HashOf(a.out).empty()) << a.out;
    EXPECT_EQ(HashOf(a.out), HashOf(b.out));
    EXPECT_NE(HashOf(a.out), HashOf(c.out)) << "one more frame changes the state";
    for (auto& d : {d1, d2, d3}) std::filesystem::remove_all(d);
}

// A designer moves the game's clock by up to a hundred years either way in a development run.
TEST(CommandLine, ADevelopmentRunMovesTheClock) {
    std::string d = TempDataDir("clock");
    for (const char* offset : {"-3155695200", "86400", "0"}) {
        RunResult r = RunApp(std::string("--headless --dev --frames 2 --log-level info --clock-offset ") +
                             offset + " --data-dir " + d);
        EXPECT_EQ(r.status, 0) << offset << "\n" << r.out;
        // Compares two truths: the notice must appear for a nonzero offset and must be absent for
        // 0.
        EXPECT_EQ(r.out.find("clock is moved") != std::string::npos, std::string(offset) != "0") << r.out;
    }
    std::filesystem::remove_all(d);
}

TEST(CommandLine, NumbersAreDecimal) {
    std::string d = TempDataDir("decimal");
    // Read as octal, 010 would be 8 frames, so the count of 10 in the output proves decimal
    // reading. 007 is the same in both bases and only shows that leading zeros are accepted.
    RunResult r = RunApp("--headless --frames 010 --seed 007 --log-level info --data-dir " + d);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ran 10 frames"), std::string::npos) << r.out;
    std::filesystem::remove_all(d);
}

// The data folders the game creates are private to the player; an unopenable store is said to be
// one and --list-saves fails instead of claiming there is nothing saved.
TEST(CommandLine, DataFoldersArePrivateAndAnUnopenableStoreIsAnError) {
    std::string d = TempDataDir("private");
    // None of the three nested folders exists yet, so the game creates them all and each one's
    // mode can be checked.
    RunResult r = RunApp("--headless --frames 1 --data-dir " + d + "/a/b");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const std::string& f : {d, d + "/a", d + "/a/b"}) {
        struct stat st {};
        ASSERT_EQ(stat(f.c_str(), &st), 0) << f;
        // The mask drops the file type bits; 0700 leaves access to the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << f;
    }
    std::filesystem::remove_all(d);
    // A folder stands where the database file belongs. Unlike removed permissions, this stops the
    // open even for root.
    std::filesystem::create_directories(d + "/prefs.sqlite/blocked");
    RunResult list = RunApp("--list-saves --data-dir " + d);
    EXPECT_NE(list.status, 0) << list.out;
    EXPECT_NE(list.out.find("could not be opened"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("no saved keys"), std::string::npos) << list.out;
    std::filesystem::remove_all(d);
}

// An explicit --assets folder is the one used, and the sounds generated by the build are still found.
TEST(CommandLine, AnExplicitAssetsFolderIsUsedAndGeneratedSoundsAreStillFound) {
    namespace fs = std::filesystem;
    fs::path a = TempDataDir("assets");
    // Resources stays empty, so the clip named by the scene has to be found outside this folder.
    fs::create_directories(a / "Resources");
    fs::create_directories(a / "Scenes");
    std::ofstream(a / "Scenes/Only.json")
        << R"({"objects": [{"name": "OnlyHere", "components": [{"$type": "AudioSource", "_clip": "Sounds/Click"}]}]})";
    std::string d = TempDataDir("assets-data");
    RunResult r = RunApp("--headless --frames 2 --log-level info --scene Only --assets " + a.string() +
                         " --data-dir " + d);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("scene 'Only' loaded (1 root objects)"), std::string::npos) << r.out;
    // Searches the whole output, so an unresolved sound reported as an error fails the test even
    // though the run ends with status 0.
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
    fs::remove_all(a);
    fs::remove_all(d);
}

// Ctrl-C and SIGTERM end a headless run that has no frame limit, cleanly and at once.
TEST(CommandLine, SignalsEndAHeadlessRunCleanly) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        std::string d = TempDataDir("signal");
        std::string exe = std::string(SS_BUILD_DIR) + "/app/suction-strike";
        std::string dataArg = d;
        // No shell stands between, so the process id is the game's own and the signal reaches it
        // directly. The list must end with a null pointer.
        const char* argv[] = {exe.c_str(),  "--headless",    "--log-level", "warn",
                              "--data-dir", dataArg.c_str(), nullptr};
        pid_t pid = 0;
        // posix_spawn returns an error number instead of setting errno; 0 means the process was
        // started.
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ),
                  0);
        // Running once its store exists.
        for (int i = 0; i < 600 && !std::filesystem::exists(d + "/prefs.sqlite"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A little more time after the store appears, to let start-up get further before the
        // signal.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(pid, sig);
        int status = 0;
        pid_t done = 0;
        // With WNOHANG, waitpid gives 0 while the game still runs, so this polls for up to 600
        // times 50 ms, about 30 seconds, instead of blocking forever on a hang.
        for (int i = 0; i < 600 && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done == 0) {
            // SIGKILL cannot be ignored, so the wait after it returns and no process is left
            // behind when the test fails.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the run ignored the signal";
        }
        // False when the signal's default action killed the process, which would skip its own
        // shutdown.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of shutting down";
        // The shell convention for signals: 130 for SIGINT (2) and 143 for SIGTERM (15).
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        std::filesystem::remove_all(d);
    }
}

}  // namespace
