/*
 * Checks the life of startup hooks: they wait for RunStartupHooks, run once in the order they were
 * added, and run immediately when added after that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Application.h"

using engine::Application;

TEST(StartupHooks, RunOnceInOrderAndLateOnesRunAtOnce) {
    Application::ResetForTests();
    std::vector<std::string> ran;
    Application::AddStartupHook([&] { ran.push_back("services"); });
    Application::AddStartupHook([&] {
        ran.push_back("pools");
        Application::AddStartupHook([&] { ran.push_back("added by a hook"); });
    });
    EXPECT_TRUE(ran.empty()) << "nothing runs before the app starts";
    // The second call must add nothing. A hook added while "pools" runs still belongs to this pass
    // and goes last.
    Application::RunStartupHooks();
    Application::RunStartupHooks();
    EXPECT_EQ(ran, (std::vector<std::string>{"services", "pools", "added by a hook"}));
    Application::AddStartupHook([&] { ran.push_back("late"); });
    EXPECT_EQ(ran.back(), "late");
    EXPECT_TRUE(Application::StartupHooksRan());
    Application::ResetForTests();
    EXPECT_FALSE(Application::StartupHooksRan());
}
