// The developer console's own rules: words and commands of a line, a console that is off runs
// nothing, failures do not stop the commands after them, the history survives a new run, names
// complete, and the log shows in the scrollback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/console/Console.h"
#include "engine/core/Log.h"

namespace {

using engine::Console;
using engine::ConsoleArgs;
using engine::ConsoleLine;
using engine::ConsoleOutput;

// The console is static state shared by the whole process, so this fixture brings it back to a
// known start before each test and registers three commands: one that records its words, one that
// reports a failure and one that throws.
class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the file name, so two tests of this fixture do not write to
        // the same history file.
        historyFile = std::filesystem::temp_directory_path() /
                      (std::string("ss_console_") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
        std::filesystem::remove(historyFile);
        Console::Disable();
        Console::SetHistoryFile("");
        Console::ClearScrollback();
        Console::Enable();
        // The handler captures this, so it must not run once the fixture is gone. TearDown turns
        // the console off for that reason, and the next SetUp registers the command again.
        Console::Register({"echo", "echo WORD...", "Prints its words.",
                           [this](const ConsoleArgs& a, ConsoleOutput& out) {
                               ran.push_back(a);
                               std::string all;
                               // The brackets show where each word begins and ends: the words "a
                               // b" and "c" print as [a b][c].
                               for (const auto& w : a) all += "[" + w + "]";
                               out.Print(all);
                           },
                           [](const ConsoleArgs& before, size_t i) {
                               // Names are offered for the first argument only, which lets the
                               // completion test check a position that has none.
                               return i == 0 && before.empty()
                                          ? std::vector<std::string>{"Coins", "Crystals", "Gems"}
                                          : std::vector<std::string>{};
                           }});
        Console::Register({"fail",
                           "fail",
                           "Always fails.",
                           [](const ConsoleArgs&, ConsoleOutput& out) { out.Fail("usage: fail"); },
                           {}});
        Console::Register({"throw",
                           "throw",
                           "Throws.",
                           [](const ConsoleArgs&, ConsoleOutput&) { throw std::runtime_error("broken"); },
                           {}});
    }
    // The console lets go of the history file before the file is deleted, so later commands do not
    // write to it.
    void TearDown() override {
        Console::Disable();
        Console::SetHistoryFile("");
        std::filesystem::remove(historyFile);
    }
    // One entry per run of echo, in order, holding the arguments without the command name.
    std::vector<ConsoleArgs> ran;
    std::filesystem::path historyFile;
};

// Splitting is checked through what echo receives, because the words of a line are only visible to
// the handlers.
TEST_F(ConsoleTest, LinesSplitIntoCommandsAndWords) {
    struct Case {
        const char* line;
        std::vector<ConsoleArgs> commands;  // the words each `echo` received
    };
    // Quotes keep blanks and ';' inside a word, and "" is a real, empty word, not a missing one.
    // Nothing between two ';' is no command at all, so it neither runs nor counts as a failure.
    const Case cases[] = {
        {"echo a b", {{"a", "b"}}},
        {"  echo   a\tb  ", {{"a", "b"}}},
        {"echo a; echo b", {{"a"}, {"b"}}},
        {"echo \"Gold Coins\" 5", {{"Gold Coins", "5"}}},
        {"echo \"a;b\"; echo c", {{"a;b"}, {"c"}}},
        {"echo \"\"", {{""}}},
        {";; echo x ;", {{"x"}}},
    };
    for (const Case& c : cases) {
        ran.clear();
        // Starting at -1 proves that Execute writes the count even when nothing fails; a start of
        // 0 would hide a missing write.
        int failures = -1;
        Console::Execute(c.line, &failures);
        EXPECT_EQ(failures, 0) << c.line;
        EXPECT_EQ(ran, c.commands) << c.line;
    }
    // A quote that is never closed counts as one failure, and the last line returned tells the
    // user about the quote.
    int failures = 0;
    auto lines = Console::Execute("echo \"open", &failures);
    EXPECT_EQ(failures, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().text.find("quote"), std::string::npos);
}

TEST_F(ConsoleTest, FailuresAreCountedAndDoNotStopTheRest) {
    int failures = 0;
    // Three kinds of failure in one line: a handler that calls Fail, a name nobody registered, and
    // an exception that Execute has to catch. The last command shows that the line still runs to
    // its end.
    auto lines = Console::Execute("fail; nosuch.command 1; throw; echo after", &failures);
    EXPECT_EQ(failures, 3);
    ASSERT_EQ(ran.size(), 1u);
    std::vector<std::string> errors;
    for (const ConsoleLine& l : lines)
        if (l.kind == ConsoleLine::Kind::Error) errors.push_back(l.text);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "usage: fail");
    EXPECT_NE(errors[1].find("unknown command 'nosuch.command'"), std::string::npos);
    // An exception is reported as the command's name, a colon and the text of what().
    EXPECT_EQ(errors[2], "throw: broken");
    EXPECT_EQ(lines.back().text, "[after]");
}

// Off means that lookup, execution and history all stop, not just the output.
TEST_F(ConsoleTest, AConsoleThatIsOffRunsNothing) {
    Console::Disable();
    EXPECT_EQ(Console::Find("echo"), nullptr);
    // Even a command entered behind its back does not run.
    Console::Register(
        {"echo", "echo", "", [this](const ConsoleArgs& a, ConsoleOutput&) { ran.push_back(a); }, {}});
    int failures = 0;
    // The whole line is refused once: two commands still give one failure and one message.
    auto lines = Console::Execute("echo a; echo b", &failures);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(failures, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, Console::kOffMessage);
    EXPECT_TRUE(Console::History().empty());
}

// Clearing the history file and setting it again stands in for a restart of the program.
TEST_F(ConsoleTest, HistoryIsKeptAcrossRunsInItsFile) {
    Console::SetHistoryFile(historyFile.string());
    Console::Execute("echo one");
    Console::Execute("echo one");  // a repeat is kept once
    Console::Execute("echo \"two words\"");
    Console::Execute("   ");  // nothing
    // A new run reads the file back.
    Console::SetHistoryFile("");
    // The history in memory must be empty here, otherwise the checks below could pass without the
    // file ever being read.
    EXPECT_TRUE(Console::History().empty());
    Console::SetHistoryFile(historyFile.string());
    // Four lines were entered, but the repeat and the blank one add nothing, so two remain.
    ASSERT_EQ(Console::History().size(), 2u);
    EXPECT_EQ(Console::History()[0], "echo one");
    EXPECT_EQ(Console::History()[1], "echo \"two words\"");
    // Only the newest entries are kept.
    for (size_t i = 0; i < Console::kMaxHistory + 5; ++i) Console::Execute("echo " + std::to_string(i));
    Console::SetHistoryFile(historyFile.string());
    ASSERT_EQ(Console::History().size(), Console::kMaxHistory);
    EXPECT_EQ(Console::History().back(), "echo " + std::to_string(Console::kMaxHistory + 4));
}

TEST_F(ConsoleTest, CompletesCommandsAndArguments) {
    struct Case {
        const char* line;
        const char* completed;
        size_t candidates;
    };
    // The empty line expects exactly the fixture's three commands, so registering another one in
    // SetUp means changing that count. With several candidates the line grows only as far as they
    // agree, and the trailing blank is added only for a single match.
    const Case cases[] = {
        {"ec", "echo ", 1},                 // one command: whole, with a blank
        {"t", "throw ", 1},                 //
        {"", "", 3},                        // every command
        {"echo C", "echo C", 2},            // Coins, Crystals: nothing more in common
        {"echo g", "echo Gems ", 1},        // letter case does not matter
        {"echo Coins ", "echo Coins ", 0},  // the second argument has no names
        {"fail; ec", "fail; echo ", 1},     // the command after the last ';'
        {"nosuch a", "nosuch a", 0},
    };
    for (const Case& c : cases) {
        Console::Completion r = Console::Complete(c.line);
        EXPECT_EQ(r.line, c.completed) << c.line;
        EXPECT_EQ(r.candidates.size(), c.candidates) << c.line;
    }
}

TEST_F(ConsoleTest, TheLogIsMirroredWhileTheConsoleIsOn) {
    SS_LOG_WARN("console mirror check {}", 1);
    bool seen = false;
    // The scrollback may hold other lines too, so the message is searched for instead of expected
    // at a fixed place. Its kind must match the log level as well.
    for (const ConsoleLine& l : Console::Scrollback())
        if (l.text == "console mirror check 1") seen = l.kind == ConsoleLine::Kind::LogWarning;
    EXPECT_TRUE(seen);
    Console::Disable();
    // The size is taken after Disable, so whatever Disable itself does to the scrollback does not
    // count.
    const size_t before = Console::Scrollback().size();
    SS_LOG_WARN("not mirrored");
    EXPECT_EQ(Console::Scrollback().size(), before);
}

// While a Capture lives, it takes the messages away from the listeners and keeps only the
// problems; when its scope ends, listeners hear the log again.
TEST(LogCapture, CollectsProblemsInsteadOfPrintingThem) {
    std::vector<std::string> heard;
    // The listener is added before the capture and stays for the whole test, so its silence is due
    // to the capture alone. It writes to a local vector and has to be removed before the test
    // returns.
    int id = engine::Log::AddListener(
        [&](spdlog::level::level_enum, std::string_view t) { heard.emplace_back(t); });
    {
        engine::Log::Capture capture;
        // An info message is neither kept by the capture nor passed on to the listener.
        SS_LOG_INFO("just news");
        SS_LOG_ERROR("a problem {}", 7);
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(capture.Messages()[0], "a problem 7");
    }
    EXPECT_TRUE(heard.empty());
    SS_LOG_WARN("after");
    engine::Log::RemoveListener(id);
    EXPECT_EQ(heard, std::vector<std::string>{"after"});
}

}  // namespace
