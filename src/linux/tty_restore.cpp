/* SPDX-License-Identifier: MIT */
#include "tty_restore.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat::tty {

namespace {

struct Slot {
    int fd;
    int reset_fd;
    bool charset_reset;
    termios orig;
    termios now;
    volatile sig_atomic_t changed;      // the program's settings are in force
    volatile sig_atomic_t handed_back;  // given back for a stop, to be taken again
};

constexpr int kSlots = 6;
Slot g_slot[kSlots];
volatile sig_atomic_t g_count = 0;
void (*g_exit_hook)() = nullptr;
char g_hangup_msg[160];
size_t g_hangup_len = 0;

constexpr char kReset[] = "\x1B[m";
constexpr char kCharsetReset[] = "\x1B(B";

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                 SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2};
struct sigaction g_old[NSIG];
volatile sig_atomic_t g_events = 0;
int g_event_pipe[2] = {-1, -1};
volatile sig_atomic_t g_hangup_is_event = 0;

void Signal(unsigned event)
{
    g_events = static_cast<sig_atomic_t>(g_events | static_cast<sig_atomic_t>(event));
    if (g_event_pipe[1] >= 0) {
        char b = 1;
        ssize_t r = write(g_event_pipe[1], &b, 1);
        (void)r;
    }
}

Slot* Find(int fd)
{
    for (int i = 0; i < g_count; ++i)
        if (g_slot[i].fd == fd)
            return &g_slot[i];
    return nullptr;
}

// Async-signal-safe: write and tcsetattr on data fixed before any signal.
void WriteReset(const Slot& s)
{
    if (s.reset_fd < 0)
        return;
    ssize_t r = write(s.reset_fd, kReset, sizeof kReset - 1);
    if (s.charset_reset)
        r = write(s.reset_fd, kCharsetReset, sizeof kCharsetReset - 1);
    (void)r;
}

// For good. A terminal handed back for a stop is the shell's: its settings
// are left as they are (the saved ones, or the shell's own by now), but a
// program ended while stopped (the shell's kill sends TERM, then CONT)
// still resets it on its way out.
void RestoreSlots(bool reset, int when)
{
    for (int i = 0; i < g_count; ++i) {
        Slot& s = g_slot[i];
        if (!s.changed)
            continue;
        if (reset)
            WriteReset(s);
        if (!s.handed_back)
            tcsetattr(s.fd, when, &s.orig);
        s.changed = 0;
        s.handed_back = 0;
    }
}

// On the way out from a signal: a program in the background (ended while
// stopped) must not be stopped again by its own writes.
void BlockTtyStops()
{
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
}

void OnFatal(int sig)
{
    int saved = errno;
    BlockTtyStops();
    RestoreSlots(true, TCSANOW);
    sigaction(sig, &g_old[sig], nullptr);
    raise(sig);
    errno = saved;
}

void OnHangup(int)
{
    if (g_hangup_is_event != 0) {
        int saved = errno;
        Signal(kHungUp);
        errno = saved;
        return;
    }
    BlockTtyStops();
    RestoreSlots(true, TCSANOW);
    ssize_t r = write(STDERR_FILENO, g_hangup_msg, g_hangup_len);
    (void)r;
    _exit(1);
}

// A stop from outside (^Z cannot send it, raw mode has no signal keys):
// give the terminal back while stopped, in plain attributes and the ASCII
// set, so that the shell's prompt shows as the shell means it; take it
// again when continued.
void OnStop(int)
{
    int saved = errno;
    for (int i = 0; i < g_count; ++i)
        if (g_slot[i].changed && !g_slot[i].handed_back) {
            WriteReset(g_slot[i]);
            tcsetattr(g_slot[i].fd, TCSANOW, &g_slot[i].orig);
            g_slot[i].handed_back = 1;
        }
    raise(SIGSTOP);
    for (int i = 0; i < g_count; ++i)
        if (g_slot[i].changed && g_slot[i].handed_back) {
            tcsetattr(g_slot[i].fd, TCSANOW, &g_slot[i].now);
            g_slot[i].handed_back = 0;
        }
    errno = saved;
}

// However the program was stopped (SIGSTOP from outside cannot be caught),
// the shell that continues it may have put the terminal in its own modes.
// A terminal still handed back is taken again where the stop handler
// resumes.
void OnContinue(int)
{
    int saved = errno;
    for (int i = 0; i < g_count; ++i)
        if (g_slot[i].changed && !g_slot[i].handed_back)
            tcsetattr(g_slot[i].fd, TCSANOW, &g_slot[i].now);
    Signal(kContinued);
    errno = saved;
}

void OnResize(int)
{
    int saved = errno;
    Signal(kResized);
    errno = saved;
}

void AtExit()
{
    if (g_exit_hook != nullptr)
        g_exit_hook();
    // A program that drew on the terminal may leave colours set; the shell
    // after it gets plain attributes back on every way out.
    RestoreSlots(true, TCSADRAIN);
}

void Catch(int sig, void (*fn)(int), bool keep_ignored)
{
    struct sigaction sa{};
    sa.sa_handler = fn;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    struct sigaction old{};
    sigaction(sig, nullptr, &old);
    if (keep_ignored && old.sa_handler == SIG_IGN)
        return;
    g_old[sig] = old;
    sigaction(sig, &sa, nullptr);
}

}  // namespace

bool Save(int fd, int reset_fd, bool charset_reset)
{
    if (Find(fd) != nullptr)
        return true;
    if (g_count >= kSlots)
        return false;
    Slot& s = g_slot[g_count];
    if (tcgetattr(fd, &s.orig) != 0)
        return false;
    s.fd = fd;
    s.reset_fd = reset_fd;
    s.charset_reset = charset_reset;
    s.now = s.orig;
    s.changed = 0;
    s.handed_back = 0;
    g_count = g_count + 1;
    return true;
}

bool Saved(int fd) { return Find(fd) != nullptr; }

void Release(int fd, bool reset)
{
    // The signal handlers walk the slots: keep them out while they move.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    if (Slot* s = Find(fd)) {
        if (s->changed && reset)
            WriteReset(*s);
        if (s->changed)
            tcsetattr(fd, TCSADRAIN, &s->orig);
        int last = g_count - 1;
        *s = g_slot[last];
        g_count = last;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool Set(int fd, const termios& settings)
{
    Slot* s = Find(fd);
    if (s == nullptr)
        return false;
    s->now = settings;
    s->changed = 1;
    return tcsetattr(fd, TCSADRAIN, &settings) == 0;
}

void InstallHandlers(void (*exit_hook)(), const char* hangup_message)
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_exit_hook = exit_hook;
    size_t n = std::strlen(hangup_message);
    if (n > sizeof g_hangup_msg - 2)
        n = sizeof g_hangup_msg - 2;
    std::memcpy(g_hangup_msg, hangup_message, n);
    g_hangup_msg[n++] = '\n';
    g_hangup_len = n;
    std::atexit(AtExit);
    // A signal the program inherited as ignored stays ignored, or its arrival
    // would restore the terminal under a program that carries on; only the
    // faults, whose default action the kernel forces, are caught regardless.
    for (int sig : kFatalSignals) {
        bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGABRT;
        Catch(sig, OnFatal, !fault);
    }
    Catch(SIGHUP, OnHangup, true);
    Catch(SIGTSTP, OnStop, true);
    if (pipe2(g_event_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_event_pipe[0] = g_event_pipe[1] = -1;
    Catch(SIGCONT, OnContinue, false);
    Catch(SIGWINCH, OnResize, false);
    signal(SIGPIPE, SIG_IGN);  // a closed output shows as a failed write instead
}

void HangupAsEvent(bool on) { g_hangup_is_event = on ? 1 : 0; }

int EventFd() { return g_event_pipe[0]; }

bool EventsPending() { return g_events != 0; }

unsigned TakeEvents()
{
    if (g_event_pipe[0] >= 0) {
        char buf[64];
        while (read(g_event_pipe[0], buf, sizeof buf) > 0) {
        }
    }
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGCONT);
    sigaddset(&block, SIGWINCH);
    sigaddset(&block, SIGHUP);
    sigprocmask(SIG_BLOCK, &block, &old);
    unsigned events = static_cast<unsigned>(g_events);
    g_events = 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return events;
}

void Quit(int status, const char* line)
{
    if (line != nullptr) {
        std::string text = std::string(line) + "\n";
        ssize_t r = write(STDERR_FILENO, text.data(), text.size());
        (void)r;
    }
    std::exit(status);
}

}  // namespace plat::tty
