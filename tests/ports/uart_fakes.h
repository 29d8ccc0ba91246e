// Register-level models of the UARTs that the ports wrap as 8250s, as far
// as the wrappers use them, for the host's tests and fuzz target: Arm's
// PL011 and the STM32 USART. Each keeps what was written, and what the
// line brings in is queued by the test.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pl011_8250.h"
#include "usart_8250.h"

namespace fake {

struct Written {
    uint32_t offset, value;
};

// A PL011 with one-entry holding registers (FIFOs off) or FIFOs of 16.
struct Pl011 {
    std::deque<uint16_t> rx;  // the byte, and its errors from bit 8 up
    std::string tx;
    std::vector<Written> writes;
    uint32_t ibrd = 0, fbrd = 0, lcrh = 0, cr = 0x300, imsc = 0, ris = 0, rsr = 0;
    unsigned tx_full = 0;  // FR reads that still find no room
    unsigned busy = 0;     // FR reads that still find it sending
    uint32_t modem = 0;  // FR's CTS, DSR, DCD and RI bits

    uint32_t Read(uint32_t offset)
    {
        using namespace bare::pl011;
        switch (offset) {
        case kDr: {
            if (rx.empty())
                return 0;
            const uint16_t v = rx.front();
            rx.pop_front();
            rsr = (rsr & kErrOverrun) | ((v >> 8) & 0x07);
            return v;
        }
        case kRsrEcr: return rsr;
        case kFr: {
            const bool full = tx_full > 0, sending = full || busy > 0;
            tx_full -= full ? 1 : 0;
            busy -= busy > 0 ? 1 : 0;
            return modem | (sending ? kFrBusy : 0) | (rx.empty() ? kFrRxfe : 0) | (full ? kFrTxff : 0) |
                   (!sending ? kFrTxfe : 0);
        }
        case kIbrd: return ibrd;
        case kFbrd: return fbrd;
        case kLcrh: return lcrh;
        case kCr: return cr;
        case kImsc: return imsc;
        case kMis: return (ris | (rx.empty() ? 0 : kIntRx)) & imsc;
        default: return 0;
        }
    }

    void Write(uint32_t offset, uint32_t value)
    {
        using namespace bare::pl011;
        writes.push_back({offset, value});
        switch (offset) {
        case kDr:
            if ((cr & (kCrEnable | kCrTx)) == (kCrEnable | kCrTx))
                tx += static_cast<char>(value & 0xFF);
            break;
        case kRsrEcr: rsr = 0; break;
        case kIbrd: ibrd = value & 0xFFFF; break;
        case kFbrd: fbrd = value & 0x3F; break;
        case kLcrh: lcrh = value & 0xFF; break;
        case kCr: cr = value; break;
        case kImsc: imsc = value & 0x7FF; break;
        default: break;
        }
    }
};

// An STM32 USART: SR's errors stay until DR is read.
struct Usart {
    std::deque<uint8_t> rx;
    std::string tx;
    std::vector<Written> writes;
    uint32_t errors = 0;  // SR's PE, FE, NE, ORE
    uint32_t brr = 0, cr1 = 0, cr2 = 0, cr3 = 0;
    unsigned tx_full = 0;  // SR reads that still find no room
    unsigned sending = 0;  // SR reads that still find it sending

    uint32_t Read(uint32_t offset)
    {
        using namespace bare::usart;
        switch (offset) {
        case kSr: {
            const bool full = tx_full > 0, busy = full || sending > 0;
            tx_full -= full ? 1 : 0;
            sending -= sending > 0 ? 1 : 0;
            return errors | (rx.empty() ? 0 : kSrRxne) | (full ? 0 : kSrTxe) | (!busy ? kSrTc : 0);
        }
        case kDr: {
            errors = 0;
            if (rx.empty())
                return 0;
            const uint8_t v = rx.front();
            rx.pop_front();
            return v;
        }
        case kBrr: return brr;
        case kCr1: return cr1;
        case kCr2: return cr2;
        case kCr3: return cr3;
        default: return 0;
        }
    }

    void Write(uint32_t offset, uint32_t value)
    {
        using namespace bare::usart;
        writes.push_back({offset, value});
        switch (offset) {
        case kDr:
            if ((cr1 & (kCr1Enable | kCr1Tx)) == (kCr1Enable | kCr1Tx))
                tx += static_cast<char>(value & 0xFF);
            break;
        case kBrr: brr = value & 0xFFFF; break;
        case kCr1: cr1 = value & ~kCr1Break; break;  // the break bit clears itself
        case kCr2: cr2 = value; break;
        case kCr3: cr3 = value; break;
        default: break;
        }
    }
};

template <class Device>
struct Ref {
    Device* d;
    uint32_t Read(uint32_t offset) const { return d->Read(offset); }
    void Write(uint32_t offset, uint32_t value) const { d->Write(offset, value); }
};

}  // namespace fake
