/* SPDX-License-Identifier: MIT */
// Buffered byte streams over file descriptors: a reader that waits in the
// kernel (poll) and keeps what it has read for whoever asks next, and a
// writer that gathers bytes and hands them to the kernel in few writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "proto/telnet.h"

namespace plat {

class FdWriter;

uint64_t NowMs();

// No time limit, as a NowMs time.
constexpr uint64_t kNoDeadline = UINT64_MAX;

// A poll timeout for a wait until `when`: 0 once it has come, -1 for
// kNoDeadline.
constexpr int MsUntil(uint64_t when, uint64_t now)
{
    if (when == kNoDeadline)
        return -1;
    if (when <= now)
        return 0;
    return when - now > INT32_MAX ? INT32_MAX : static_cast<int>(when - now);
}

// The nearer of two poll timeouts, -1 being none.
constexpr int Sooner(int a, int b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return a < b ? a : b;
}

class FdReader {
public:
    // At most this many received bytes wait to be taken; past it, what
    // arrives while the program cannot take it is dropped and counted, as a
    // UART overrun drops it.
    static constexpr size_t kCapacity = 65536;

    explicit FdReader(int fd, size_t capacity = kCapacity) : fd_(fd), capacity_(capacity) {}
    int fd() const { return fd_; }

    // From now on what arrives is telnet: the key bytes are buffered, the
    // answers to the client's commands go to reply_to as commands.
    void SetTelnet(TelnetCodec* codec, FdWriter* reply_to)
    {
        telnet_ = codec;
        reply_to_ = reply_to;
    }
    TelnetCodec* telnet() const { return telnet_; }

    bool Empty() const { return pos_ == buf_.size(); }
    // Next buffered byte without taking it, or -1 when none is buffered.
    int Peek() const { return Empty() ? -1 : buf_[pos_]; }
    int Get();

    enum class Wait { kData, kTimeout, kEnded, kWoken, kWindow, kNamed, kWritable };
    // Waits up to timeout_ms (-1: no limit) for more bytes and buffers them;
    // kWoken, reading nothing, when wake_fd becomes readable first; kWindow
    // when a telnet client reported a new window size and sent no key byte,
    // kNamed when it named its terminal type (or refused to) and sent none;
    // kWritable when room_fd can take bytes again (a line its far end had
    // stopped).
    Wait Fill(int timeout_ms, int wake_fd = -1, int room_fd = -1);
    // Input has ended (end of file, hang-up or a read error); what was
    // buffered before can still be taken.
    bool ended() const { return ended_; }
    int end_errno() const { return end_errno_; }

    // Drops buffered bytes up to and including the first line end (LF, CR,
    // or CR followed by LF or NUL); false, dropping nothing, when no line
    // end is buffered.
    bool DropRestOfLine();
    void DropAll() { pos_ = buf_.size(); }
    // Bytes taken out to look at them, put back before what is buffered.
    void PutBack(std::string_view bytes) { buf_.insert(buf_.begin() + static_cast<std::ptrdiff_t>(pos_), bytes.begin(), bytes.end()); }

    // Reads what the descriptor holds now, without waiting: the writer's way
    // to keep the far end moving while it waits to send.
    void Drain();
    // Bytes dropped because the buffer was full.
    uint64_t dropped() const { return dropped_; }
    // When a read last gave key bytes (NowMs), 0 before the first; telnet
    // commands and window reports are no key bytes.
    uint64_t last_data_ms() const { return last_data_ms_; }
    // A read found the descriptor emptied no more than `us` microseconds
    // ago: asking the kernel again so soon would tell nothing new.
    bool DrainedWithin(uint64_t us) const;

private:
    enum class Got { kBytes, kNothing, kEnded, kWindow, kNamed };
    // One read; appends what fits and counts the rest as dropped.
    Got ReadOnce();
    void Append(const uint8_t* p, size_t n);

    int fd_;
    size_t capacity_;
    std::vector<uint8_t> buf_;
    size_t pos_ = 0;
    bool ended_ = false;
    int end_errno_ = 0;
    uint64_t dropped_ = 0;
    uint64_t last_data_ms_ = 0;
    uint64_t drained_us_ = 0;  // when a read last took all there was (NowUs)
    TelnetCodec* telnet_ = nullptr;
    FdWriter* reply_to_ = nullptr;
    std::string data_, reply_;
};

class FdWriter {
public:
    // Called when the descriptor refuses bytes (closed pipe, hang-up).
    using FailFn = void (*)(void* ctx, int err);

    explicit FdWriter(int fd, size_t capacity = 16384) : fd_(fd), capacity_(capacity) { buf_.reserve(capacity); }
    int fd() const { return fd_; }
    void SetFailHandler(FailFn fn, void* ctx) { fail_ = fn; fail_ctx_ = ctx; }

    // While a write waits for the descriptor, what arrives on `in` is read
    // meanwhile, so that a far end blocked on sending to us can go on and
    // take our output (no deadlock); the descriptor should be non-blocking.
    void SetDrain(FdReader* in) { drain_ = in; }
    // Every 255 is sent twice, as telnet data.
    void SetTelnet(bool on) { telnet_ = on; }

    void Put(uint8_t b)
    {
        if (buf_.size() >= capacity_)
            Send();
        if (telnet_)
            telnet::EscapeData({&b, 1}, buf_);
        else
            buf_.push_back(b);
    }
    void Put(const char* p, size_t n);
    // Bytes sent as they are (telnet commands), at the next Flush, between
    // the data put before it and after it.
    void PutCommand(std::string_view bytes);
    bool HasCommands() const { return !commands_.empty(); }
    size_t Pending() const { return buf_.size() + commands_.size(); }
    void Flush();
    // From now on a failed write is not reported (the program is already on
    // its way out); what is gathered is still sent.
    void Quiet() { quiet_ = true; }
    // From now on a write that waits longer than this for the descriptor
    // gives up, as a failed write (ETIMEDOUT): a far end that takes nothing
    // cannot hold a program that is on its way out.
    void LimitWait(int ms) { wait_limit_ms_ = ms; }
    // A line with flow control: what the descriptor has no room for stays
    // gathered, instead of being waited for, while its far end holds it
    // stopped (Holding); a later Flush sends it. Not once Quiet.
    void HoldWhenFull(bool on) { hold_ = on; }
    bool Holding() const { return holding_; }
    // The descriptor would take bytes now.
    bool Writable() const;

    // The line's speed in baud, 0 when it has none that counts.
    void SetSpeed(uint32_t baud) { baud_ = baud; }
    // The far end has taken everything written so far (it answered the
    // last of it): nothing is left on the wire.
    void Taken() { wire_free_us_ = 0; }
    uint32_t speed() const { return baud_; }
    // Bytes handed over that the far end has not taken yet, as far as can be
    // told: what is gathered here, and the larger of the kernel's count (a
    // terminal's output queue; a socket's bytes unsent or unacknowledged,
    // where the receiver's buffer hides what it has not read; a pipe's
    // unread bytes; a pty tells nothing) and what the line's speed cannot
    // have carried yet.
    uint64_t Queued();

private:
    void Send();
    bool WaitWritable();
    uint64_t KernelQueued();

    int fd_;
    size_t capacity_;
    std::vector<uint8_t> buf_;
    std::string commands_;
    FdReader* drain_ = nullptr;
    bool telnet_ = false;
    FailFn fail_ = nullptr;
    void* fail_ctx_ = nullptr;
    bool quiet_ = false;
    bool failed_ = false;
    bool hold_ = false;
    bool holding_ = false;
    int wait_limit_ms_ = -1;
    // How the kernel counts the descriptor's queue, found at the first look.
    enum class Count : uint8_t { kUnknown, kOutq, kInq, kNone };
    Count count_ = Count::kUnknown;
    uint32_t baud_ = 0;
    // When what was written so far has left at the line's speed (NowUs).
    uint64_t wire_free_us_ = 0;
};

}  // namespace plat
