// A child process saves numbered keys as fast as it can and reports each save that returned;
// it is killed with SIGKILL at a random moment. Every reported save must be in the file.
// SS_PREFS_DURABILITY_TRIALS sets the number of trials (scripts/soak-prefs runs many).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "engine/prefs/PreferenceStore.h"

namespace {

std::string TextFor(int i) {
    return std::string("value ").append(std::to_string(i)) + std::string(static_cast<size_t>(i % 50), '#');
}

[[noreturn]] void SaveUntilKilled(const std::string& dir, int out) {
    try {
        auto store = engine::PreferenceStore::Open(dir);
        for (int i = 0; i < 10'000'000; ++i) {
            bool ok = (i % 2 == 0) ? store->SetInt(std::string("n").append(std::to_string(i)), i)
                                   : store->SetString(std::string("n").append(std::to_string(i)), TextFor(i));
            if (!ok) _exit(3);
            if (write(out, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
        }
    } catch (...) {
        _exit(2);
    }
    _exit(0);
}

int Trials() {
    const char* env = std::getenv("SS_PREFS_DURABILITY_TRIALS");
    int n = env ? std::atoi(env) : 3;
    return n > 0 ? n : 3;
}

TEST(PreferenceStoreDurability, EveryReturnedSaveSurvivesSigkill) {
    std::random_device rd;
    const unsigned seed = rd();
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const int trials = Trials();
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        prefs_test::TempDir dir;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveUntilKilled(dir.Path(), fds[1]);
        }
        close(fds[1]);

        std::vector<int> reported;
        int v;
        // Wait for the first returned save, then let it run for a random while.
        ASSERT_EQ(read(fds[0], &v, sizeof v), static_cast<ssize_t>(sizeof v));
        reported.push_back(v);
        usleep(std::uniform_int_distribution<useconds_t>(0, 60'000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped by itself, status " << status;
        while (read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) reported.push_back(v);
        close(fds[0]);

        auto store = engine::PreferenceStore::Open(dir.Path());
        int lost = 0;
        for (int i : reported) {
            const std::string key = std::string("n").append(std::to_string(i));
            bool ok = (i % 2 == 0) ? store->GetInt(key, -1) == i : store->GetString(key) == TextFor(i);
            if (!ok && ++lost <= 5)
                ADD_FAILURE() << "save of " << key << " was reported but is not in the file";
        }
        EXPECT_EQ(lost, 0) << "of " << reported.size() << " reported saves";
    }
}

}  // namespace
