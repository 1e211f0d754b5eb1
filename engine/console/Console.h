// Console: the developer console's commands, what they print, the scrollback, the history and
// the completion of names. The window that shows it is ConsoleOverlay; the game registers the
// commands, and only while it allows the console at all (Enable), so a run where the console is
// off runs no command.
//
// Index
//   ConsoleLine      one line of the scrollback: an echoed input, output, an error, a log record
//   ConsoleOutput    what a command prints (Print) and how it fails (Fail)
//   ConsoleCommand   name, usage, help, the handler and the completion of its arguments
//   Console          Enable / Register / Execute (SetExecuteHook) / Complete / history / scrollback
//
//   Console::Register({"currency.list", "currency.list", "Lists the currencies.",
//                      [](const ConsoleArgs& a, ConsoleOutput& out) { out.Print("0 : Coins"); }});
//   Console::Execute("currency.list; help");   // commands separated by ';'
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ConsoleLine {
    enum class Kind { Input, Output, Error, Log, LogWarning, LogError };
    Kind kind = Kind::Output;
    std::string text;
};

class ConsoleOutput {
  public:
    void Print(std::string text);
    // An error line that does not fail the command (one missing entry of a listing).
    void Warn(std::string text);
    // Marks the command as failed; the text says why.
    void Fail(std::string text);
    bool Failed() const { return _failed; }
    const std::vector<ConsoleLine>& Lines() const { return _lines; }

  private:
    std::vector<ConsoleLine> _lines;
    bool _failed = false;
};

using ConsoleArgs = std::vector<std::string>;

struct ConsoleCommand {
    std::string name;   // lower-case words with dots: "currency.add"
    std::string usage;  // "currency.add [CURRENCY] COUNT"
    std::string help;   // what it does; may hold several lines
    std::function<void(const ConsoleArgs& args, ConsoleOutput& out)> run;
    // Candidates for the argument at `index` (0-based), given the arguments before it.
    std::function<std::vector<std::string>(const ConsoleArgs& before, size_t index)> complete;
};

class Console {
  public:
    static constexpr const char* kOffMessage = "the developer console is off";
    static constexpr size_t kMaxHistory = 200;
    static constexpr size_t kMaxScrollback = 2000;

    // Commands run only while enabled; Disable also drops every registered command.
    static void Enable();
    static void Disable();
    static bool IsEnabled();

    // A command of the same name replaces the earlier one.
    static void Register(ConsoleCommand command);
    static const ConsoleCommand* Find(std::string_view name);
    static std::vector<const ConsoleCommand*> Commands();  // sorted by name

    // Runs every command of `line` (separated by ';') in order, echoing the line, adding what they
    // print to the scrollback and the line to the history. Returns what was printed; a command
    // that fails (or an unknown one) does not stop the ones after it. `failures` counts them.
    static std::vector<ConsoleLine> Execute(std::string_view line, int* failures = nullptr);
    // Told of every line Execute is given (trimmed, not blank), typed or from --exec, before it runs:
    // a run's recording keeps them. Null: nobody.
    using ExecuteHook = void (*)(std::string_view line);
    static void SetExecuteHook(ExecuteHook hook);
    // Splits one command into words: blanks separate, double quotes keep blanks inside a word.
    // False (with the reason) for an unterminated quote.
    static bool SplitWords(std::string_view command, std::vector<std::string>& words, std::string* error);
    // Splits a line at the ';' outside quotes.
    static std::vector<std::string> SplitCommands(std::string_view line);

    // Completion of the last word of `line`: the candidates that start with it, sorted, and the
    // line with the word extended as far as they agree (completed whole and followed by a blank
    // when only one is left).
    struct Completion {
        std::string line;
        std::vector<std::string> candidates;
    };
    static Completion Complete(std::string_view line);

    // History: the commands entered, oldest first, kept in `file` (one per line) across runs.
    static void SetHistoryFile(std::string file);
    static const std::deque<std::string>& History();
    static void ClearHistory();  // in memory only (tests)

    // Scrollback: echoed inputs, outputs and errors, and the game's log records while enabled.
    static const std::deque<ConsoleLine>& Scrollback();
    static void AddLine(ConsoleLine line);
    static void ClearScrollback();
    // Grows by one with every line added (the window scrolls to the bottom when it changes).
    static uint64_t ScrollbackVersion();
};

}  // namespace engine
