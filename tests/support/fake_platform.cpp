/*
 * Stands in for the keyboard, console, serial port and clock behind plat::Platform, so that code
 * under test runs from queues a test has filled. Simulated time ties the parts together: a
 * received byte carries its arrival time and stays hidden from PortIn until now_us reaches it, and
 * here it is Delay and WaitInput that move now_us on. A loop that polls without either would spin
 * forever, so a long run of empty polls throws ScriptEnded, as does a key read with no key left.
 */
#include "fake_platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "korvel/rxtx.h"
#include "korvel/uart.h"

namespace fake {

namespace {
// Consecutive empty line-status polls, with no wait for input or delay in
// between, after which the fake takes the code under test to be stuck: it
// polls for a byte that cannot come, since only a wait moves the clock.
constexpr unsigned kStuckPolls = 100000;
}  // namespace

// The platform installed before is kept for the destructor to put back, so fakes may nest if they
// are destroyed in reverse order.
FakePlatform::FakePlatform()
{
    previous_ = plat::Installed();
    plat::Install(this);
}

FakePlatform::~FakePlatform() { plat::Install(previous_); }

void FakePlatform::Keys(std::string_view s)
{
    for (unsigned char c : s)
        keys.push_back(c);
}

void FakePlatform::ExtKey(int scan)
{
    keys.push_back(0);
    keys.push_back(scan);
}

// Only the front of the queue is looked at, so arrivals must be added in time order; an early byte
// behind a late one has to wait for it.
void FakePlatform::Receive(uint8_t b, uint64_t at_us) { rx_.push_back({at_us, b}); }

void FakePlatform::ReceiveNow(std::string_view bytes)
{
    for (unsigned char c : bytes)
        rx_.push_back({now_us, c});
}

std::vector<PortAccess> FakePlatform::Writes() const
{
    std::vector<PortAccess> w;
    for (const auto& a : log)
        if (a.write)
            w.push_back(a);
    return w;
}

void FakePlatform::ConsoleByte(uint8_t b) { console.push_back(static_cast<char>(b)); }

int FakePlatform::Getch()
{
    ++getch_calls;
    // The hook runs before the empty check, so a key it adds can be taken by this same call.
    if (on_getch)
        on_getch();
    if (keys.empty())
        throw ScriptEnded{"keyboard script ended"};
    int k = keys.front();
    keys.pop_front();
    return k;
}

void FakePlatform::PutLine(const char* text)
{
    lines.emplace_back(text);
    local += text;
    local += '\n';
}

void FakePlatform::PutText(const char* text) { local += text; }

bool FakePlatform::ReadInt(int16_t* out)
{
    if (answers.empty())
        return false;
    auto a = answers.front();
    answers.pop_front();
    if (!a)
        return false;
    *out = *a;
    return true;
}

uint8_t FakePlatform::PortIn(uint16_t port)
{
    // A port below base wraps to a large offset, matches no register and reads 0xFF.
    uint16_t off = static_cast<uint16_t>(port - base);
    uint8_t v = 0xFF;
    switch (off) {
    case kUartData:
        if (!rx_.empty() && rx_.front().at_us <= now_us) {
            v = rx_.front().byte;
            rx_.pop_front();
        } else {
            v = 0;
        }
        break;
    case kUartLcr:
        v = line_control;
        break;
    case kUartLsr: {
        bool ready = ByteDue();
        if (ready)
            empty_polls_ = 0;
        else if (++empty_polls_ >= kStuckPolls)
            throw ScriptEnded{"the line was polled for a byte without a wait for input"};
        // With busy_polls at 2, the two status reads after a sent byte show the transmitter busy
        // and the third shows it empty.
        bool thre = busy_left_ == 0;
        if (!thre)
            --busy_left_;
        v = static_cast<uint8_t>((ready ? kLsrDataReady : 0) | (thre ? kLsrThrEmpty | kLsrTxIdle : 0));
        break;
    }
    default:
        break;
    }
    log.push_back({off, v, false, now_us});
    return v;
}

void FakePlatform::PortOut(uint16_t port, uint8_t value)
{
    uint16_t off = static_cast<uint16_t>(port - base);
    log.push_back({off, value, true, now_us});
    // While the divisor latch bit is set, these offsets reach the baud divisor, so such writes
    // stay out of transmitted.
    bool dlab = (line_control & kLcrDlab) != 0;
    switch (off) {
    case kUartData:
        if (dlab) {
            divisor_low = value;
        } else {
            transmitted.push_back(static_cast<char>(value));
            busy_left_ = busy_polls;
            empty_polls_ = 0;  // a sender is not waiting for input
        }
        break;
    case kUartIer:
        if (dlab)
            divisor_high = value;
        break;
    case kUartLcr:
        line_control = value;
        break;
    default:
        break;
    }
}

void FakePlatform::Delay(unsigned ms)
{
    delays.push_back(ms);
    now_us += static_cast<uint64_t>(ms) * 1000;
    empty_polls_ = 0;
}

bool FakePlatform::WaitInput(uint16_t port, int ms)
{
    seam.push_back({SeamCall::kWaitInput, port, ms, console.size() + transmitted.size()});
    empty_polls_ = 0;
    const uint64_t limit_us = ms < 0 ? UINT64_MAX : now_us + static_cast<uint64_t>(ms) * 1000;
    if (port == kPortConsole) {
        // The keyboard's script has one time: when its keys are there.
        if (ms < 0) {
            // A wait without a limit succeeds even with no keys queued; the next Getch then gets
            // one from its hook or ends the script.
            now_us = std::max(now_us, keys_from_us);
            return true;
        }
        // With keys there from 5000 us and the clock at 0, a 3 ms wait stops at 3000 and fails; a
        // 10 ms wait stops at 5000 and succeeds.
        if (keys.empty() || keys_from_us > limit_us) {
            now_us = limit_us;
            return false;
        }
        now_us = std::max(now_us, keys_from_us);
        return true;
    }
    if (ByteDue())
        return true;
    if (rx_.empty() && on_line_wait)
        on_line_wait();
    // Looked at after the hook, which may have set it.
    if (ended)
        return true;
    if (rx_.empty()) {
        if (ms < 0)
            throw ScriptEnded{"serial line script ended"};
        now_us = limit_us;
        return false;
    }
    if (rx_.front().at_us > limit_us) {
        now_us = limit_us;
        return false;
    }
    now_us = std::max(now_us, rx_.front().at_us);
    return true;
}

void FakePlatform::EscapeWait(uint16_t port, unsigned ms)
{
    seam.push_back({SeamCall::kEscapeWait, port, static_cast<int>(ms), console.size() + transmitted.size()});
    Delay(ms);
}

void FakePlatform::Invalidate(uint16_t port) { seam.push_back({SeamCall::kInvalidate, port, 0, console.size() + transmitted.size()}); }

std::string Escaped(std::string_view bytes)
{
    std::string s;
    for (unsigned char c : bytes) {
        // The backslash goes out as \x5C, so an escape in the result cannot be confused with text
        // that held one.
        if (c == 27) {
            s += "\\e";
        } else if (c >= 32 && c < 127 && c != '\\') {
            s += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            s += buf;
        }
    }
    return s;
}

}  // namespace fake
