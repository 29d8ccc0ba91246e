/* SPDX-License-Identifier: MIT */
#include "uart8250.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "escape_window.h"
#include "line_speed.h"
#include "proto/telnet.h"
#include "proto/term_probe.h"
#include "tty_restore.h"

namespace plat {

namespace {

constexpr uint8_t kFrameBits = 0x3F;  // word length, stop bits, parity

struct SpeedCode {
    uint32_t baud;
    speed_t code;
};
constexpr SpeedCode kSpeeds[] = {
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
    {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

bool HasCode(uint32_t baud)
{
    for (const SpeedCode& s : kSpeeds)
        if (s.baud == baud)
            return true;
    return false;
}

// A device may come only near a rate it was asked for; within 2 % a UART's
// frames still meet the far end's.
bool NearEnough(uint32_t got, uint32_t want) { return uint64_t{got > want ? got - want : want - got} * 50 <= want; }

// Sets O_NONBLOCK on fd; returns the flags before, or -1.
int MakeNonBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_NONBLOCK) != 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return -1;
    return flags;
}

}  // namespace

std::string FrameName(uint8_t lcr)
{
    std::string s(1, static_cast<char>('5' + (lcr & 0x03)));
    if ((lcr & 0x08) == 0)
        s += 'N';
    else
        s += "OEMS"[(lcr >> 4) & 0x03];  // even parity select, stick parity
    s += (lcr & 0x04) == 0 ? "1" : (lcr & 0x03) == 0 ? "1.5" : "2";
    return s;
}

// The frame bits are left out: a pty always keeps 8 bits without parity.
bool SameLine(const termios& a, const termios& b)
{
    constexpr tcflag_t kControl = CRTSCTS | CLOCAL | CREAD;
    return cfgetospeed(&a) == cfgetospeed(&b) && cfgetispeed(&a) == cfgetispeed(&b) &&
           (a.c_cflag & kControl) == (b.c_cflag & kControl) && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
           a.c_lflag == b.c_lflag;
}

uint32_t BaudForDivisor(uint16_t divisor)
{
    const uint32_t d = divisor == 0 ? 65536 : divisor;
    return (115200 + d / 2) / d;
}

speed_t SpeedForDivisor(uint16_t divisor)
{
    // Divisor 0 counts as 65536 on an 8250.
    double baud = 115200.0 / (divisor == 0 ? 65536.0 : divisor);
    const SpeedCode* best = &kSpeeds[0];
    for (const SpeedCode& s : kSpeeds) {
        double d = s.baud > baud ? s.baud - baud : baud - s.baud;
        double bd = best->baud > baud ? best->baud - baud : baud - best->baud;
        if (d < bd)
            best = &s;
    }
    return best->code;
}

termios LineTermios(const termios& base, uint8_t lcr, speed_t speed, Flow flow)
{
    termios t = base;
    cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    if (flow == Flow::kXonXoff)
        t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    if (flow == Flow::kRtsCts)
        t.c_cflag |= CRTSCTS;
    static constexpr tcflag_t kSize[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= kSize[lcr & 0x03];
    if (lcr & 0x04)
        t.c_cflag |= CSTOPB;
    if (lcr & 0x08) {
        t.c_cflag |= PARENB;
        // Even parity select clear means odd parity, or mark with stick
        // parity; set means even, or space.
        if ((lcr & 0x10) == 0)
            t.c_cflag |= PARODD;
        if (lcr & 0x20)
            t.c_cflag |= CMSPAR;
    }
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    return t;
}

Uart8250::~Uart8250()
{
    if (in_ != nullptr && writer_ != nullptr)
        for (int i = 0; i < 2; ++i)
            if (stdio_flags_[i] >= 0)
                fcntl(i == 0 ? in_->fd() : writer_->fd(), F_SETFL, stdio_flags_[i]);
    if (!own_in_)
        return;
    tty::Release(own_in_->fd());
    close(own_in_->fd());
}

void Uart8250::OnWriteFail(void* ctx, int err) { static_cast<Uart8250*>(ctx)->Ended(err); }

// A write that fails or input that ends: a connection's client has left,
// a terminal has hung up.
void Uart8250::Ended(int err)
{
    if (connection_)
        stop_.Note(Stop::SessionClosed());
    else
        stop_.Note(Stop::Failure(KORVEL_ERR_HANGUP, line_.name + " (" + line_.path + ")", err));
}

bool Uart8250::Usable()
{
    if (!is_open() && !stop_)
        Open();
    return is_open() && !stop_;
}

void Uart8250::Open()
{
    if (line_.kind() != LineKind::kDevice) {
        if (console_.take_over != nullptr)
            console_.take_over(console_.ctx);
        in_ = console_.in;
        writer_ = console_.out;
        if (tty::Saved(in_->fd()) && tcgetattr(in_->fd(), &base_) == 0)
            tty_fd_ = in_->fd();
        connection_ = line_.kind() == LineKind::kTelnet || isatty(in_->fd()) == 0;
        // A terminal shared with the shell stays blocking (it always takes
        // output); a connection or pipe must not stop us from reading.
        if (isatty(in_->fd()) == 0) {
            stdio_flags_[0] = MakeNonBlocking(in_->fd());
            if (writer_->fd() != in_->fd())
                stdio_flags_[1] = MakeNonBlocking(writer_->fd());
        }
    } else {
        int fd = open(line_.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        int err = errno;
        if (fd >= 0 && tcgetattr(fd, &base_) != 0) {
            err = errno;
            close(fd);
            fd = -1;
        }
        if (fd < 0) {
            stop_.Note(Stop::Failure(KORVEL_ERR_LINE_OPEN, line_.name + " line " + line_.path, err));
            return;
        }
        // Stays non-blocking: reads wait in poll, and writes that would
        // block wait in poll too, reading the line meanwhile.
        if (!tty::Save(fd, -1)) {
            stop_.Note(Stop::Failure(KORVEL_ERR_LINE_SETUP, line_.name + " line " + line_.path, errno));
            close(fd);
            return;
        }
        tty_fd_ = fd;
        own_in_ = std::make_unique<FdReader>(fd);
        own_writer_ = std::make_unique<FdWriter>(fd);
        in_ = own_in_.get();
        writer_ = own_writer_.get();
    }
    out_ = std::make_unique<TermOutput>(writer_, line_.charset, line_.wire, 24, line_.caps);
    out_->SetPaced(line_.wire == Wire::kLean);
    // Only a terminal's line discipline stops its output.
    out_->SetFlow(line_.flow != Flow::kNone && tty_fd_ >= 0 && isatty(writer_->fd()) != 0);
    writer_->SetDrain(in_);
    if (line_.kind() == LineKind::kTelnet && in_->telnet() != nullptr) {
        writer_->SetTelnet(true);
        writer_->PutCommand(in_->telnet()->Greeting());
        writer_->Flush();
    }
    out_->writer().SetFailHandler(OnWriteFail, this);
    opened_ms_ = NowMs();
    if (line_.keys == LineKeys::kTerminal)
        keys_.emplace(line_.escdelay_ms);
    utf8_ = Utf8Input(line_.charset == Charset::kUtf8);
    if (tty_fd_ >= 0) {
        // The registers start as the line is set now.
        tcflag_t size = base_.c_cflag & CSIZE;
        lcr_ = size == CS5 ? 0 : size == CS6 ? 1 : size == CS7 ? 2 : 3;
        if (base_.c_cflag & CSTOPB)
            lcr_ |= 0x04;
        if (base_.c_cflag & PARENB)
            lcr_ |= static_cast<uint8_t>(0x08 | ((base_.c_cflag & PARODD) ? 0 : 0x10) | ((base_.c_cflag & CMSPAR) ? 0x20 : 0));
        uint32_t baud = LineSpeed(tty_fd_);
        uint16_t div = baud == 0 || baud > 115200 ? 12 : static_cast<uint16_t>(115200 / baud);
        PaceAt(baud);
        dll_ = static_cast<uint8_t>(div & 0xFF);
        dlm_ = static_cast<uint8_t>(div >> 8);
    }
}

// A line with a terminal carries lean output at its speed, even a pty, which
// only claims one. A connection or pipe has no speed of its own: the
// kernel's count of what the far end has not taken is all it goes by.
void Uart8250::PaceAt(uint32_t baud)
{
    if (line_.wire == Wire::kLean)
        writer_->SetSpeed(tty_fd_ >= 0 && isatty(writer_->fd()) != 0 ? baud : 0);
}

void Uart8250::Apply()
{
    uint16_t divisor = static_cast<uint16_t>(dlm_ << 8 | dll_);
    uint8_t frame = lcr_ & kFrameBits;
    if (divisor == applied_divisor_ && frame == applied_frame_)
        return;
    applied_divisor_ = divisor;
    applied_frame_ = frame;
    if (tty_fd_ < 0)
        return;
    out_->Flush();
    // The nearest speed termios has a code for, then the divisor's own rate
    // where it has none.
    const uint32_t baud = BaudForDivisor(divisor);
    const bool coded = HasCode(baud);
    termios t = LineTermios(base_, lcr_, SpeedForDivisor(divisor), line_.flow);
    // tcsetattr succeeds when any of the settings took, and fails on a pty
    // for a frame it cannot hold: what counts is what the line reads back.
    tty::Set(tty_fd_, t);
    int err = !coded && !SetLineSpeed(tty_fd_, baud) ? errno : 0;
    termios now{};
    if (err == 0 && tcgetattr(tty_fd_, &now) != 0)
        err = errno;
    termios same = now;
    if (!coded) {
        cfsetispeed(&same, cfgetispeed(&t));
        cfsetospeed(&same, cfgetospeed(&t));
    }
    const uint32_t got = LineSpeed(tty_fd_);
    if (err == 0 && (t.c_cflag & CRTSCTS) != 0 && (now.c_cflag & CRTSCTS) == 0) {
        const std::string line = ErrorMessage(KORVEL_ERR_LINE_SETUP, line_.name + " line " + line_.path);
        stop_.Note(Stop::Reported(KORVEL_ERR_LINE_SETUP, line + ": it refuses RTS/CTS flow control"));
        return;
    }
    if (err != 0 || !SameLine(same, t) || !NearEnough(got, baud)) {
        stop_.Note(Stop::Failure(KORVEL_ERR_LINE_SETUP, line_.name + " line " + line_.path, err));
        return;
    }
    // Remembered as the line holds it, rate and all, for a continue.
    if (!coded)
        tty::Set(tty_fd_, now);
    PaceAt(got);
    where_ = line_.name + " (" + line_.path + ", " + std::to_string(got) + " " + FrameName(lcr_) + ")";
    // A probe to come says what it found in the same line.
    if (!Probing())
        Announce("");
}

void Uart8250::Announce(const std::string& found)
{
    if (announced_ || where_.empty() || line_.kind() != LineKind::kDevice || console_.announce == nullptr)
        return;
    announced_ = true;
    console_.announce(console_.ctx, found.empty() ? where_ : where_ + "; " + found);
}

// The terminal's capabilities are waited for before the first paint only
// where they decide something: "auto", in lean mode.
bool Uart8250::AwaitsCaps() const { return line_.caps_auto && line_.wire == Wire::kLean && line_.probe_ms > 0; }

// The terminal is asked only where a late answer is swallowed by the key
// normaliser; a telnet client names its terminal instead.
bool Uart8250::Probing() const { return !started_ && AwaitsCaps() && keys_ && line_.kind() != LineKind::kTelnet; }

// Before the program's first output on the line: a telnet client's terminal
// type is waited for, any other line's terminal asked what it does, within
// the same wait.
void Uart8250::Start()
{
    if (started_)
        return;
    const bool probing = Probing();
    started_ = true;
    if (AwaitsCaps() && line_.kind() == LineKind::kTelnet)
        AwaitTerminalType(NowMs() + line_.probe_ms);
    if (probing)
        Probe();
    else
        Announce("");
}

// Until the client has named its terminal, refused to, or the time is up;
// key bytes meanwhile stay in the line's input.
void Uart8250::AwaitTerminalType(uint64_t until)
{
    const TelnetCodec* t = in_->telnet();
    for (uint64_t now = NowMs(); t != nullptr && t->TerminalTypeComing() && now < until && !stop_ && !in_->ended();
         now = NowMs()) {
        in_->Fill(MsUntil(until, now));
        CheckWindow();
    }
}

// What came before the request, and every byte that is no answer, goes back
// to the line's input in the order it came.
void Uart8250::Probe()
{
    std::string before;
    while (!in_->Empty())
        before += static_cast<char>(in_->Get());
    const uint64_t start = NowMs();
    out_->PutOutside(kProbeRequest, std::strlen(kProbeRequest));
    out_->Flush();
    ProbeReader reader(start, line_.probe_ms);
    for (uint64_t now = start; !reader.Done(now) && !in_->ended() && !stop_; now = NowMs()) {
        in_->Fill(MsUntil(reader.Deadline(), now));
        while (!in_->Empty())
            reader.Feed(static_cast<uint8_t>(in_->Get()), NowMs());
    }
    reader.Finish();
    in_->PutBack(before + reader.keys());
    answer_rest_ = reader.Rest(NowMs() + line_.probe_ms);
    const ProbeAnswers& answers = reader.answers();
    const ProbeVerdict verdict = Decide(answers, answers.Complete() ? reader.answered_ms() : NowMs() - start,
                                        line_.probe_ms);
    // Its answer to the last request says the terminal took all of it.
    if (answers.corner)
        writer_->Taken();
    out_->SetCaps(verdict.caps);
    if (verdict.cols > 0)
        out_->SetColumns(verdict.cols);
    Announce(verdict.text);
    if (verdict.cols > 0 && WindowBelow({static_cast<uint16_t>(verdict.cols), static_cast<uint16_t>(verdict.rows)},
                                        kMinCols, kMinRows)) {
        const std::string size = std::to_string(verdict.cols) + "x" + std::to_string(verdict.rows);
        SendNotice(ErrorMessage(KORVEL_ERR_TERMINAL_SMALL, size));
        stop_.Note(Stop::Failure(KORVEL_ERR_TERMINAL_SMALL, size));
    }
}

// The client's first report, made before any key, is the window the session
// starts in: too small, it ends the session as a too small console does.
// Every other report is a resize: too small, one line says so and the output
// is held; big enough, the screen is repainted at once.
void Uart8250::CheckWindow()
{
    const TelnetCodec* t = in_->telnet();
    if (t == nullptr || line_.kind() != LineKind::kTelnet)
        return;
    CheckTerminalType(*t);
    if (t->WindowChanges() == window_changes_)
        return;
    const bool first = window_changes_ == 0;
    window_changes_ = t->WindowChanges();
    // Full rows may wrap by themselves only in a window exactly as wide as
    // the screen; a window of unknown width (0) never wraps.
    out_->SetColumns(t->Window().width);
    auto size_of = [](WindowSize w) { return std::to_string(w.width) + "x" + std::to_string(w.height); };
    if (first && !keyed_ && WindowBelow(t->FirstWindow(), kMinCols, kMinRows)) {
        const std::string size = size_of(t->FirstWindow());
        SendNotice(ErrorMessage(KORVEL_ERR_TERMINAL_SMALL, size));
        stop_.Note(Stop::Failure(KORVEL_ERR_TERMINAL_SMALL, size));
        return;
    }
    if (WindowBelow(t->Window(), kMinCols, kMinRows))
        out_->Hold(ErrorMessage(KORVEL_ERR_TERMINAL_SMALL, size_of(t->Window())));
    else if (out_->held())
        out_->Release();
    else if (!first)
        out_->Repaint();
}

// Until the client names its terminal the line keeps the baseline: only
// "auto" takes what the name is known to do, and only once.
void Uart8250::CheckTerminalType(const TelnetCodec& t)
{
    if (!line_.caps_auto || terminal_typed_ || t.TerminalType().empty())
        return;
    terminal_typed_ = true;
    out_->SetCaps(CapsForTerminal(t.TerminalType()));
}

uint64_t Uart8250::IdleDeadline() const
{
    return std::max(opened_ms_, in_->last_data_ms()) + uint64_t{line_.idle_s} * 1000u;
}

// How long the wait for a key may sleep: for good, or until the idle limit.
int Uart8250::KeyWaitMs() const { return line_.idle_s == 0 ? -1 : MsUntil(IdleDeadline(), NowMs()); }

// Key bytes waiting to be taken are no idleness, whatever their age.
void Uart8250::CheckIdle()
{
    if (line_.idle_s == 0 || !in_->Empty() || Ready() || NowMs() < IdleDeadline())
        return;
    SendNotice(IdleNotice(line_.name, line_.idle_s));
    stop_.Note(Stop::SessionIdle());
}

// A line below what the terminal shows, in plain attributes and characters,
// before the program ends.
void Uart8250::SendNotice(const std::string& message)
{
    out_->Quiet();
    writer_->LimitWait(kNoticeWaitMs);
    out_->Flush();
    out_->Finish();
    std::string line = "\x1B[m\r\n" + Program() + ": " + message + "\r\n";
    writer_->Put(line.data(), line.size());
    writer_->Flush();
}

void Uart8250::Say(std::string_view text)
{
    if (!out_)
        return;
    std::string line = "\x1B[m" + std::string(text) + "\r\n";
    out_->Put(line.data(), line.size());
    out_->Flush();
}

void Uart8250::CheckInput()
{
    if (stop_)
        return;
    CheckWindow();
    if (stop_)
        return;
    Pump();
    if (in_->Empty() && in_->ended() && !Ready())
        Ended(in_->end_errno());
    if (!stop_)
        CheckIdle();
}

// Received bytes pass through the normaliser only as the library takes
// them, so that a flood still fills the reader and is dropped there.
void Uart8250::Pump()
{
    if (!keys_) {
        while (!decoded_ && !in_->Empty())
            decoded_ = utf8_.Feed(static_cast<uint8_t>(in_->Get()));
        return;
    }
    uint64_t now = NowMs();
    // A partial sequence is decided on what the line holds by then, not on
    // what a busy program has not read yet.
    if (std::optional<uint64_t> d = keys_->Deadline(); d && *d <= now && in_->Empty())
        in_->Fill(0);
    while (!keys_->HasByte() && !in_->Empty()) {
        const uint8_t raw = static_cast<uint8_t>(in_->Get());
        if (answer_rest_.open() && answer_rest_.Swallows(raw, now))
            continue;
        if (std::optional<uint8_t> b = utf8_.Feed(raw))
            keys_->Feed(*b, now);
    }
    // Bytes received and not fed yet still belong to what is pending.
    if (in_->Empty())
        keys_->Expire(in_->ended() ? UINT64_MAX / 2 : now);
}

// How long a wait for a byte may sleep: no limit, or until a partial key
// sequence is to be decided or a difference waiting for the line is to be
// looked at again (which this flushes when it is due).
int Uart8250::WaitLimit()
{
    if (out_->PaceDue() <= NowMs())
        out_->Flush();
    std::optional<uint64_t> deadline = keys_ ? keys_->Deadline() : std::nullopt;
    const uint64_t now = NowMs();
    return Sooner(deadline ? MsUntil(*deadline, now) : -1, MsUntil(out_->PaceDue(), now));
}

bool Uart8250::WaitInput(int ms)
{
    if (!Usable())
        return false;
    Start();
    if (stop_)
        return false;
    Pump();
    // Keys already waiting: lean mode may hold the output back a little.
    if (Ready()) {
        out_->Typing();
        return true;
    }
    const uint64_t until = ms < 0 ? kNoDeadline : NowMs() + static_cast<uint64_t>(ms);
    out_->Flush();
    for (;;) {
        CheckInput();
        if (stop_)
            return false;
        if (Ready())
            return true;
        uint64_t now = NowMs();
        if (now >= until)
            return false;
        const int limit = Sooner(MsUntil(until, now), Sooner(KeyWaitMs(), WaitLimit()));
        if (in_->Fill(limit, -1, RoomFd()) == FdReader::Wait::kWritable)
            out_->Flush();
    }
}

void Uart8250::EscapeWait(unsigned ms)
{
    if (!Usable())
        return;
    Start();
    const uint64_t until = EscapeWaitEnd(ms, line_.escdelay_ms, NowMs());
    out_->Flush();
    for (;;) {
        CheckInput();
        uint64_t now = NowMs();
        if (stop_ || Ready() || escape_alone_ || now >= until)
            break;
        if (in_->Fill(Sooner(MsUntil(until, now), WaitLimit()), -1, RoomFd()) == FdReader::Wait::kWritable)
            out_->Flush();
    }
    after_tx_ = false;
}

void Uart8250::Invalidate()
{
    if (out_ != nullptr)
        out_->Invalidate();
}

uint8_t Uart8250::LineStatus()
{
    bool after_tx = after_tx_;
    after_tx_ = false;
    bool escape_alone = escape_alone_;
    escape_alone_ = false;
    Pump();
    // Straight after a byte was sent the program is waiting to send the
    // next: no need to look at the line for that. Otherwise it looks for a
    // byte, perhaps in a loop of its own: what it sent goes out, and what
    // has arrived is taken in, without waiting.
    if (!Ready() && !after_tx && !escape_alone) {
        out_->Flush();
        in_->Fill(0);
        CheckInput();
    }
    uint8_t lsr = kLsrThrEmpty;
    if (out_->Pending() == 0)
        lsr |= kLsrTxIdle;
    if (Ready() && !escape_alone) {
        lsr |= kLsrDataReady;
        out_->Typing();
    }
    return lsr;
}

uint8_t Uart8250::Receive()
{
    Pump();
    if (!Ready()) {
        in_->Fill(0);
        CheckWindow();
        Pump();
    }
    if (Ready()) {
        bool alone = false;
        last_rx_ = keys_ ? keys_->NextByte(&alone) : *std::exchange(decoded_, std::nullopt);
        escape_alone_ = alone;
        keyed_ = true;
    }
    return last_rx_;
}

uint8_t Uart8250::Read(uint16_t offset)
{
    if (!Usable())
        return 0xFF;
    bool dlab = (lcr_ & kLcrDlab) != 0;
    switch (offset) {
    case kUartData: return dlab ? dll_ : Receive();
    case kUartIer: return dlab ? dlm_ : ier_;
    case kUartIir: return 0x01;  // no interrupt pending, no FIFO
    case kUartLcr: return lcr_;
    case kUartMcr: return mcr_;
    case kUartLsr: return LineStatus();
    case kUartMsr: return 0xB0;  // carrier, data set ready, clear to send
    case kUartScr: return scr_;
    default: return 0xFF;
    }
}

void Uart8250::Write(uint16_t offset, uint8_t value)
{
    if (!Usable())
        return;
    bool dlab = (lcr_ & kLcrDlab) != 0;
    switch (offset) {
    case kUartData:
        if (dlab) {
            dll_ = value;
        } else {
            Start();
            if (stop_)
                break;
            out_->Put(value);
            after_tx_ = true;
        }
        break;
    case kUartIer:
        if (dlab)
            dlm_ = value;
        else
            ier_ = value;
        break;
    case kUartLcr:
        lcr_ = value;
        // Speed and frame take effect once the divisor latch is closed.
        if ((value & kLcrDlab) == 0)
            Apply();
        break;
    case kUartMcr: mcr_ = value; break;
    case kUartScr: scr_ = value; break;
    default: break;  // FIFO control: the FIFO stays as it is
    }
}

void Uart8250::OnDelay()
{
    if (!is_open())
        return;
    out_->Flush();
    after_tx_ = false;
}

void Uart8250::Flush()
{
    if (out_ != nullptr)
        out_->Flush();
}

void Uart8250::Finish()
{
    if (out_ != nullptr)
        out_->Finish();
}

void Uart8250::Quiet()
{
    if (out_ != nullptr)
        out_->Quiet();
}

}  // namespace plat
