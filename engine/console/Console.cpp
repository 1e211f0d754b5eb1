/*
 * Runs text lines as commands and keeps what they leave behind. Execute echoes a line, splits it
 * at semicolons and then into words, looks each command up by its first word and collects its
 * output both for the caller and for the scrollback. All of it works on one shared State, which
 * also holds the history and its file. Enable must come before Execute for commands to run; while
 * enabled, log records flow into the same scrollback through a listener. Complete reuses the word
 * splitting and the command table to extend a line without running it.
 */
#include "engine/console/Console.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>

#include "engine/core/Log.h"

namespace engine {

namespace {
struct State {
    bool enabled = false;
    Console::ExecuteHook executeHook = nullptr;
    // std::less<> allows lookups by string_view without building a string; the ordering also gives
    // Commands() its sorted result.
    std::map<std::string, ConsoleCommand, std::less<>> commands;
    std::deque<std::string> history;
    std::string historyFile;
    std::deque<ConsoleLine> scrollback;
    uint64_t version = 0;
    int logListener = 0;
};
State& S() {
    // Allocated once and not deleted, so the state can still be used while other static objects
    // are destroyed at exit.
    static auto* s = new State();
    return *s;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Rewrites the whole file from memory, so entries dropped from the front disappear from it as
// well. Without a file name the history lives in memory only.
void SaveHistory() {
    State& s = S();
    if (s.historyFile.empty()) return;
    std::ofstream f(s.historyFile, std::ios::trunc);
    if (!f) {
        SS_LOG_WARN("console history: cannot write {}", s.historyFile);
        return;
    }
    for (const std::string& h : s.history) f << h << '\n';
}

void AddHistory(std::string_view line) {
    State& s = S();
    // Only a repeat of the newest entry is dropped: entering a, a, b, a stores a, b, a.
    if (line.empty() || (!s.history.empty() && s.history.back() == line)) return;
    s.history.emplace_back(line);
    while (s.history.size() > Console::kMaxHistory) s.history.pop_front();
    SaveHistory();
}

std::string Trim(std::string_view t) {
    size_t b = 0, e = t.size();
    while (b < e && IsBlank(t[b])) ++b;
    while (e > b && IsBlank(t[e - 1])) --e;
    return std::string(t.substr(b, e - b));
}
}  // namespace

void ConsoleOutput::Print(std::string text) {
    _lines.push_back({ConsoleLine::Kind::Output, std::move(text)});
}

void ConsoleOutput::Warn(std::string text) {
    _lines.push_back({ConsoleLine::Kind::Error, std::move(text)});
}

// Output printed before the failure is kept; the flag makes Execute count the command as failed,
// once however often this is called.
void ConsoleOutput::Fail(std::string text) {
    _failed = true;
    _lines.push_back({ConsoleLine::Kind::Error, std::move(text)});
}

void Console::Enable() {
    State& s = S();
    if (s.enabled) return;
    s.enabled = true;
    // The game's log is mirrored in the scrollback while the console exists.
    s.logListener = Log::AddListener([](spdlog::level::level_enum level, std::string_view text) {
        // Levels above err count as errors too, and everything below warn is a plain Log line.
        ConsoleLine::Kind k = level >= spdlog::level::err    ? ConsoleLine::Kind::LogError
                              : level == spdlog::level::warn ? ConsoleLine::Kind::LogWarning
                                                             : ConsoleLine::Kind::Log;
        AddLine({k, std::string(text)});
    });
}

void Console::Disable() {
    State& s = S();
    // Done before the enabled check, so commands registered while the console was off are dropped
    // too. History, scrollback and the execute hook stay.
    s.commands.clear();
    if (!s.enabled) return;
    s.enabled = false;
    Log::RemoveListener(s.logListener);
    s.logListener = 0;
}

bool Console::IsEnabled() {
    return S().enabled;
}

void Console::Register(ConsoleCommand command) {
    // The key is copied out first because the command itself is moved into the map in the same
    // call.
    std::string name = command.name;
    S().commands.insert_or_assign(std::move(name), std::move(command));
}

// The pointer leads into the map: it holds until the command is erased, and registering the same
// name again changes what it points to.
const ConsoleCommand* Console::Find(std::string_view name) {
    auto& c = S().commands;
    auto it = c.find(name);
    return it == c.end() ? nullptr : &it->second;
}

std::vector<const ConsoleCommand*> Console::Commands() {
    std::vector<const ConsoleCommand*> out;
    for (auto& [name, c] : S().commands) out.push_back(&c);
    return out;
}

std::vector<std::string> Console::SplitCommands(std::string_view line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char c : line) {
        // The quote stays in the piece, since SplitWords needs it later: say "a;b"; help gives say
        // "a;b" and help.
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) {
            out.push_back(Trim(cur));
            cur.clear();
            continue;
        }
        cur += c;
    }
    out.push_back(Trim(cur));
    // Empty pieces, as from ";;" or a trailing semicolon, are not commands and vanish without an
    // error.
    std::erase_if(out, [](const std::string& c) { return c.empty(); });
    return out;
}

bool Console::SplitWords(std::string_view command, std::vector<std::string>& words, std::string* error) {
    words.clear();
    std::string cur;
    bool inWord = false, quoted = false;
    for (char c : command) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                cur += c;
        } else if (c == '"') {
            quoted = true;
            // Set at the quote itself, so "" yields an empty word instead of nothing.
            inWord = true;
        } else if (IsBlank(c)) {
            if (inWord) words.push_back(std::move(cur));
            // The string may have been moved from, and clearing it gives it a known value again.
            cur.clear();
            inWord = false;
        } else {
            cur += c;
            inWord = true;
        }
    }
    // On failure words holds just those finished before the open quote.
    if (quoted) {
        if (error) *error = "a quote is not closed";
        return false;
    }
    if (inWord) words.push_back(std::move(cur));
    return true;
}

void Console::SetExecuteHook(ExecuteHook hook) {
    S().executeHook = hook;
}

std::vector<ConsoleLine> Console::Execute(std::string_view line, int* failures) {
    std::vector<ConsoleLine> printed;
    int failed = 0;
    // Keeps the returned lines and the scrollback in step; the echoed input goes to the scrollback
    // alone.
    auto emit = [&](ConsoleLine l) {
        printed.push_back(l);
        AddLine(std::move(l));
    };
    const std::string text = Trim(line);
    if (text.empty()) {
        if (failures) *failures = 0;
        return printed;
    }
    AddLine({ConsoleLine::Kind::Input, "> " + text});
    // Called before the enabled check, so the hook also hears lines that are then refused.
    if (ExecuteHook hook = S().executeHook) hook(text);
    if (!IsEnabled()) {
        emit({ConsoleLine::Kind::Error, kOffMessage});
        if (failures) *failures = 1;
        return printed;
    }
    // Stored before anything runs, so lines with unknown or failing commands can be recalled as
    // well.
    AddHistory(text);
    for (const std::string& command : SplitCommands(text)) {
        std::vector<std::string> words;
        std::string why;
        if (!SplitWords(command, words, &why)) {
            emit({ConsoleLine::Kind::Error, command + ": " + why});
            ++failed;
            continue;
        }
        if (words.empty()) continue;
        // Handlers may register or drop commands: hold a copy of the one that runs.
        const ConsoleCommand* found = Find(words[0]);
        if (!found) {
            emit({ConsoleLine::Kind::Error, "unknown command '" + words[0] + "' (help lists the commands)"});
            ++failed;
            continue;
        }
        ConsoleCommand cmd = *found;
        ConsoleOutput out;
        ConsoleArgs args(words.begin() + 1, words.end());
        try {
            cmd.run(args, out);
        } catch (const std::exception& e) {
            // An exception becomes a failure of this command only; lines it had already printed
            // are still shown and the next command runs.
            out.Fail(cmd.name + ": " + e.what());
        }
        // Output arrives after the handler returns, so lines the handler adds through AddLine come
        // before it.
        for (const ConsoleLine& l : out.Lines()) emit(l);
        if (out.Failed()) ++failed;
    }
    if (failures) *failures = failed;
    return printed;
}

Console::Completion Console::Complete(std::string_view line) {
    Completion result;
    result.line = std::string(line);
    // The command being typed is the text after the last ';'.
    const size_t semi = line.rfind(';');
    const size_t start = semi == std::string_view::npos ? 0 : semi + 1;
    std::vector<std::string> words;
    if (!SplitWords(line.substr(start), words, nullptr)) return result;
    // After a blank or a semicolon a new word begins; the empty word added for it matches every
    // candidate.
    const bool newWord = line.empty() || IsBlank(line.back()) || line.back() == ';';
    if (newWord) words.emplace_back();
    if (words.empty()) return result;
    const std::string& prefix = words.back();
    std::vector<std::string> pool;
    if (words.size() == 1) {
        for (auto& [name, c] : S().commands) pool.push_back(name);
    } else if (const ConsoleCommand* c = Find(words[0]); c && c->complete) {
        // Leaves out the command name and the word being typed: for "give gold 1" the handler gets
        // {"gold"} and index 1.
        ConsoleArgs before(words.begin() + 1, words.end() - 1);
        pool = c->complete(before, words.size() - 2);
    }
    for (std::string& p : pool)
        if (p.size() >= prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), p.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            result.candidates.push_back(std::move(p));
    // Sorting comes first because std::unique removes only neighbouring duplicates.
    std::sort(result.candidates.begin(), result.candidates.end());
    result.candidates.erase(std::unique(result.candidates.begin(), result.candidates.end()),
                            result.candidates.end());
    if (result.candidates.empty()) return result;
    // Shrinks to the longest beginning shared by all candidates, here with case counted:
    // currency.add and currency.list leave "currency.".
    std::string common = result.candidates[0];
    for (const std::string& c : result.candidates) {
        size_t n = 0;
        while (n < common.size() && n < c.size() && common[n] == c[n]) ++n;
        common.resize(n);
    }
    // Typing "cu" with candidates Cube and cup leaves an empty common part; using it would erase
    // typed letters, so the line stays and just the candidates are returned.
    if (common.size() < prefix.size()) return result;  // they differ only in letter case
    std::string word = common;
    if (word.find_first_of(" \t;") != std::string::npos) word = "\"" + word + "\"";
    const std::string head(line.substr(0, line.size() - (newWord ? 0 : prefix.size())));
    // A quoted prefix being typed is replaced with its quote.
    std::string base = head;
    if (!newWord && !base.empty() && base.back() == '"') base.pop_back();
    result.line = base + word + (result.candidates.size() == 1 ? " " : "");
    return result;
}

// Replaces the history in memory with the file's content, keeping the newest kMaxHistory entries.
// A file that cannot be opened gives an empty history without a warning.
void Console::SetHistoryFile(std::string file) {
    State& s = S();
    s.historyFile = std::move(file);
    s.history.clear();
    if (s.historyFile.empty()) return;
    std::ifstream f(s.historyFile);
    std::string l;
    while (std::getline(f, l)) {
        // Also strips the carriage return left by files with Windows line endings.
        l = Trim(l);
        if (l.empty()) continue;
        s.history.push_back(l);
        if (s.history.size() > kMaxHistory) s.history.pop_front();
    }
}

const std::deque<std::string>& Console::History() {
    return S().history;
}

// The file keeps its content until the next stored line, when SaveHistory rewrites it from the
// shortened list.
void Console::ClearHistory() {
    S().history.clear();
}

const std::deque<ConsoleLine>& Console::Scrollback() {
    return S().scrollback;
}

void Console::AddLine(ConsoleLine line) {
    State& s = S();
    s.scrollback.push_back(std::move(line));
    while (s.scrollback.size() > kMaxScrollback) s.scrollback.pop_front();
    // Once the scrollback is full its size no longer changes, so the version is what reveals a new
    // line.
    ++s.version;
}

void Console::ClearScrollback() {
    S().scrollback.clear();
    // Clearing counts as a change too, so whoever compares versions notices it.
    ++S().version;
}

uint64_t Console::ScrollbackVersion() {
    return S().version;
}

}  // namespace engine
