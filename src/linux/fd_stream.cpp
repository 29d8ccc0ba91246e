/* SPDX-License-Identifier: MIT */
#include "fd_stream.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "proto/telnet.h"

namespace plat {

namespace {

// Moves bytes between descriptors and memory buffers, with timing taken from the monotonic clock.
// Input passes from Fill, which polls, through ReadOnce, which runs it through the telnet codec if
// one is set, to Append, which enforces the capacity. Output gathers in the writer until Send
// hands it to the kernel, when the buffer is full or on Flush. The two sides meet twice: telnet
// answers found while reading are queued on a writer, and a writer waiting for room can drain a
// reader.
uint64_t NowUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

}  // namespace

uint64_t NowMs() { return NowUs() / 1000u; }

int FdReader::Get()
{
    if (Empty())
        return -1;
    int b = buf_[pos_++];
    if (Empty()) {
        buf_.clear();
        pos_ = 0;
    }
    return b;
}

bool FdReader::DropRestOfLine()
{
    for (size_t i = pos_; i < buf_.size(); ++i) {
        if (buf_[i] != '\n' && buf_[i] != '\r')
            continue;
        // CR LF and CR NUL count as one line end: with CR, LF, '5' buffered, pos_ becomes 2 and
        // '5' is the next byte.
        if (buf_[i] == '\r' && i + 1 < buf_.size() && (buf_[i + 1] == '\n' || buf_[i + 1] == 0))
            ++i;
        pos_ = i + 1;
        return true;
    }
    return false;
}

void FdReader::Append(const uint8_t* p, size_t n)
{
    if (Empty()) {
        buf_.clear();
        pos_ = 0;
    }
    size_t held = buf_.size() - pos_;
    // PutBack inserts without looking at the capacity, so held can exceed it; the test keeps the
    // unsigned subtraction from wrapping. With capacity 100, 90 held and 30 arriving, 10 are taken
    // and 20 counted as dropped.
    size_t room = held >= capacity_ ? 0 : capacity_ - held;
    size_t take = n < room ? n : room;
    // Bytes already taken are erased only when the vector would outgrow the capacity, which spares
    // moving the rest on each append.
    if (pos_ > 0 && buf_.size() + take > capacity_) {
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
    }
    buf_.insert(buf_.end(), p, p + take);
    dropped_ += n - take;
}

FdReader::Got FdReader::ReadOnce()
{
    uint8_t tmp[4096];
    ssize_t n = read(fd_, tmp, sizeof tmp);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return Got::kNothing;
    // A short read means the descriptor was emptied; a full 4096 bytes may have left more behind.
    if (n > 0 && static_cast<size_t>(n) < sizeof tmp)
        drained_us_ = NowUs();
    if (n <= 0) {
        // End of file, or EIO from a terminal that has hung up.
        end_errno_ = n < 0 ? errno : 0;
        ended_ = true;
        return Got::kEnded;
    }
    if (telnet_ == nullptr) {
        last_data_ms_ = NowMs();
        Append(tmp, static_cast<size_t>(n));
        return Got::kBytes;
    }
    data_.clear();
    // Both states are noted before Receive, so that the comparison afterwards shows what this one
    // read changed.
    const uint32_t changes = telnet_->WindowChanges();
    const bool coming = telnet_->TerminalTypeComing();
    telnet_->Receive(std::span<const uint8_t>(tmp, static_cast<size_t>(n)), data_, reply_);
    if (!reply_.empty() && reply_to_ != nullptr) {
        reply_to_->PutCommand(reply_);
        reply_.clear();
    }
    // Key bytes outrank a window report, and that outranks a terminal type, since one read gives
    // one result.
    if (data_.empty()) {
        if (telnet_->WindowChanges() != changes)
            return Got::kWindow;
        return coming && !telnet_->TerminalTypeComing() ? Got::kNamed : Got::kNothing;
    }
    last_data_ms_ = NowMs();
    Append(reinterpret_cast<const uint8_t*>(data_.data()), data_.size());
    return Got::kBytes;
}

bool FdReader::DrainedWithin(uint64_t us) const { return drained_us_ != 0 && NowUs() - drained_us_ <= us; }

void FdReader::Drain()
{
    // At most 64 reads, so a far end that never stops sending cannot keep the writer from its own
    // output. The poll before each read keeps a blocking descriptor from stalling here.
    for (int i = 0; i < 64 && !ended_; ++i) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || ReadOnce() == Got::kEnded)
            return;
    }
}

FdReader::Wait FdReader::Fill(int timeout_ms, int wake_fd, int room_fd)
{
    if (ended_)
        return Wait::kEnded;
    // Fixed once, so that signals and reads without a result do not restart the wait: of 500 ms,
    // 300 are left after a fruitless read at 200.
    uint64_t deadline = timeout_ms < 0 ? 0 : NowMs() + static_cast<uint64_t>(timeout_ms);
    for (;;) {
        int wait = timeout_ms;
        if (timeout_ms > 0) {
            uint64_t now = NowMs();
            wait = now >= deadline ? 0 : static_cast<int>(deadline - now);
        }
        // A descriptor of -1 is passed over by poll.
        pollfd fds[3] = {{fd_, POLLIN, 0}, {wake_fd, POLLIN, 0}, {room_fd, POLLOUT, 0}};
        pollfd& p = fds[0];
        int r = poll(fds, room_fd >= 0 ? 3 : wake_fd >= 0 ? 2 : 1, wait);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            end_errno_ = errno;
            ended_ = true;
            return Wait::kEnded;
        }
        if (r == 0)
            return Wait::kTimeout;
        // Pending input goes before a wake-up. wake_fd is not read here, so emptying it is left to
        // the caller.
        if (p.revents == 0 && (fds[1].revents & POLLIN) != 0)
            return Wait::kWoken;
        // Errors on room_fd count too, not only POLLOUT, so the wait does not spin on a broken
        // line.
        if (p.revents == 0 && fds[2].revents != 0)
            return Wait::kWritable;
        if ((p.revents & POLLNVAL) != 0) {
            end_errno_ = EBADF;
            ended_ = true;
            return Wait::kEnded;
        }
        Got got = ReadOnce();
        // Answers to the client's commands go out at once, even while the
        // program only waits for a key.
        if (reply_to_ != nullptr && reply_to_->HasCommands())
            reply_to_->Flush();
        if (got == Got::kBytes)
            return Wait::kData;
        if (got == Got::kEnded)
            return Wait::kEnded;
        if (got == Got::kWindow)
            return Wait::kWindow;
        if (got == Got::kNamed)
            return Wait::kNamed;
    }
}

void FdWriter::Put(const char* p, size_t n)
{
    // Escaping can double a byte, so telnet data goes through the single-byte Put.
    if (telnet_) {
        for (size_t i = 0; i < n; ++i)
            Put(static_cast<uint8_t>(p[i]));
        return;
    }
    // As byte by byte: sent whenever the buffer is full.
    while (n > 0) {
        if (buf_.size() >= capacity_)
            Send();
        // If Send held its bytes back, the buffer may still be full; then all the rest is taken
        // beyond the capacity, as a take of 0 would loop forever.
        const size_t take = std::min(n, capacity_ > buf_.size() ? capacity_ - buf_.size() : n);
        buf_.insert(buf_.end(), p, p + take);
        p += take;
        n -= take;
    }
}

// Commands stay apart from buf_ until Flush, so an answer queued by Drain in the middle of Send
// does not disturb the bytes being written.
void FdWriter::PutCommand(std::string_view bytes)
{
    // A client that floods us with requests while we cannot send gets no
    // more answers than this.
    if (commands_.size() < 4096)
        commands_.append(bytes);
}

void FdWriter::Flush()
{
    // Commands bypass the escaping, which would double their own 255 bytes.
    if (!commands_.empty()) {
        buf_.insert(buf_.end(), commands_.begin(), commands_.end());
        commands_.clear();
    }
    Send();
}

// False when the wait's limit passed first.
bool FdWriter::WaitWritable()
{
    const uint64_t deadline = wait_limit_ms_ < 0 ? 0 : NowMs() + static_cast<uint64_t>(wait_limit_ms_);
    for (;;) {
        int wait = -1;
        if (wait_limit_ms_ >= 0) {
            uint64_t now = NowMs();
            if (now >= deadline)
                return false;
            wait = static_cast<int>(deadline - now);
        }
        // A reader that has ended is left out, as its descriptor could make poll return at once
        // again and again.
        bool drain = drain_ != nullptr && !drain_->ended();
        pollfd fds[2] = {{fd_, POLLOUT, 0}, {drain ? drain_->fd() : -1, POLLIN, 0}};
        int r = poll(fds, drain ? 2 : 1, wait);
        // Any other poll error counts as writable, so that the next write meets the fault and Send
        // reports it.
        if (r < 0 && errno != EINTR)
            return true;
        if (r <= 0)
            continue;
        if (drain && fds[1].revents != 0)
            drain_->Drain();
        if (fds[0].revents != 0)
            return true;
    }
}

void FdWriter::Send()
{
    size_t done = 0;
    while (done < buf_.size() && !failed_) {
        ssize_t n = write(fd_, buf_.data() + done, buf_.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            if (baud_ != 0) {
                const uint64_t now = NowUs();
                // Ten bits a byte, in microseconds: 960 bytes at 9600 baud add 1000000. The time
                // is added to the end of earlier output, or to now if the line is idle.
                wire_free_us_ = std::max(wire_free_us_, now) + static_cast<uint64_t>(n) * 10000000u / baud_;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        int err = n < 0 ? errno : EIO;
        // Only the unsent tail is kept, for a later Flush to send from its start.
        if (n < 0 && err == EAGAIN && hold_ && !quiet_) {
            buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(done));
            holding_ = true;
            return;
        }
        if (n < 0 && err == EAGAIN) {
            if (WaitWritable())
                continue;
            err = ETIMEDOUT;
        }
        // Failure is final: later calls skip the loop and just discard what was gathered, so the
        // handler runs at most once.
        failed_ = true;
        holding_ = false;
        buf_.clear();
        if (!quiet_ && fail_ != nullptr)
            fail_(fail_ctx_, err);
        return;
    }
    holding_ = false;
    buf_.clear();
}

bool FdWriter::Writable() const
{
    pollfd p{fd_, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
}

uint64_t FdWriter::KernelQueued()
{
    if (count_ == Count::kUnknown) {
        struct stat st{};
        // Set before looking, so that a failed fstat or a regular file settles on no count and is
        // not examined again.
        count_ = Count::kNone;
        if (fstat(fd_, &st) == 0) {
            if (S_ISSOCK(st.st_mode) || (S_ISCHR(st.st_mode) && isatty(fd_) != 0))
                count_ = Count::kOutq;
            else if (S_ISFIFO(st.st_mode))
                count_ = Count::kInq;  // either end of a pipe counts its unread bytes
        }
    }
    int n = 0;
    if (count_ == Count::kNone)
        return 0;
    // TIOCOUTQ and SIOCOUTQ are one request, as are FIONREAD and SIOCINQ.
    if (ioctl(fd_, count_ == Count::kOutq ? TIOCOUTQ : FIONREAD, &n) != 0) {
        count_ = Count::kNone;
        return 0;
    }
    return n > 0 ? static_cast<uint64_t>(n) : 0;
}

uint64_t FdWriter::Queued()
{
    uint64_t on_wire = 0;
    if (baud_ != 0) {
        const uint64_t now = NowUs();
        // Rounded up, so a byte partly sent still counts: 500000 microseconds left at 9600 baud
        // are 480 bytes.
        if (wire_free_us_ > now)
            on_wire = ((wire_free_us_ - now) * baud_ + 9999999u) / 10000000u;
    }
    // The kernel's count and the wire estimate cover the same written bytes, so the larger is
    // used, not their sum.
    return buf_.size() + commands_.size() + std::max(KernelQueued(), on_wire);
}

}  // namespace plat
