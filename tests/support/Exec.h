// A shell command run to its end, with what it printed: the tests that start the game's own
// executable (its command line, its exit status, its output) the way a player or CI does.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace sstest {

struct ExecResult {
    int status = -1;  // the exit status, 128 + the signal that ended it, or -1 if it never ran
    std::string out;
};

// `streams` goes after the command: " 2>&1" takes both streams, " 2>/dev/null" standard output only.
inline ExecResult Exec(const std::string& cmd, const char* streams = " 2>&1") {
    ExecResult r;
    FILE* p = popen((cmd + streams).c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    return r;
}

}  // namespace sstest
