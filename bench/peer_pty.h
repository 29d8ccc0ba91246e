// Another program's bytes on the wire, step by step: it runs on a pty of
// 80 x 25 with the TERM given, each step's keys are written to it, and the
// bytes it sends until it falls quiet are that step's. For measuring
// whiptail and dialog beside the library's dialogs.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace peer {

struct Step {
    std::string keys;  // written at once
};

// Bytes of the first paint, then of each step; the last step's count runs
// to the program's end. Empty when the program could not be run.
struct Session {
    std::vector<size_t> steps;
    int status = -1;  // the program's exit status
};

// Reads what the program sends until it has been quiet for `quiet_ms`
// (once something came) or nothing came for `first_ms`; or to its end.
inline size_t Drain(int fd, int quiet_ms, int first_ms, bool to_end)
{
    size_t n = 0;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, to_end ? 5000 : (n == 0 ? first_ms : quiet_ms));
        if (r <= 0)
            return n;
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got <= 0)
            return n;  // the program ended (EIO on a pty)
        n += static_cast<size_t>(got);
    }
}

// Runs argv with TERM=term; a program missing or failing to start gives an
// empty session.
inline Session Run(const std::vector<std::string>& argv, const char* term, const std::vector<Step>& steps,
                   const std::string& input = "")
{
    Session s;
    int to_stdin[2] = {-1, -1};
    if (!input.empty() && pipe(to_stdin) != 0)
        return s;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int fd = -1;
    const pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid < 0)
        return s;
    if (pid == 0) {
        if (to_stdin[0] >= 0) {
            dup2(to_stdin[0], 0);
            close(to_stdin[0]);
            close(to_stdin[1]);
        }
        setenv("TERM", term, 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("DIALOGRC");
        unsetenv("NEWT_COLORS");
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (to_stdin[0] >= 0) {
        close(to_stdin[0]);
        if (write(to_stdin[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
            to_stdin[1] = -1;
    }
    s.steps.push_back(Drain(fd, 300, 3000, false));
    for (size_t i = 0; i < steps.size(); ++i) {
        if (write(fd, steps[i].keys.data(), steps[i].keys.size()) < 0)
            break;
        s.steps.push_back(Drain(fd, 200, 600, i + 1 == steps.size()));
    }
    if (to_stdin[1] >= 0)
        close(to_stdin[1]);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    close(fd);
    s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (s.status == 127)
        s.steps.clear();
    return s;
}

}  // namespace peer
