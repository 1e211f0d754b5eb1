// Writes that must land together: a transaction of the store commits all of them or none, also
// when the process is killed between two of them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "PrefsTestSupport.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Preferences.h"

namespace {

using engine::Preferences;
using engine::PreferenceStore;
using engine::PreferenceTransaction;

// Each test gets its own temporary directory and opens the static Preferences on it. The directory
// is a member, so it is destroyed only after TearDown has closed the store that lives in it.
class StoreTransactionTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(Preferences::Open(dir.Path())); }
    void TearDown() override { Preferences::Close(); }
    // Closing and opening the same directory makes the reads that follow come from what was
    // stored. A failed ASSERT here leaves only this helper, not the test that called it.
    void Reopen() {
        Preferences::Close();
        ASSERT_TRUE(Preferences::Open(dir.Path()));
    }
    prefs_test::TempDir dir;
};

TEST_F(StoreTransactionTest, NestedScopesCommitTogetherAtTheOutermostEnd) {
    Preferences::SetInt("coins", 100);
    {
        PreferenceTransaction outer;
        Preferences::SetInt("coins", 40);
        {
            PreferenceTransaction inner;
            Preferences::SetString("item", "bought");
            EXPECT_EQ(Preferences::Store().TransactionDepth(), 2);
        }
        EXPECT_EQ(Preferences::Store().TransactionDepth(), 1);
        EXPECT_EQ(Preferences::GetInt("coins"), 40) << "a scope reads its own writes";
    }
    EXPECT_EQ(Preferences::Store().TransactionDepth(), 0);
    Reopen();
    EXPECT_EQ(Preferences::GetInt("coins"), 40);
    EXPECT_EQ(Preferences::GetString("item"), "bought");
}

TEST_F(StoreTransactionTest, AnExceptionLeavingTheScopeKeepsNoneOfItsWrites) {
    Preferences::SetInt("coins", 100);
    const uint64_t generation = Preferences::Generation();
    try {
        PreferenceTransaction outer;
        Preferences::SetInt("coins", 40);
        // Both scopes sit in one block, so unwinding ends the inner one first and the outer one
        // second, each with the exception still in flight. Coins go from 100 to 40 and must read
        // 100 again.
        PreferenceTransaction inner;
        Preferences::SetString("item", "bought");
        throw std::runtime_error("the reward could not be given");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Preferences::GetInt("coins"), 100);
    EXPECT_FALSE(Preferences::HasKey("item"));
    EXPECT_NE(Preferences::Generation(), generation) << "readers that cache must read again";
    // The store works on afterwards, in transactions and out of them.
    {
        PreferenceTransaction again;
        Preferences::SetInt("coins", 7);
    }
    Preferences::SetInt("other", 1);
    Reopen();
    EXPECT_EQ(Preferences::GetInt("coins"), 7);
    EXPECT_EQ(Preferences::GetInt("other"), 1);
}

TEST_F(StoreTransactionTest, AScopeWhoseStoreWasReplacedDoesNothingAtItsEnd) {
    {
        PreferenceTransaction t;
        Preferences::SetInt("coins", 1);
        Preferences::UseStore(PreferenceStore::OpenInMemory());  // the open transaction is dropped
        Preferences::SetInt("coins", 2);
    }
    // The scope has now ended against a store that never began it. Its end must neither lower that
    // store's depth below 0 nor undo the 2 written there.
    EXPECT_EQ(Preferences::Store().TransactionDepth(), 0);
    EXPECT_EQ(Preferences::GetInt("coins"), 2);
    // This goes back to the directory. The 1 was dropped with its transaction and the 2 went to
    // the store in memory, so the key must be missing altogether.
    Reopen();
    EXPECT_FALSE(Preferences::HasKey("coins")) << "the write of the dropped transaction never landed";
}

// The child pays 60 of its 100 coins and is killed before it gives the item (or, in the second
// case, once the scope has ended): the file holds both writes or neither.
[[noreturn]] void BuyAndStop(const std::string& dir, int out, bool stopInside) {
    // _exit skips the exit handlers and stdio buffers that the fork copied from the test process.
    if (!Preferences::Open(dir)) _exit(2);
    char step = 'k';
    {
        PreferenceTransaction purchase;
        Preferences::SetInt("coins", 40);
        if (stopInside) {
            // The byte tells the parent that the first write is done and the scope still open. The
            // endless pause keeps the destructor of the scope from running before the kill.
            if (write(out, &step, 1) != 1) _exit(4);
            for (;;) pause();
        }
        Preferences::SetString("item", "bought");
    }
    if (write(out, &step, 1) != 1) _exit(4);
    for (;;) pause();
}

TEST(StoreTransactionKill, AProcessKilledInTheMiddleKeepsNeitherWrite) {
    struct Case {
        bool stopInside;
        int coins;
        bool hasItem;
    };
    for (const Case c : {Case{true, 100, false}, Case{false, 40, true}}) {
        SCOPED_TRACE(c.stopInside ? "killed inside the scope" : "killed after the scope");
        prefs_test::TempDir dir;
        {
            // The block closes this store before the fork, so the child opens the directory itself
            // and inherits no open store.
            auto store = PreferenceStore::Open(dir.Path());
            ASSERT_TRUE(store->SetInt("coins", 100));
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            BuyAndStop(dir.Path(), fds[1], c.stopInside);
        }
        // With the parent's copy of the write end closed, a child that exits early makes the read
        // return 0 instead of blocking for ever.
        close(fds[1]);
        char step = 0;
        ASSERT_EQ(read(fds[0], &step, 1), 1) << "the child stopped before its purchase";
        kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child makes sure that it is gone before the directory is opened again.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        close(fds[0]);

        auto store = PreferenceStore::Open(dir.Path());
        // The default of -1 tells a missing key from any expected amount.
        EXPECT_EQ(store->GetInt("coins", -1), c.coins);
        EXPECT_EQ(store->HasKey("item"), c.hasItem);
    }
}

}  // namespace
