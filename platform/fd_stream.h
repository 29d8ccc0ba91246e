// Buffered byte streams over file descriptors: a reader that waits in the
// kernel (poll) and keeps what it has read for whoever asks next, and a
// writer that gathers bytes and hands them to the kernel in few writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

uint64_t NowMs();

class FdReader {
public:
    explicit FdReader(int fd) : fd_(fd) {}
    int fd() const { return fd_; }

    bool Empty() const { return pos_ == buf_.size(); }
    // Next buffered byte without taking it, or -1 when none is buffered.
    int Peek() const { return Empty() ? -1 : buf_[pos_]; }
    int Get();

    enum class Wait { kData, kTimeout, kEnded, kWoken };
    // Waits up to timeout_ms (-1: no limit) for more bytes and buffers them;
    // kWoken, reading nothing, when wake_fd becomes readable first.
    Wait Fill(int timeout_ms, int wake_fd = -1);
    // Input has ended (end of file, hang-up or a read error); what was
    // buffered before can still be taken.
    bool ended() const { return ended_; }
    int end_errno() const { return end_errno_; }

    // Drops buffered bytes up to and including the first line end (LF, CR,
    // or CR followed by LF or NUL); false, dropping nothing, when no line
    // end is buffered.
    bool DropRestOfLine();
    void DropAll() { pos_ = buf_.size(); }

private:
    int fd_;
    std::vector<uint8_t> buf_;
    size_t pos_ = 0;
    bool ended_ = false;
    int end_errno_ = 0;
};

class FdWriter {
public:
    // Called when the descriptor refuses bytes (closed pipe, hang-up).
    using FailFn = void (*)(void* ctx, int err);

    explicit FdWriter(int fd, size_t capacity = 16384) : fd_(fd), capacity_(capacity) { buf_.reserve(capacity); }
    int fd() const { return fd_; }
    void SetFailHandler(FailFn fn, void* ctx) { fail_ = fn; fail_ctx_ = ctx; }

    void Put(uint8_t b)
    {
        if (buf_.size() >= capacity_)
            Flush();
        buf_.push_back(b);
    }
    void Put(const char* p, size_t n);
    size_t Pending() const { return buf_.size(); }
    void Flush();
    // From now on a failed write is not reported (the program is already on
    // its way out); what is gathered is still sent.
    void Quiet() { quiet_ = true; }

    unsigned write_calls() const { return write_calls_; }

private:
    int fd_;
    size_t capacity_;
    std::vector<uint8_t> buf_;
    FailFn fail_ = nullptr;
    void* fail_ctx_ = nullptr;
    bool quiet_ = false;
    bool failed_ = false;
    unsigned write_calls_ = 0;
};

}  // namespace plat
