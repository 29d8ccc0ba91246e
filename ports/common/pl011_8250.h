/* SPDX-License-Identifier: MIT */
// Arm's PL011 UART (Stellaris and Tiva parts, most Arm SoCs) as the 8250
// the library drives: In and Out take the 8250's register offsets and
// values, and turn them into the PL011's registers. What an 8250 holds that
// the PL011 has no register for (the line control byte with its divisor
// latch bit, the divisor, the scratch byte) the wrapper keeps. The table of
// ports/README.md says what each offset does here.
//
// Regs: uint32_t Read(uint32_t offset), void Write(uint32_t offset,
// uint32_t value) on the PL011's registers (Mmio32 on a board).
#pragma once

#include <stdint.h>

#include "uart_regs.h"

namespace bare {

namespace pl011 {
constexpr uint32_t kDr = 0x000, kRsrEcr = 0x004, kFr = 0x018, kIbrd = 0x024, kFbrd = 0x028, kLcrh = 0x02C,
                   kCr = 0x030, kImsc = 0x038, kMis = 0x040;
// Flags.
constexpr uint32_t kFrCts = 1u << 0, kFrDsr = 1u << 1, kFrDcd = 1u << 2, kFrBusy = 1u << 3, kFrRxfe = 1u << 4,
                   kFrTxff = 1u << 5, kFrTxfe = 1u << 7, kFrRi = 1u << 8;
// Errors, in the receive status register and beside each byte in DR (8 up).
constexpr uint32_t kErrFraming = 1u << 0, kErrParity = 1u << 1, kErrBreak = 1u << 2, kErrOverrun = 1u << 3;
// Line control.
constexpr uint32_t kLcrhBreak = 1u << 0, kLcrhParity = 1u << 1, kLcrhEven = 1u << 2, kLcrhTwoStop = 1u << 3,
                   kLcrhFifo = 1u << 4, kLcrhWordShift = 5, kLcrhStick = 1u << 7;
// Control.
constexpr uint32_t kCrEnable = 1u << 0, kCrLoop = 1u << 7, kCrTx = 1u << 8, kCrRx = 1u << 9, kCrDtr = 1u << 10,
                   kCrRts = 1u << 11, kCrOut1 = 1u << 12, kCrOut2 = 1u << 13;
// Interrupts: modem lines (0-3), receive (4), transmit (5), receive
// timeout (6), errors (7-10).
constexpr uint32_t kIntModem = 0x00F, kIntRx = 1u << 4, kIntTx = 1u << 5, kIntRxTimeout = 1u << 6,
                   kIntErrors = 0x780;
}  // namespace pl011

template <class Regs>
class Pl011As8250 {
public:
    // clock_hz: the UART's clock (UARTCLK), for the baud-rate divisor.
    constexpr Pl011As8250(Regs regs, uint32_t clock_hz) : regs_(regs), clock_hz_(clock_hz) {}

    const Regs& Registers() const { return regs_; }

    // The UART on, transmitting and receiving, 8N1 at 9600 baud, with no
    // interrupt: an 8250 as the library expects to find it.
    void Start()
    {
        divisor_ = kDivisor9600;
        lcr_ = kLcr8N1;
        Program();
    }

    uint8_t In(uint8_t offset)
    {
        using namespace pl011;
        const bool latch = (lcr_ & kLcrDlab) != 0;
        switch (offset) {
        case kUartData:
            if (latch)
                return static_cast<uint8_t>(divisor_);
            return ReadData();
        case kUartIer:
            return latch ? static_cast<uint8_t>(divisor_ >> 8) : ier_;
        case kUartIir: return Identify();
        case kUartLcr: return lcr_;
        case kUartMcr: return mcr_;
        case kUartLsr: return LineStatus();
        case kUartMsr: {
            const uint8_t lines = ModemLines();
            const uint8_t msr = ModemStatus(lines, modem_);
            modem_ = lines;
            return msr;
        }
        default: return scratch_;
        }
    }

    void Out(uint8_t offset, uint8_t value)
    {
        using namespace pl011;
        const bool latch = (lcr_ & kLcrDlab) != 0;
        switch (offset) {
        case kUartData:
            if (latch)
                divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
            else
                regs_.Write(kDr, value);
            return;
        case kUartIer:
            if (latch) {
                divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | value << 8);
            } else {
                ier_ = value & 0x0F;
                regs_.Write(kImsc, InterruptMask());
            }
            return;
        case kUartIir:  // the FIFO control register
            fifo_ = (value & u8250::kFcrFifo) != 0;
            Program();
            return;
        case kUartLcr:
            lcr_ = value;
            Program();
            return;
        case kUartMcr:
            mcr_ = value & 0x1F;
            regs_.Write(kCr, Control());
            return;
        case kUartLsr:
        case kUartMsr: return;  // read-only on an 8250 too
        default: scratch_ = value; return;
        }
    }

public:
    // The baud-rate divisor in 64ths as the PL011 holds it (16 bits and 6):
    // slower than that it cannot go.
    static constexpr uint32_t Slowest(uint32_t sixty_fourths) { return sixty_fourths > 0x3FFFFF ? 0x3FFFFF : sixty_fourths; }

private:
    static constexpr uint16_t kDivisor9600 = 12;

    uint8_t ReadData()
    {
        const uint32_t dr = regs_.Read(pl011::kDr);
        errors_ |= Errors(dr >> 8);
        return static_cast<uint8_t>(dr);
    }

    // Each error is reported once, by the first read of the line status
    // after it: those that came beside a byte read, and those the receive
    // status register holds (which that read clears).
    uint8_t LineStatus()
    {
        using namespace pl011;
        const uint32_t fr = regs_.Read(kFr);
        const uint32_t rsr = regs_.Read(kRsrEcr) & 0x0F;
        if (rsr != 0)
            regs_.Write(kRsrEcr, 0);
        uint8_t lsr = static_cast<uint8_t>(errors_ | Errors(rsr));
        errors_ = 0;
        if ((fr & kFrRxfe) == 0)
            lsr |= kLsrDataReady;
        if ((fr & kFrTxff) == 0)
            lsr |= kLsrThrEmpty;
        if ((fr & kFrTxfe) != 0 && (fr & kFrBusy) == 0)
            lsr |= kLsrTxIdle;
        return lsr;
    }

    static uint8_t Errors(uint32_t bits)
    {
        using namespace pl011;
        return static_cast<uint8_t>(((bits & kErrOverrun) != 0 ? u8250::kLsrOverrun : 0) |
                                    ((bits & kErrParity) != 0 ? u8250::kLsrParity : 0) |
                                    ((bits & kErrFraming) != 0 ? u8250::kLsrFraming : 0) |
                                    ((bits & kErrBreak) != 0 ? u8250::kLsrBreak : 0));
    }

    // The highest-priority cause the 8250 would name: line status, data,
    // transmitter.
    uint8_t Identify()
    {
        using namespace pl011;
        const uint32_t mis = regs_.Read(kMis);
        const uint8_t fifos = fifo_ ? u8250::kIirFifos : 0;
        if ((mis & kIntErrors) != 0)
            return fifos | u8250::kIirLine;
        if ((mis & (kIntRx | kIntRxTimeout)) != 0)
            return fifos | u8250::kIirReceived;
        if ((mis & kIntTx) != 0)
            return fifos | u8250::kIirTransmit;
        return fifos | u8250::kIirNone;
    }

    uint8_t ModemLines() const
    {
        using namespace pl011;
        const uint32_t fr = regs_.Read(kFr);
        return static_cast<uint8_t>(((fr & kFrCts) != 0 ? u8250::kMsrCts : 0) | ((fr & kFrDsr) != 0 ? u8250::kMsrDsr : 0) |
                                    ((fr & kFrRi) != 0 ? u8250::kMsrRi : 0) | ((fr & kFrDcd) != 0 ? u8250::kMsrDcd : 0));
    }

    uint32_t InterruptMask() const
    {
        using namespace pl011;
        return ((ier_ & u8250::kIerReceived) != 0 ? kIntRx | kIntRxTimeout : 0) |
               ((ier_ & u8250::kIerTransmit) != 0 ? kIntTx : 0) | ((ier_ & u8250::kIerLine) != 0 ? kIntErrors : 0) |
               ((ier_ & u8250::kIerModem) != 0 ? kIntModem : 0);
    }

    uint32_t Control() const
    {
        using namespace pl011;
        return kCrEnable | kCrTx | kCrRx | ((mcr_ & u8250::kMcrDtr) != 0 ? kCrDtr : 0) |
               ((mcr_ & u8250::kMcrRts) != 0 ? kCrRts : 0) | ((mcr_ & u8250::kMcrOut1) != 0 ? kCrOut1 : 0) |
               ((mcr_ & u8250::kMcrOut2) != 0 ? kCrOut2 : 0) | ((mcr_ & u8250::kMcrLoop) != 0 ? kCrLoop : 0);
    }

    uint32_t LineControl() const
    {
        using namespace pl011;
        return static_cast<uint32_t>(lcr_ & u8250::kLcrWordBits) << kLcrhWordShift |
               ((lcr_ & u8250::kLcrTwoStop) != 0 ? kLcrhTwoStop : 0) | ((lcr_ & u8250::kLcrParity) != 0 ? kLcrhParity : 0) |
               ((lcr_ & u8250::kLcrEven) != 0 ? kLcrhEven : 0) | ((lcr_ & u8250::kLcrStick) != 0 ? kLcrhStick : 0) |
               ((lcr_ & u8250::kLcrBreak) != 0 ? kLcrhBreak : 0) | (fifo_ ? kLcrhFifo : 0);
    }

    // The divisor and the frame into the PL011: with the UART off, once
    // what it was sending has gone; the line control write latches the
    // divisor. A divisor of 0 (none yet) leaves the speed as it was.
    void Program()
    {
        using namespace pl011;
        while ((regs_.Read(kCr) & kCrEnable) != 0 && (regs_.Read(kFr) & kFrBusy) != 0) {
        }
        regs_.Write(kCr, 0);
        if (divisor_ != 0) {
            const uint32_t sixty_fourths = Slowest(ScaledByDivisor(clock_hz_, divisor_));
            regs_.Write(kIbrd, sixty_fourths >> 6);
            regs_.Write(kFbrd, sixty_fourths & 0x3F);
        }
        regs_.Write(kLcrh, LineControl());
        regs_.Write(kCr, Control());
    }

    Regs regs_;
    uint32_t clock_hz_;
    uint16_t divisor_ = 0;
    uint8_t lcr_ = 0;
    uint8_t ier_ = 0;
    uint8_t mcr_ = 0;
    uint8_t scratch_ = 0;
    uint8_t errors_ = 0;  // beside bytes read, not yet reported
    uint8_t modem_ = 0;   // the lines at the last modem status read
    bool fifo_ = false;
};

}  // namespace bare
