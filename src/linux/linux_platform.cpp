/* SPDX-License-Identifier: MIT */
#include "linux_platform.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "errors.h"
#include "korvel/rxtx.h"
#include "tty_restore.h"

namespace plat {

namespace {

constexpr uint16_t kPortBase[kUartPorts] = {kCom1Base, kCom2Base, kCom3Base, kCom4Base};

// The platform StartLinux installed; null while none is, and already while
// one is being taken down.
std::unique_ptr<LinuxPlatform> g_platform;

// How the last session ended, kept past its platform for KorvelLinuxEnded,
// and whether the program has taken a failure's line to report it itself.
struct SessionEnd {
    Stop stop;
    bool taken = false;
};
SessionEnd g_end;
// Standard output was a telnet connection in the last session.
bool g_stdout_telnet = false;

// About a thousand key reads, each of which looks a few times.
constexpr unsigned kLooksAfterEnd = 4000;

void FlushInstalled()
{
    if (g_platform)
        g_platform->FlushAtExit();
}

// A failure nobody reported: its line goes to standard error at exit, after
// the terminal is given back.
void ReportUntakenEnd()
{
    if (g_end.stop.kind() != Stop::Kind::kFailure || g_end.taken)
        return;
    g_end.taken = true;
    std::string line = Program() + ": " + g_end.stop.message() + "\n";
    ssize_t r = write(STDERR_FILENO, line.data(), line.size());
    (void)r;
}

void AtExitEnd()
{
    StopLinux();
    ReportUntakenEnd();
}

}  // namespace

bool OutputIsConnection(int fd, bool telnet)
{
    if (isatty(fd) != 0)
        return false;
    struct stat st{};
    return telnet || (fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode));
}

LinuxPlatform::LinuxPlatform(const Settings& settings)
    : settings_(settings),
      in_(settings.console_in),
      out_(settings.console_out),
      screen_(&out_, settings.charset, settings.wire, 24, settings.caps),
      utf8_(settings.charset == Charset::kUtf8),
      keys_(settings.escdelay_ms)
{
    keyboard_tty_ = isatty(in_.fd()) != 0;
    screen_tty_ = isatty(out_.fd()) != 0;
    out_.SetFailHandler(OnConsoleWriteFail, this);
    for (const auto& line : settings_.lines)
        if (line.kind() == LineKind::kTelnet && !telnet_)
            telnet_ = std::make_unique<TelnetCodec>();
    if (telnet_) {
        in_.SetTelnet(telnet_.get(), &out_);
        out_.SetTelnet(true);
    }
    crlf_ = OutputIsConnection(out_.fd(), telnet_ != nullptr);
}

LinuxPlatform::~LinuxPlatform()
{
    // The terminal as it was found, for whatever uses it next.
    if (key_mode_ && keyboard_tty_)
        tty::Release(in_.fd(), true);
}

void LinuxPlatform::OnConsoleWriteFail(void* ctx, int err)
{
    static_cast<LinuxPlatform*>(ctx)->stop_.Note(Stop::Failure(KORVEL_ERR_WRITE, "the terminal", err));
}

bool LinuxPlatform::EndsSession(const Stop& stop) const
{
    switch (stop.kind()) {
    case Stop::Kind::kSessionClosed:
    case Stop::Kind::kSessionIdle: return true;
    case Stop::Kind::kInterrupted: return settings_.interrupt_ends_session;
    case Stop::Kind::kFailure:
        // The far end is gone; failures to set up still end the program.
        return stop.error() == KORVEL_ERR_HANGUP || stop.error() == KORVEL_ERR_INPUT_ENDED ||
               stop.error() == KORVEL_ERR_WRITE;
    case Stop::Kind::kNone: break;
    }
    return false;
}

void LinuxPlatform::Settle()
{
    if (ended_)
        return;
    const Stop* stop = stop_ ? &stop_ : nullptr;
    for (const auto& u : uarts_)
        if (stop == nullptr && u && u->stop())
            stop = &u->stop();
    if (stop == nullptr)
        return;
    if (!EndsSession(*stop))
        Leave(*stop);
    ended_ = true;
    g_end = SessionEnd{*stop, false};
    // After the terminal's handlers, so that it runs before them.
    static bool at_exit = false;
    if (!at_exit)
        at_exit = std::atexit(AtExitEnd) == 0;
}

int LinuxPlatform::Notice(const char* message)
{
    PutLine(message);
    // A stdio or telnet line's user reads the console's text already.
    for (size_t i = 0; i < uarts_.size(); ++i)
        if (uarts_[i] && !ended_ && settings_.lines[i].kind() == LineKind::kDevice)
            uarts_[i]->Say(message);
    Settle();
    if (ended_)
        return kResultHangup;
    // The console is a connection (a telnet line's too): its user cannot
    // answer a local pause, so the program carries on.
    if (crlf_)
        return 0;
    int key = Getch();
    if (key == 0)
        Getch();
    return key;
}

bool LinuxPlatform::Ended()
{
    if (!ended_)
        return false;
    if (++looks_after_end_ > kLooksAfterEnd) {
        g_end.taken = true;
        Leave(g_end.stop);
    }
    return true;
}

void LinuxPlatform::FlushAll()
{
    screen_.Flush();
    for (auto& u : uarts_)
        if (u)
            u->Flush();
}

void LinuxPlatform::FlushAtExit()
{
    screen_.Quiet();
    for (auto& u : uarts_)
        if (u)
            u->Quiet();
    FlushAll();
    screen_.Finish();
    for (auto& u : uarts_)
        if (u)
            u->Finish();
    FlushAll();
    for (auto& u : uarts_) {
        if (!u || u->dropped() == 0)
            continue;
        std::string line = Program() + ": " + u->name() + ": " + std::to_string(u->dropped()) +
                           " received bytes dropped (the program could not take them in time)\n";
        ssize_t r = write(STDERR_FILENO, line.data(), line.size());
        (void)r;
    }
}

// What the dialogue's read left of its line (at least the line end after
// the answer) belongs to the dialogue, not to the keys that follow.
void LinuxPlatform::DropDialogueLine()
{
    if (!dialogue_line_open_)
        return;
    dialogue_line_open_ = false;
    if (!in_.DropRestOfLine() && keyboard_tty_)
        in_.DropAll();
}

bool LinuxPlatform::EnterKeyMode()
{
    if (key_mode_)
        return !stop_;
    key_mode_ = true;
    DropDialogueLine();
    if (!keyboard_tty_)
        return true;
    termios raw{};
    bool dec = settings_.charset == Charset::kAscii;
    if (!tty::Save(in_.fd(), screen_tty_ ? out_.fd() : -1, dec) || tcgetattr(in_.fd(), &raw) != 0) {
        stop_.Note(Stop::Failure(KORVEL_ERR_LINE_SETUP, "the terminal", errno));
        return false;
    }
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tty::Set(in_.fd(), raw);
    termios now{};
    int err = tcgetattr(in_.fd(), &now) != 0 ? errno : 0;
    if (err != 0 || now.c_lflag != raw.c_lflag || now.c_iflag != raw.c_iflag || now.c_oflag != raw.c_oflag) {
        stop_.Note(Stop::Failure(KORVEL_ERR_LINE_SETUP, "the terminal", err));
        return false;
    }
    raw_ = true;
    return true;
}

// The screen's size as "COLSxROWS" when it is known and smaller than the
// library's screens; empty otherwise. The screen learns its width.
std::string LinuxPlatform::TooSmall()
{
    if (!screen_tty_)
        return {};
    winsize ws{};
    if (ioctl(out_.fd(), TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
        return {};
    screen_.SetColumns(ws.ws_col);
    if (ws.ws_col >= kMinCols && ws.ws_row >= kMinRows)
        return {};
    return std::to_string(ws.ws_col) + "x" + std::to_string(ws.ws_row);
}

void LinuxPlatform::CheckSize()
{
    if (std::string size = TooSmall(); !size.empty())
        stop_.Note(Stop::Failure(KORVEL_ERR_TERMINAL_SMALL, size));
}

void LinuxPlatform::InputEnded()
{
    if (keyboard_tty_)
        stop_.Note(Stop::Failure(KORVEL_ERR_HANGUP, "the terminal"));
    else
        stop_.Note(Stop::Failure(KORVEL_ERR_INPUT_ENDED, ""));
}

void LinuxPlatform::ConsoleByte(uint8_t b)
{
    if (ended_)
        return;
    if (!drawn_) {
        drawn_ = true;
        CheckSize();
        if (!stop_)
            EnterKeyMode();
        Settle();
    }
    screen_.Put(b);
    Settle();
}

// A flush point before waiting for a key; keys already typed make it one
// that lean mode may hold back. Straight after a read that took all there
// was, no further key can have been typed yet.
void LinuxPlatform::FlushBeforeKey()
{
    constexpr uint64_t kJustReadUs = 1000;
    if (screen_.lean() && (!in_.Empty() || (!in_.DrainedWithin(kJustReadUs) &&
                                            in_.Fill(0) == FdReader::Wait::kData)))
        screen_.Typing();
    else
        FlushAll();
}

// The terminal was resized or the program continued after a stop: at 80 x 24
// or more the screen is repainted from the model; smaller, one line says so
// and the output waits until the terminal is big enough again.
void LinuxPlatform::OnTerminalEvents()
{
    unsigned events = tty::TakeEvents();
    if (events & tty::kHungUp)
        stop_.Note(Stop::Failure(KORVEL_ERR_HANGUP, "the terminal"));
    if (events == 0 || !drawn_ || !screen_tty_)
        return;
    if (events & tty::kContinued)
        screen_.Resumed();
    if (std::string size = TooSmall(); !size.empty()) {
        screen_.Hold(ErrorMessage(KORVEL_ERR_TERMINAL_SMALL, size));
    } else if (screen_.held()) {
        screen_.Release();
    } else {
        screen_.Repaint();
    }
}

// Waits up to ms (-1: no limit) for a whole key to be decoded, dealing
// with the terminal's events meanwhile; false when the time passed first or
// the program is to stop.
bool LinuxPlatform::WaitKey(int ms)
{
    if (!EnterKeyMode())
        return false;
    // The program waits on this terminal's keys: a hang-up ends the session
    // here, where the wait sees it.
    tty::HangupAsEvent(true);
    const uint64_t until = ms < 0 ? kNoDeadline : NowMs() + static_cast<uint64_t>(ms);
    for (;;) {
        // Keys typed ahead are taken after the repaint a stop or a resize
        // calls for, so that what they draw lands on a terminal in step.
        if (tty::EventsPending())
            OnTerminalEvents();
        if (keys_.HasKey())
            return true;
        FlushBeforeKey();
        if (stop_)
            return false;
        uint64_t now = NowMs();
        while (!in_.Empty()) {
            int b = in_.Get();
            // With signal keys off, ^C arrives as a byte and ends the program.
            if (b == 3 && keyboard_tty_) {
                stop_.Note(Stop::Interrupted());
                return false;
            }
            if (std::optional<uint8_t> c = utf8_.Feed(static_cast<uint8_t>(b)))
                keys_.Feed(*c, now);
        }
        keys_.Expire(now);
        if (keys_.HasKey())
            continue;
        if (now >= until)
            return false;
        int timeout = MsUntil(until, now);
        if (auto d = keys_.Deadline())
            timeout = Sooner(timeout, MsUntil(*d, now));
        FdReader::Wait w = in_.Fill(timeout, tty::EventFd());
        if (w == FdReader::Wait::kWoken) {
            OnTerminalEvents();
        } else if (w == FdReader::Wait::kTimeout) {
            keys_.Expire(NowMs());
        } else if (w == FdReader::Wait::kEnded) {
            if (!keys_.Pending()) {
                InputEnded();
                return false;
            }
            keys_.Expire(UINT64_MAX / 2);
        }
    }
}

int LinuxPlatform::Getch()
{
    // The library asks Ended first; an Escape is what a caller that did not
    // ask can do least harm with.
    while (!ended_ && !WaitKey(-1))
        Settle();
    return ended_ ? kKeyEscape : keys_.NextKey();
}

void LinuxPlatform::PutLine(const char* text)
{
    if (ended_)
        return;
    Show(text, true);
    Settle();
}

void LinuxPlatform::PutText(const char* text)
{
    if (ended_)
        return;
    Show(text, false);
    Settle();
}

void LinuxPlatform::Show(std::string_view text, bool line)
{
    std::string shown(text);
    // puts' newline, as a terminal with output processing would show it.
    if (line)
        shown += raw_ || crlf_ ? "\r\n" : "\n";
    // Before the program draws, text goes to a terminal in its ordinary
    // mode, wherever its cursor is.
    if (drawn_)
        screen_.Put(shown.data(), shown.size());
    else
        screen_.PutOutside(shown.data(), shown.size());
    screen_.Flush();
}

// scanf("%d") on the console's own buffer, so that what follows the number
// stays there for the keys: white space (empty lines too) skipped, an
// optional sign, digits; anything else is left unread.
bool LinuxPlatform::ReadInt(int16_t* out)
{
    if (ended_)
        return false;
    FlushAll();
    Settle();
    if (ended_)
        return false;
    auto peek = [this]() {
        while (in_.Empty())
            if (in_.Fill(-1) == FdReader::Wait::kEnded)
                return -1;
        return in_.Peek();
    };
    dialogue_line_open_ = true;
    int c = peek();
    while (c >= 0 && std::isspace(c)) {
        in_.Get();
        c = peek();
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        in_.Get();
        c = peek();
    }
    if (c < 0 || !std::isdigit(c))
        return false;
    long long v = 0;
    while (c >= 0 && std::isdigit(c)) {
        if (v < INT_MAX)
            v = v * 10 + (c - '0');
        in_.Get();
        c = peek();
    }
    long long value = negative ? -v : v;
    // Out of the 16-bit range the answer saturates, so that no large number
    // wraps round to a menu choice (65537 is not 1).
    if (value > INT16_MAX)
        value = INT16_MAX;
    if (value < INT16_MIN)
        value = INT16_MIN;
    *out = static_cast<int16_t>(value);
    return true;
}

void LinuxPlatform::TakeOverStdio(void* ctx)
{
    auto* self = static_cast<LinuxPlatform*>(ctx);
    self->EnterKeyMode();
}

// Where a device line runs, on the local terminal, as terminal programs
// show their settings; a stdio or telnet line has no local terminal.
void LinuxPlatform::Announce(void* ctx, const std::string& where)
{
    auto* self = static_cast<LinuxPlatform*>(ctx);
    if (self->screen_tty_)
        self->Show(Program() + ": running on " + where + "; ^C here to stop", true);
}

Uart8250* LinuxPlatform::UartAt(uint16_t port, uint16_t* offset)
{
    for (size_t i = 0; i < uarts_.size(); ++i) {
        if (port < kPortBase[i] || port >= kPortBase[i] + kUartRegisters)
            continue;
        *offset = static_cast<uint16_t>(port - kPortBase[i]);
        if (!uarts_[i])
            uarts_[i] = std::make_unique<Uart8250>(settings_.lines[i],
                                                   Uart8250::Console{&in_, &out_, TakeOverStdio, this, Announce});
        return uarts_[i].get();
    }
    return nullptr;
}

uint8_t LinuxPlatform::PortIn(uint16_t port)
{
    // After the end a UART takes every byte and has none to give.
    if (ended_)
        return (port & 7) == kUartLsr ? kLsrThrEmpty | kLsrTxIdle : 0;
    uint16_t offset = 0;
    Uart8250* u = UartAt(port, &offset);
    uint8_t value = u != nullptr ? u->Read(offset) : 0xFF;
    Settle();
    return value;
}

void LinuxPlatform::PortOut(uint16_t port, uint8_t value)
{
    if (ended_)
        return;
    uint16_t offset = 0;
    if (Uart8250* u = UartAt(port, &offset))
        u->Write(offset, value);
    Settle();
}

void LinuxPlatform::Delay(unsigned ms)
{
    if (!ended_) {
        FlushAll();
        for (auto& u : uarts_)
            if (u)
                u->OnDelay();
        Settle();
    }
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += static_cast<time_t>(ms / 1000);
    until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

bool LinuxPlatform::WaitInput(uint16_t port, int ms)
{
    if (ended_)
        return true;
    bool ready = true;
    uint16_t offset = 0;
    if (port == kPortConsole)
        ready = WaitKey(ms);
    else if (Uart8250* u = UartAt(port, &offset))
        ready = u->WaitInput(ms);
    Settle();
    return ready;
}

void LinuxPlatform::EscapeWait(uint16_t port, unsigned ms)
{
    if (ended_)
        return;
    uint16_t offset = 0;
    Uart8250* u = port == kPortConsole ? nullptr : UartAt(port, &offset);
    if (u == nullptr) {
        Delay(ms);
        return;
    }
    FlushAll();
    Settle();
    u->EscapeWait(ms);
    Settle();
}

int64_t LinuxPlatform::Millis() { return static_cast<int64_t>(NowMs()); }

void LinuxPlatform::Invalidate(uint16_t port)
{
    uint16_t offset = 0;
    if (port == kPortConsole)
        screen_.Invalidate();
    else if (Uart8250* u = UartAt(port, &offset))
        u->Invalidate();
}

// What it gathered is sent, its lines are put back and closed, and the
// terminal is given back as it was found; then what stdio kept back while
// the UI ran follows the UI rather than whatever the program writes next.
void StopLinux()
{
    tty::HangupAsEvent(false);
    if (!g_platform)
        return;
    g_platform->FlushAtExit();
    Install(nullptr);
    g_platform.reset();
    std::fflush(nullptr);
}

void StartLinux(const Settings& settings)
{
    StopLinux();
    // Text printed before the start comes before the UI, not at exit.
    std::fflush(nullptr);
    ReportUntakenEnd();
    g_end = SessionEnd{};
    g_stdout_telnet = false;
    for (const auto& line : settings.lines)
        g_stdout_telnet = g_stdout_telnet || line.kind() == LineKind::kTelnet;
    g_platform = std::make_unique<LinuxPlatform>(settings);
    std::string hangup = Program() + ": " + ErrorMessage(KORVEL_ERR_HANGUP, "the terminal");
    tty::InstallHandlers(FlushInstalled, hangup.c_str());
    Install(g_platform.get());
}

}  // namespace plat

extern "C" KorvelError KorvelLinuxStart(const KorvelLinuxSettings* s, char* why, size_t why_size)
{
    plat::Settings settings;
    std::string reason;
    if (s == nullptr || !plat::MakeSettings(*s, &settings, &reason)) {
        if (why != nullptr && why_size > 0)
            std::snprintf(why, why_size, "%s", s == nullptr ? "no settings" : reason.c_str());
        return KORVEL_ERR_SETTING;
    }
    plat::StartLinux(settings);
    return KORVEL_OK;
}

extern "C" void KorvelLinuxStartFromEnv(void)
{
    KorvelLinuxSettings settings;
    KorvelLinuxDefaults(&settings);
    char why[256] = "";
    KorvelError e = KorvelLinuxFromEnv(&settings, why, sizeof why);
    if (e == KORVEL_OK)
        e = KorvelLinuxStart(&settings, why, sizeof why);
    if (e != KORVEL_OK)
        KorvelLinuxFail(e, why);
}

extern "C" void KorvelLinuxStop(void) { plat::StopLinux(); }

extern "C" int KorvelLinuxEnded(char* why, size_t why_size)
{
    using plat::g_end;
    if (why != nullptr && why_size > 0)
        *why = '\0';
    if (!g_end.stop)
        return -1;
    if (g_end.stop.kind() == plat::Stop::Kind::kFailure) {
        g_end.taken = true;
        if (why != nullptr && why_size > 0)
            std::snprintf(why, why_size, "%s: %s", plat::Program().c_str(), g_end.stop.message().c_str());
    }
    return plat::ExitStatus(g_end.stop);
}

extern "C" int KorvelLinuxPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (n >= 0) {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(n));
    }
    va_end(again);
    if (n < 0 || std::fflush(stdout) != 0)
        return -1;
    std::string out;
    if (plat::OutputIsConnection(STDOUT_FILENO, plat::g_stdout_telnet)) {
        for (char c : text) {
            if (c == '\n')
                out += '\r';
            out += c;
            if (plat::g_stdout_telnet && static_cast<uint8_t>(c) == 0xFF)
                out += c;
        }
    } else {
        out = std::move(text);
    }
    for (size_t done = 0; done < out.size();) {
        ssize_t w = write(STDOUT_FILENO, out.data() + done, out.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return -1;
        done += static_cast<size_t>(w);
    }
    return n;
}
