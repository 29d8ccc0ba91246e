// The Arm ports' UART wrappers driven by any sequence of 8250 register
// accesses, bytes from the line (with errors) and changes of the UART's
// transmitter, over the models of the UARTs, each wrapper under a COM line
// in UTF-8: what the 8250 keeps reads back as written; data ready exactly
// when the UART has a byte; every byte written with the latch closed is
// sent, a divisor byte never; after a line control write the UART runs, at
// the divisor's speed; an error is reported at most once; and what the COM
// line hands the library is what the UTF-8 decoder makes of the bytes the
// UART took in.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "com_line.h"
#include "uart_fakes.h"
#include "utf8_input.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Pl011Side {
    fake::Pl011 d;
    bare::Pl011As8250<fake::Ref<fake::Pl011>> w{fake::Ref<fake::Pl011>{&d}, 12500000};
    void Receive(uint8_t b, uint8_t e)
    {
        d.rx.push_back(static_cast<uint16_t>(b | (e & 0x03) << 8));
        if (e & 0x04)
            d.rsr |= bare::pl011::kErrOverrun;
    }
    void Transmitter(uint8_t v) { d.tx_full = v & 0x0F, d.busy = v >> 4; }
    bool HasByte() const { return !d.rx.empty(); }
    size_t Sent() const { return d.tx.size(); }
    bool Running() const { return (d.cr & bare::pl011::kCrEnable) != 0; }
    uint32_t Speed() const { return d.ibrd << 6 | d.fbrd; }
    uint32_t SpeedFor(uint16_t divisor) const { return decltype(w)::Slowest(bare::ScaledByDivisor(12500000, divisor)); }
};

struct UsartSide {
    fake::Usart d;
    bare::UsartAs8250<fake::Ref<fake::Usart>> w{fake::Ref<fake::Usart>{&d}, 84000000};
    void Receive(uint8_t b, uint8_t e)
    {
        d.rx.push_back(b);
        d.errors |= e & 0x0F;
    }
    void Transmitter(uint8_t v) { d.tx_full = v & 0x0F, d.sending = v >> 4; }
    bool HasByte() const { return !d.rx.empty(); }
    size_t Sent() const { return d.tx.size(); }
    bool Running() const { return (d.cr1 & bare::usart::kCr1Enable) != 0; }
    uint32_t Speed() const { return d.brr; }
    uint32_t SpeedFor(uint16_t divisor) const
    {
        const uint32_t brr = bare::ScaledByDivisor(84000000 / 4, divisor);
        return brr > 0xFFFF ? 0xFFFF : brr;
    }
};

template <class Side>
void Run(const uint8_t* data, size_t size)
{
    Side side;
    side.w.Start();
    uint8_t lcr = kLcr8N1, scratch = 0;
    uint16_t divisor = 12;
    size_t thr_writes = 0;
    unsigned errors_in = 0, errors_out = 0;
    for (size_t i = 0; i + 2 < size; i += 3) {
        const uint8_t op = data[i] % 4, offset = data[i + 1] % 8, v = data[i + 2];
        const bool latch = (lcr & kLcrDlab) != 0;
        if (op == 0) {
            side.w.Out(offset, v);
            if (offset == kUartLcr)
                lcr = v;
            else if (offset == kUartScr)
                scratch = v;
            else if (offset == kUartData && latch)
                divisor = static_cast<uint16_t>((divisor & 0xFF00) | v);
            else if (offset == kUartIer && latch)
                divisor = static_cast<uint16_t>((divisor & 0x00FF) | v << 8);
            else if (offset == kUartData)
                ++thr_writes;
            if (offset == kUartLcr) {
                Check(side.Running());
                if (divisor != 0)
                    Check(side.Speed() == side.SpeedFor(divisor));
            }
        } else if (op == 1) {
            const bool had = side.HasByte();
            const uint8_t got = side.w.In(offset);
            if (offset == kUartLcr)
                Check(got == lcr);
            if (offset == kUartScr)
                Check(got == scratch);
            if (latch && offset == kUartData)
                Check(got == (divisor & 0xFF));
            if (latch && offset == kUartIer)
                Check(got == divisor >> 8);
            if (offset == kUartLsr) {
                Check(((got & kLsrDataReady) != 0) == had);
                for (uint8_t bit = 0x02; bit <= 0x10; bit <<= 1)
                    errors_out += (got & bit) != 0;
            }
        } else if (op == 2) {
            side.Receive(v, data[i + 1]);
            errors_in += (data[i + 1] & 0x0F) != 0 ? 3 : 0;  // overrun, parity, framing at most
        } else {
            side.Transmitter(v);
        }
        Check(side.Sent() == thr_writes);
        Check(errors_out <= errors_in);
    }
}

// The COM line over a wrapper: the library's reads against the decoder.
template <class Side>
void RunLine(const uint8_t* data, size_t size)
{
    Side side;
    side.w.Start();
    bare::ComLine<decltype(side.w)&, true> line{side.w, plat::Charset::kUtf8};
    plat::Utf8Input model;
    std::string want, got;
    for (size_t i = 0; i < size; ++i) {
        side.Receive(data[i], 0);
        if (auto b = model.Feed(data[i]))
            want += static_cast<char>(*b);
        if (i % 3 == 2 || i + 1 == size)
            while ((line.In(kUartLsr) & kLsrDataReady) != 0)
                got += static_cast<char>(line.In(kUartData));
    }
    Check(got == want);
    Check(!side.HasByte());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Run<Pl011Side>(data, size);
    Run<UsartSide>(data, size);
    RunLine<Pl011Side>(data, size);
    RunLine<UsartSide>(data, size);
    return 0;
}
