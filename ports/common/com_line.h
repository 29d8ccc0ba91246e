/* SPDX-License-Identifier: MIT */
// A COM line as the library reaches it through PortIn and PortOut: the
// UART's 8250 registers as they are, but for the data register, where the
// remote terminal's character set applies, as on a Linux line
// (UI_COMn_CHARSET): the library's code page 437 goes out as it is, in
// UTF-8, or in ASCII with DEC line drawing; from a UTF-8 terminal each typed
// character arrives as its code page 437 byte (a character the code page
// lacks, and broken UTF-8, never arrive). The conversions are the Linux
// platform's own (src/common).
//
// Uart is the line's 8250 (the real one, or a wrapper that makes another
// UART look like one): uint8_t In(uint8_t offset), void Out(uint8_t offset,
// uint8_t value).
#pragma once

#include <stdint.h>

#include "cp437_encode.h"
#include "korvel/uart.h"
#include "utf8_input.h"

namespace bare {

// The character set a build gives its COM lines (-DKORVEL_COM_CHARSET=).
#if defined(KORVEL_COM_CHARSET_UTF8)
inline constexpr plat::Charset kComCharset = plat::Charset::kUtf8;
#elif defined(KORVEL_COM_CHARSET_ASCII)
inline constexpr plat::Charset kComCharset = plat::Charset::kAscii;
#else
inline constexpr plat::Charset kComCharset = plat::Charset::kCp437;
#endif

// kChoosable: the character set may change at run time (the PC's question);
// otherwise it is the build's, and the conversions it does not use are left
// out of the kernel.
template <class Uart, bool kChoosable = false>
class ComLine {
public:
    constexpr explicit ComLine(Uart uart, plat::Charset charset = kComCharset) : uart_(uart) { SetCharset(charset); }

    constexpr void SetCharset(plat::Charset charset)
    {
        charset_ = kChoosable ? charset : kComCharset;
        input_ = plat::Utf8Input(charset_ == plat::Charset::kUtf8);
        held_ = -1;
    }
    constexpr plat::Charset Charset() const { return kChoosable ? charset_ : kComCharset; }
    Uart& Device() { return uart_; }
    const Uart& Device() const { return uart_; }

    uint8_t In(uint8_t offset)
    {
        if (!Converting() || (lcr_ & kLcrDlab) != 0)
            return uart_.In(offset);
        if (offset == kUartLsr) {
            uint8_t lsr = Pump();
            return static_cast<uint8_t>((lsr & ~kLsrDataReady) | (held_ >= 0 ? kLsrDataReady : 0));
        }
        if (offset == kUartData) {
            Pump();
            const int b = held_;
            held_ = -1;
            return static_cast<uint8_t>(b < 0 ? 0 : b);
        }
        return uart_.In(offset);
    }

    void Out(uint8_t offset, uint8_t value)
    {
        if (offset == kUartLcr)
            lcr_ = value;
        if (offset != kUartData || (lcr_ & kLcrDlab) != 0 || Charset() == plat::Charset::kCp437) {
            uart_.Out(offset, value);
            return;
        }
        char bytes[plat::kEncodedMax];
        const size_t n = Charset() == plat::Charset::kUtf8 ? utf8_.Put(value, bytes) : ascii_.Put(value, bytes);
        Send(bytes, n);
    }

    // Whether the library would find a byte now (what a wait looks at).
    bool Ready() { return (In(kUartLsr) & kLsrDataReady) != 0; }

    // Before the port's own text after the session: the ASCII set again.
    void Finish()
    {
        char bytes[plat::kEncodedMax];
        if (Charset() == plat::Charset::kAscii)
            Send(bytes, ascii_.Finish(bytes));
    }

private:
    bool Converting() const { return Charset() == plat::Charset::kUtf8; }

    // Takes bytes off the UART until a character for the library is
    // complete or the UART has none; the line status as last read, with
    // every error bit seen meanwhile.
    uint8_t Pump()
    {
        uint8_t lsr = uart_.In(kUartLsr);
        uint8_t errors = 0;
        while (held_ < 0 && (lsr & kLsrDataReady) != 0) {
            errors |= lsr & kLsrErrors;
            if (std::optional<uint8_t> b = input_.Feed(uart_.In(kUartData)))
                held_ = *b;
            lsr = uart_.In(kUartLsr);
        }
        return static_cast<uint8_t>(lsr | errors);
    }

    // Each byte waits for room (for the first the library has waited).
    void Send(const char* bytes, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            while ((uart_.In(kUartLsr) & kLsrThrEmpty) == 0) {
            }
            uart_.Out(kUartData, static_cast<uint8_t>(bytes[i]));
        }
    }

    static constexpr uint8_t kLsrErrors = 0x1E;  // overrun, parity, framing, break

    Uart uart_;
    plat::Charset charset_ = plat::Charset::kCp437;
    plat::Utf8Encoder utf8_;
    plat::AsciiEncoder ascii_;
    plat::Utf8Input input_;
    int held_ = -1;
    uint8_t lcr_ = 0;
};

}  // namespace bare
