// KillInTheMiddle: runs an operation in a forked child over the same preference store and kills it
// (SIGKILL) at the moment the text-keyed event "Stop" is raised, so whatever the operation wrote
// before that point but had not yet landed is put to the test. A test makes the operation raise
// "Stop" half way (a chest reward whose last part is a CustomEventReward "Stop").
//
//   testsupport::KillInTheMiddle(dataDir, [] { item->TryBuy(); });   // then reopen the store
//
// The store is closed before the fork (a connection must not cross it) and stays closed after;
// the caller restarts the game over it.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/core/Delegate.h"
#include "engine/prefs/Preferences.h"
#include "game/core/events/EventDisposal.h"
#include "game/core/events/EventManager.h"

namespace testsupport {

template <class F>
void KillInTheMiddle(const std::string& dataDir, F act) {
    engine::Preferences::Close();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        const int out = fds[1];
        if (!engine::Preferences::Open(dataDir)) _exit(2);
        game::EventDisposal stop;
        stop.Add(
            game::EventManager::Add(game::EventKey("Stop"), engine::Delegate<void()>::FromCallable([out] {
                                        const char c = 's';
                                        if (write(out, &c, 1) != 1) _exit(4);
                                        for (;;) pause();
                                    })));
        act();
        _exit(3);  // never got to "Stop"
    }
    close(fds[1]);
    char c = 0;
    ASSERT_EQ(read(fds[0], &c, 1), 1) << "the child did not reach the middle";
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    close(fds[0]);
}

}  // namespace testsupport
