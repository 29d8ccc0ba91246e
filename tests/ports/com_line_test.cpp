// A port's COM line on the host: the library's register accesses through
// ComLine onto a fake 8250, in each of the terminal's character sets.
#include "com_line.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// An 8250 with a receive queue and what was sent; line status as the
// library reads it, and the errors a test sets beside the next byte.
struct Fake8250 {
    // What the terminal typed, the next byte at the front.
    std::deque<uint8_t> rx;
    // Only what goes out on the wire: data written while the divisor latch is closed.
    std::string tx;
    std::vector<uint8_t> raw_writes;  // every write to offset 0, divisor included
    uint8_t lcr = 0;
    uint8_t pending_errors = 0;

    // A data read with nothing queued gives 0, as does any register not modelled here.
    uint8_t In(uint8_t offset)
    {
        if (offset == kUartLsr) {
            // The transmitter is always empty and idle in this model, so a sender never has to
            // wait.
            uint8_t lsr = static_cast<uint8_t>(kLsrThrEmpty | kLsrTxIdle | (rx.empty() ? 0 : kLsrDataReady) | pending_errors);
            pending_errors = 0;  // reading the line status clears them
            return lsr;
        }
        if (offset == kUartLcr)
            return lcr;
        if (offset == kUartData && !rx.empty()) {
            uint8_t b = rx.front();
            rx.pop_front();
            return b;
        }
        return 0;
    }
    // Offset 0 is the data register or the low divisor byte, depending on the latch bit in the
    // last LCR written, so lcr has to be kept.
    void Out(uint8_t offset, uint8_t value)
    {
        if (offset == kUartLcr)
            lcr = value;
        if (offset == kUartData) {
            raw_writes.push_back(value);
            if ((lcr & kLcrDlab) == 0)
                tx += static_cast<char>(value);
        }
    }
};

// Holds only a pointer, so the temporary handed to a Line still reaches the test's own UART, which
// has to outlive that Line.
struct Ref {
    Fake8250* uart;
    uint8_t In(uint8_t offset) const { return uart->In(offset); }
    void Out(uint8_t offset, uint8_t value) const { uart->Out(offset, value); }
};

using Line = bare::ComLine<Ref, true>;

// What the library sends, byte by byte, after waiting for room as TxChar does.
void Send(Line& line, const std::string& bytes)
{
    for (char c : bytes) {
        // A failed assertion returns from this function, which is why it has to be void.
        ASSERT_NE(line.In(kUartLsr) & kLsrThrEmpty, 0);
        line.Out(kUartData, static_cast<uint8_t>(c));
    }
}

// What the library reads: every byte the line status offers.
std::string Receive(Line& line)
{
    // Stops at the first status without data ready. Bytes that form no character are taken off the
    // UART by then, without ever being offered.
    std::string got;
    while ((line.In(kUartLsr) & kLsrDataReady) != 0)
        got += static_cast<char>(line.In(kUartData));
    return got;
}

TEST(ComLine, TheLibrarysBytesReachTheTerminalInItsCharacterSet)
{
    struct Case {
        plat::Charset charset;
        std::string library;
        std::string wire;
        const char* what;
    };
    // In the DEC case 0xDA, 0xC4 and 0xBF become l, q and k after ESC ( 0. The blank goes out
    // while line drawing is still on, and ESC ( B comes only before the o, which would otherwise
    // be drawn as a line glyph.
    const std::vector<Case> cases = {
        {plat::Charset::kCp437, "\xC9\xCD\xBB \x1B[1;1H\x82", "\xC9\xCD\xBB \x1B[1;1H\x82", "code page 437 as it is"},
        {plat::Charset::kUtf8, "\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "frames in UTF-8"},
        {plat::Charset::kUtf8, "\x1B[7m\x10 \x82", "\x1B[7m\xE2\x96\xBA \xC3\xA9", "a low byte of the text as its glyph"},
        {plat::Charset::kAscii, "\xDA\xC4\xBF ok", "\x1B(0lqk \x1B(Bok", "DEC line drawing, then ASCII again"},
        {plat::Charset::kAscii, "\x1B[2J\x82", "\x1B[2Je", "a sequence passes, a letter as its closest"},
    };
    for (const Case& c : cases) {
        // A fresh UART and line for each case, so that no half-sent sequence or selected character
        // set carries over.
        Fake8250 uart;
        Line line(Ref{&uart}, c.charset);
        Send(line, c.library);
        EXPECT_EQ(uart.tx, c.wire) << c.what;
    }
}

TEST(ComLine, FinishLeavesTheTerminalInTheAsciiSet)
{
    Fake8250 uart;
    Line line(Ref{&uart}, plat::Charset::kAscii);
    // Leaves line drawing selected: the frame byte goes out as ESC ( 0 and q, with nothing after
    // it to switch back.
    Send(line, "\xC4");
    line.Finish();
    EXPECT_EQ(uart.tx, "\x1B(0q\x1B(B");
    line.Finish();
    EXPECT_EQ(uart.tx, "\x1B(0q\x1B(B") << "nothing more once back in ASCII";

    // A UTF-8 line never selects a line drawing set, so Finish has nothing to undo.
    Fake8250 utf8_uart;
    Line utf8(Ref{&utf8_uart}, plat::Charset::kUtf8);
    utf8.Finish();
    EXPECT_EQ(utf8_uart.tx, "");
}

TEST(ComLine, TheDivisorIsWrittenAsItIs)
{
    // SetCOM's writes with the divisor latch open, a divisor byte above 0x7F.
    Fake8250 uart;
    Line line(Ref{&uart}, plat::Charset::kUtf8);
    line.Out(kUartLcr, kLcrDlab);
    line.Out(kUartData, 0x82);
    line.Out(kUartLcr, kLcr8N1);
    line.Out(kUartData, 0x82);
    // The same 0x82 is written twice: as it is with the latch open, then as the UTF-8 pair 0xC3
    // 0xA9 once it is closed. raw_writes is compared because tx leaves out the divisor byte.
    EXPECT_EQ(uart.raw_writes, (std::vector<uint8_t>{0x82, 0xC3, 0xA9}));
}

TEST(ComLine, WhatAUtf8TerminalTypesArrivesInCodePage437)
{
    struct Case {
        std::string typed;
        std::string library;
        const char* what;
    };
    // "\xC3" "A" is split in two because a hex escape takes every hex digit after it and would run
    // on into the A.
    const std::vector<Case> cases = {
        {"\xC3\xA9", "\x82", "a character as its byte"},
        {"\x1B[B", "\x1B[B", "a key sequence in order"},
        {"\xE2\x82\xAC", "", "a character code page 437 lacks never arrives"},
        {"\xC3" "A", "A", "a character cut short is dropped, the next kept"},
        {"\xA9\xE2\x96\x91x", "\xB0x", "a stray continuation byte is dropped"},
    };
    for (const Case& c : cases) {
        Fake8250 uart;
        Line line(Ref{&uart}, plat::Charset::kUtf8);
        uart.rx.assign(c.typed.begin(), c.typed.end());
        EXPECT_EQ(Receive(line), c.library) << c.what;
        // Dropped bytes have to be taken off the UART as well, or they would block those behind
        // them.
        EXPECT_TRUE(uart.rx.empty()) << c.what;
    }
}

TEST(ComLine, DataReadyOnlyOnceACharacterIsWhole)
{
    Fake8250 uart;
    Line line(Ref{&uart}, plat::Charset::kUtf8);
    // 0xC3 opens a two-byte character, so there is nothing to offer until 0xA9 completes it as
    // 0x82.
    uart.rx.push_back(0xC3);
    EXPECT_FALSE(line.Ready()) << "half a character";
    EXPECT_TRUE(uart.rx.empty()) << "taken off the UART meanwhile";
    uart.rx.push_back(0xA9);
    EXPECT_TRUE(line.Ready());
    // Ready may fetch bytes but must not use up the finished character; only the data read below
    // does that.
    EXPECT_TRUE(line.Ready()) << "looking again keeps it";
    EXPECT_EQ(line.In(kUartData), 0x82);
    EXPECT_FALSE(line.Ready());
}

TEST(ComLine, LineErrorsSeenWhileTakingBytesAreReported)
{
    Fake8250 uart;
    Line line(Ref{&uart}, plat::Charset::kUtf8);
    // These three bytes are one character, 0xB0 in code page 437. The fake clears its errors on
    // the first status read, so the line has to hold on to the overrun while it fetches the other
    // two.
    uart.rx = {0xE2, 0x96, 0x91};
    uart.pending_errors = 0x02;  // an overrun beside the first byte
    EXPECT_EQ(line.In(kUartLsr) & (kLsrDataReady | 0x02), kLsrDataReady | 0x02);
    EXPECT_EQ(line.In(kUartData), 0xB0);
}

TEST(ComLine, CodePage437AndAsciiTerminalsTypeBytesAsTheyAre)
{
    for (plat::Charset charset : {plat::Charset::kCp437, plat::Charset::kAscii}) {
        Fake8250 uart;
        Line line(Ref{&uart}, charset);
        // 0xC3 0xA9 would merge into 0x82 on a UTF-8 line; here both bytes must arrive separately.
        uart.rx = {0x82, 0xC3, 0xA9, 0x1B};
        EXPECT_EQ(Receive(line), "\x82\xC3\xA9\x1B");
    }
}

}  // namespace
