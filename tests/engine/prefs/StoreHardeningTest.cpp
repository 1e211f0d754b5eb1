// A hostile data folder: journals that cannot be moved, stores readable by others, key listings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "PrefsTestSupport.h"
#include "engine/prefs/PreferenceStore.h"

using engine::PreferenceStore;
using prefs_test::TempDir;

namespace {

// A broken store whose journal cannot be moved aside is left exactly as it was: the journal is
// never deleted, and the error says why. In a sticky folder only a file's owner may rename it, so
// a player who owns the store but not its journal meets exactly that.
TEST(StoreHardening, AJournalThatCannotBeMovedAsideIsNeverDeleted) {
    if (getuid() != 0) GTEST_SKIP() << "needs to run as root to hand the files to two owners";
    TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 01777), 0);
    prefs_test::WriteAll(dir.File("prefs.sqlite"), "this is not a database\n");
    prefs_test::WriteAll(dir.File("prefs.sqlite-shm"), "the player's journal");
    const uid_t nobody = 65534;
    ASSERT_EQ(chown(dir.File("prefs.sqlite").c_str(), nobody, nobody), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(3);
        try {
            PreferenceStore::Open(dir.Path());
        } catch (const engine::PreferenceStoreError& e) {
            _exit(std::string(e.what()).find("-shm") != std::string::npos ? 0 : 2);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened anyway, 2: the error does not name the journal";
    EXPECT_EQ(prefs_test::ReadAll(dir.File("prefs.sqlite-shm")), "the player's journal");
    EXPECT_EQ(prefs_test::ReadAll(dir.File("prefs.sqlite")), "this is not a database\n");
    EXPECT_TRUE(dir.Matching("prefs.sqlite.corrupt-").empty()) << "what was moved came back";
}

TEST(StoreHardening, AStoreReadableByOthersIsMadePrivateWhenOpened) {
    TempDir dir;
    PreferenceStore::Open(dir.Path())->SetInt("k", 1);
    for (const char* f : {"prefs.sqlite", "prefs.sqlite-shm"}) {
        if (!std::filesystem::exists(dir.File(f))) prefs_test::WriteAll(dir.File(f), "");
        ASSERT_EQ(chmod(dir.File(f).c_str(), 0644), 0);
    }
    auto s = PreferenceStore::Open(dir.Path());
    EXPECT_EQ(s->GetInt("k", 0), 1);
    for (const char* f : {"prefs.sqlite", "prefs.sqlite-shm"}) {
        struct stat st {};
        ASSERT_EQ(stat(dir.File(f).c_str(), &st), 0) << f;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
}

TEST(StoreHardening, KeysWithAPrefixAreOneSortedQuery) {
    TempDir dir;
    auto s = PreferenceStore::Open(dir.Path());
    for (const char* k : {"ss.2", "ss.10", "ss i.x", "ss.keysCount", "ss", "ssa", "st.1", "ss%.1", "ss_1"})
        s->SetInt(k, 1);
    EXPECT_EQ(s->KeysWithPrefix("ss."), (std::vector<std::string>{"ss.10", "ss.2", "ss.keysCount"}));
    EXPECT_EQ(s->KeysWithPrefix("ss%"), (std::vector<std::string>{"ss%.1"}));
    EXPECT_EQ(s->KeysWithPrefix("").size(), 9u);
}

}  // namespace
