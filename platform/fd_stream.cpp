/*
 * Reads and writes file descriptors through byte buffers, waiting in poll while there is nothing
 * to read or no room to write. Fill appends what one read returns and Get takes it byte by byte;
 * once ended_ is set, Fill returns kEnded without touching the descriptor. Flush sends the whole
 * buffer or, at the first hard error, drops it and tells the fail handler unless Quiet was called.
 */
#include "fd_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace plat {

uint64_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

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
        // CR LF and CR NUL count as one line end: in "ab", CR, LF, "cd" the CR is at 2, i steps to
        // 3 and reading goes on at 4, the "c".
        if (buf_[i] == '\r' && i + 1 < buf_.size() && (buf_[i + 1] == '\n' || buf_[i + 1] == 0))
            ++i;
        pos_ = i + 1;
        return true;
    }
    return false;
}

FdReader::Wait FdReader::Fill(int timeout_ms, int wake_fd)
{
    if (ended_)
        return Wait::kEnded;
    uint64_t deadline = timeout_ms < 0 ? 0 : NowMs() + static_cast<uint64_t>(timeout_ms);
    for (;;) {
        int wait = timeout_ms;
        if (timeout_ms > 0) {
            uint64_t now = NowMs();
            // A wait cut short by a signal starts again with only the time left: of 100 ms with 30
            // gone, 70.
            wait = now >= deadline ? 0 : static_cast<int>(deadline - now);
        }
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_fd, POLLIN, 0}};
        pollfd& p = fds[0];
        int r = poll(fds, wake_fd >= 0 ? 2 : 1, wait);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            end_errno_ = errno;
            ended_ = true;
            return Wait::kEnded;
        }
        if (r == 0)
            return Wait::kTimeout;
        // Input wins when both are ready. The wake descriptor is not read here, so it stays
        // readable until the caller drains it.
        if (p.revents == 0 && (fds[1].revents & POLLIN) != 0)
            return Wait::kWoken;
        if ((p.revents & POLLNVAL) != 0) {
            end_errno_ = EBADF;
            ended_ = true;
            return Wait::kEnded;
        }
        uint8_t tmp[4096];
        // A hang-up comes here too, since read still hands over bytes that arrived before it and
        // only then reports the end.
        ssize_t n = read(fd_, tmp, sizeof tmp);
        if (n > 0) {
            if (Empty()) {
                buf_.clear();
                pos_ = 0;
            }
            buf_.insert(buf_.end(), tmp, tmp + n);
            return Wait::kData;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // End of file, or EIO from a terminal that has hung up.
        end_errno_ = n < 0 ? errno : 0;
        ended_ = true;
        return Wait::kEnded;
    }
}

void FdWriter::Put(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        Put(static_cast<uint8_t>(p[i]));
}

void FdWriter::Flush()
{
    size_t done = 0;
    while (done < buf_.size() && !failed_) {
        ssize_t n = write(fd_, buf_.data() + done, buf_.size() - done);
        ++write_calls_;
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, -1);
            continue;
        }
        // Set before the handler runs, so that a Flush from within it writes nothing and just
        // empties the buffer.
        failed_ = true;
        int err = n < 0 ? errno : EIO;
        buf_.clear();
        if (!quiet_ && fail_ != nullptr)
            fail_(fail_ctx_, err);
        return;
    }
    buf_.clear();
}

}  // namespace plat
