/*
 * Acts as an 8250 UART towards a program that reads and writes its registers, and carries the
 * bytes over a terminal line or the process's standard streams. Read and Write open the line on
 * the first access, send data to out_ and take it from in_. Divisor and frame values collect in
 * dll_, dlm_ and lcr_ until Apply turns them into termios settings. LineStatus paces a polling
 * program: quiet_ and after_tx_, which sending and OnDelay also set, decide whether it waits for
 * input, only looks, or skips the line.
 */
#include "uart8250.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "errors.h"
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

uint32_t BaudOf(speed_t code)
{
    for (const SpeedCode& s : kSpeeds)
        if (s.code == code)
            return s.baud;
    return 0;
}

}  // namespace

// The frame bits are left out: a pty always keeps 8 bits without parity.
bool SameLine(const termios& a, const termios& b)
{
    constexpr tcflag_t kControl = CRTSCTS | CLOCAL | CREAD;
    return cfgetospeed(&a) == cfgetospeed(&b) && cfgetispeed(&a) == cfgetispeed(&b) &&
           (a.c_cflag & kControl) == (b.c_cflag & kControl) && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
           a.c_lflag == b.c_lflag;
}

speed_t SpeedForDivisor(uint16_t divisor)
{
    // Divisor 0 counts as 65536 on an 8250.
    double baud = 115200.0 / (divisor == 0 ? 65536.0 : divisor);
    // An entry replaces best only when strictly nearer, so a tie keeps the lower speed: divisor
    // 256 means 450 baud, 150 away from both 300 and 600, and gives B300.
    const SpeedCode* best = &kSpeeds[0];
    for (const SpeedCode& s : kSpeeds) {
        double d = s.baud > baud ? s.baud - baud : baud - s.baud;
        double bd = best->baud > baud ? best->baud - baud : baud - best->baud;
        if (d < bd)
            best = &s;
    }
    return best->code;
}

termios LineSettings(const termios& base, uint8_t lcr, speed_t speed)
{
    termios t = base;
    cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    static constexpr tcflag_t kSize[] = {CS5, CS6, CS7, CS8};
    // The low two bits pick 5 to 8 data bits. For lcr 0x1A they are 2, so CS7; 0x04 is clear, one
    // stop bit; 0x08 and 0x10 are set, even parity.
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
    // A blocking read waits for one byte without a timeout, so an idle line does not make it
    // return 0.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    return t;
}

Uart8250::~Uart8250()
{
    // Only a device that Open opened itself is released and closed here; the stdio descriptors are
    // borrowed. Release takes the descriptor, so it goes before close.
    if (!own_in_)
        return;
    tty::Release(own_in_->fd());
    close(own_in_->fd());
}

void Uart8250::OnWriteFail(void* ctx, int err) { static_cast<Uart8250*>(ctx)->HungUp(err); }

void Uart8250::HungUp(int err) { Fail(KORVEL_ERR_HANGUP, line_.name + " (" + line_.path + ")", err); }

void Uart8250::Open()
{
    if (line_.path == "stdio") {
        if (stdio_.take_over != nullptr)
            stdio_.take_over(stdio_.ctx);
        in_ = stdio_.in;
        out_ = std::make_unique<TermOutput>(stdio_.out, line_.charset, line_.wire);
        // Input that is no terminal, such as a pipe, does not set tty_fd_, and Apply then only
        // records what the program asks for.
        if (tty::Saved(in_->fd()) && tcgetattr(in_->fd(), &base_) == 0)
            tty_fd_ = in_->fd();
    } else {
        int fd = open(line_.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        int err = errno;
        // Reading the settings also proves that the path is a terminal. errno is kept before
        // close, which may overwrite it.
        if (fd >= 0 && tcgetattr(fd, &base_) != 0) {
            err = errno;
            close(fd);
            fd = -1;
        }
        if (fd < 0)
            Fail(KORVEL_ERR_LINE_OPEN, line_.name + " line " + line_.path, err);
        // Opened without waiting for carrier; from now on reads wait in poll.
        int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            Fail(KORVEL_ERR_LINE_OPEN, line_.name + " line " + line_.path, errno);
        if (!tty::Save(fd, -1))
            Fail(KORVEL_ERR_LINE_SETUP, line_.name + " line " + line_.path, errno);
        tty_fd_ = fd;
        own_in_ = std::make_unique<FdReader>(fd);
        own_writer_ = std::make_unique<FdWriter>(fd);
        in_ = own_in_.get();
        out_ = std::make_unique<TermOutput>(own_writer_.get(), line_.charset, line_.wire);
    }
    out_->writer().SetFailHandler(OnWriteFail, this);
    if (tty_fd_ >= 0) {
        // The registers start as the line is set now.
        tcflag_t size = base_.c_cflag & CSIZE;
        lcr_ = size == CS5 ? 0 : size == CS6 ? 1 : size == CS7 ? 2 : 3;
        if (base_.c_cflag & CSTOPB)
            lcr_ |= 0x04;
        if (base_.c_cflag & PARENB)
            lcr_ |= static_cast<uint8_t>(0x08 | ((base_.c_cflag & PARODD) ? 0 : 0x10) | ((base_.c_cflag & CMSPAR) ? 0x20 : 0));
        uint32_t baud = BaudOf(cfgetospeed(&base_));
        // A speed missing from the table comes back as 0 and starts as divisor 12, 9600 baud. 110
        // baud gives 1047, which is 0x0417: dll_ 0x17 and dlm_ 0x04.
        uint16_t div = baud == 0 ? 12 : static_cast<uint16_t>(115200 / baud);
        dll_ = static_cast<uint8_t>(div & 0xFF);
        dlm_ = static_cast<uint8_t>(div >> 8);
    }
}

void Uart8250::Apply()
{
    uint16_t divisor = static_cast<uint16_t>(dlm_ << 8 | dll_);
    // The mask drops the break and divisor latch bits, so a change in those alone does not set the
    // line again.
    uint8_t frame = lcr_ & kFrameBits;
    if (divisor == applied_divisor_ && frame == applied_frame_)
        return;
    applied_divisor_ = divisor;
    applied_frame_ = frame;
    if (tty_fd_ < 0)
        return;
    // Bytes queued before the change are flushed ahead of the new speed and frame.
    out_->Flush();
    termios t = LineSettings(base_, lcr_, SpeedForDivisor(divisor));
    // tcsetattr succeeds when any of the settings took, and fails on a pty
    // for a frame it cannot hold: what counts is what the line reads back.
    tty::Set(tty_fd_, t);
    termios now{};
    int err = tcgetattr(tty_fd_, &now) != 0 ? errno : 0;
    if (err != 0 || !SameLine(now, t))
        Fail(KORVEL_ERR_LINE_SETUP, line_.name + " line " + line_.path, err);
}

uint8_t Uart8250::LineStatus()
{
    // The mark lasts for one poll: the second status read after a sent byte looks at the line
    // again.
    bool after_tx = after_tx_;
    after_tx_ = false;
    // Straight after a byte was sent the program is waiting to send the
    // next: no need to look at the line for that.
    if (in_->Empty() && !after_tx) {
        // After kQuietPolls polls without input the program counts as idle. Queued output goes out
        // before the wait, since the other side may need it to answer.
        if (quiet_ >= kQuietPolls) {
            out_->Flush();
            in_->Fill(kIdleWaitMs);
        } else {
            in_->Fill(0);
        }
        if (in_->Empty() && in_->ended())
            HungUp(in_->end_errno());
    }
    uint8_t lsr = kLsrThrEmpty;
    if (out_->Pending() == 0)
        lsr |= kLsrTxIdle;
    if (!in_->Empty())
        lsr |= kLsrDataReady;
    else if (quiet_ < kQuietPolls)
        ++quiet_;
    return lsr;
}

uint8_t Uart8250::Receive()
{
    if (in_->Empty())
        in_->Fill(0);
    if (!in_->Empty()) {
        last_rx_ = static_cast<uint8_t>(in_->Get());
        quiet_ = 0;
    }
    // With nothing new received, the last byte is returned again.
    return last_rx_;
}

uint8_t Uart8250::Read(uint16_t offset)
{
    if (!is_open())
        Open();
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
    if (!is_open())
        Open();
    bool dlab = (lcr_ & kLcrDlab) != 0;
    switch (offset) {
    case kUartData:
        if (dlab) {
            dll_ = value;
        } else {
            out_->Put(value);
            quiet_ = 0;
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
        // Writing LCR 0x83, data 12, IER 0 and LCR 0x03 ends here with divisor 12: 9600 baud, 8
        // bits, no parity.
        lcr_ = value;
        // Speed and frame take effect once the divisor latch is closed.
        if ((value & kLcrDlab) == 0)
            Apply();
        break;
    // Kept for reading back only: DTR and RTS set here do not reach the line.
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
    // Polls after a pause start a new count, and the next one looks at the line even if a byte was
    // sent just before the pause.
    quiet_ = 0;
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
