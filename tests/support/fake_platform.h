// Test fakes behind the platform seam: a scripted keyboard and dialogue, a
// console that captures every byte, a fake 8250 UART that logs every register
// access and delivers scripted bytes on a simulated clock, and a delay that
// advances that clock instead of sleeping.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvel/platform.h"
#include "korvel/uart.h"

namespace fake {

// Thrown when a test's script runs out while the code under test still
// waits for input; the test then fails with a clear reason.
struct ScriptEnded {
    const char* what;
};

// A call through which the library tells the platform what it is doing.
struct SeamCall {
    enum Kind { kWaitInput, kEscapeWait, kInvalidate };
    Kind kind;
    uint16_t port;
    int ms;  // WaitInput's limit, EscapeWait's time; 0 for Invalidate
    // Bytes sent so far, on the console and the line together, when the
    // call was made: where it falls in the output. Not compared.
    size_t sent = 0;
    bool operator==(const SeamCall& o) const { return kind == o.kind && port == o.port && ms == o.ms; }
};

struct PortAccess {
    uint16_t offset;  // from the UART base
    uint8_t value;
    bool write;
    uint64_t time_us;
    bool operator==(const PortAccess&) const = default;
};

class FakePlatform : public plat::Platform {
public:
    FakePlatform();
    ~FakePlatform() override;

    // Keyboard: getch values in order.
    void Key(int b) { keys.push_back(b); }
    void Keys(std::string_view s);
    void ExtKey(int scan);
    std::deque<int> keys;
    int getch_calls = 0;
    // The keyboard's keys are there from this simulated time on: a timed
    // wait for the console before it runs to its limit, or to this time.
    uint64_t keys_from_us = 0;
    // Called at the start of every Getch, before a key is taken: the program
    // waits for a key there, so a test may look at its output or add keys.
    std::function<void()> on_getch;

    // Start-up dialogue answers for ReadInt; nullopt is a failed conversion.
    std::deque<std::optional<int16_t>> answers;

    // Console output: bytes from ConsoleByte, and the local console text of
    // PutLine/PutText (fatal messages, dialogue), each line with its "\n".
    std::string console;
    std::string local;
    std::vector<std::string> lines;

    // UART at `base`. Received bytes arrive at absolute simulated times.
    uint16_t base = kCom1Base;
    void Receive(uint8_t b, uint64_t at_us);
    void ReceiveNow(std::string_view bytes);  // all already waiting
    // Called when the program says it waits for input on the line and
    // nothing is left to deliver, so that a test may look at what was sent
    // or have more bytes arrive; with none, a wait without a time limit ends
    // the script. A wait moves the clock on to the next arrival, or by its
    // time limit when the arrival is later.
    std::function<void()> on_line_wait;
    bool receiving() const { return !rx_.empty(); }
    std::vector<PortAccess> log;
    std::string transmitted;  // bytes written to the transmit register
    unsigned busy_polls = 0;  // LSR reads that show the transmitter busy before each byte
    uint8_t line_control = 0;
    uint8_t divisor_low = 0;
    uint8_t divisor_high = 0;
    uint64_t now_us = 0;
    std::vector<unsigned> delays;
    // WaitInput, EscapeWait and Invalidate in order, apart from the register
    // accesses and delays; an escape wait is a delay of its time too.
    std::vector<SeamCall> seam;
    void ClearLog() { log.clear(); }
    // Accesses with the UART base subtracted, writes only or all.
    std::vector<PortAccess> Writes() const;

    // plat::Platform
    void ConsoleByte(uint8_t b) override;
    int Getch() override;
    void PutLine(const char* text) override;
    void PutText(const char* text) override;
    bool ReadInt(int16_t* out) override;
    uint8_t PortIn(uint16_t port) override;
    void PortOut(uint16_t port, uint8_t value) override;
    void Delay(unsigned ms) override;
    bool WaitInput(uint16_t port, int ms) override;
    void EscapeWait(uint16_t port, unsigned ms) override;
    void Invalidate(uint16_t port) override;
    int64_t Millis() override { return static_cast<int64_t>(now_us / 1000); }
    // Set it (from on_getch or on_line_wait, say) and every later key read
    // answers kKeyHangup.
    bool ended = false;
    bool Ended() override { return ended; }
    // Mouse keys come with their cells (MouseReports); Click and Wheel type
    // them on the console, as the Linux platform delivers them.
    bool mouse = false;
    bool MouseReports(uint16_t) override { return mouse; }
    void Click(int col, int row) { keys.insert(keys.end(), {0, 0xF0, col + 1, row + 1}); }
    void Wheel(bool up, int col, int row) { keys.insert(keys.end(), {0, up ? 0xF1 : 0xF2, col + 1, row + 1}); }

private:
    bool ByteDue() const { return !rx_.empty() && rx_.front().at_us <= now_us; }

    struct Arrival {
        uint64_t at_us;
        uint8_t byte;
    };
    std::deque<Arrival> rx_;
    unsigned empty_polls_ = 0;
    unsigned busy_left_ = 0;
    plat::Platform* previous_ = nullptr;
};

// Bytes as a readable string for failure messages: ESC as "\e", others
// outside printable ASCII as \xNN.
std::string Escaped(std::string_view bytes);

}  // namespace fake
