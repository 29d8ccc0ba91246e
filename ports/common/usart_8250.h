/* SPDX-License-Identifier: MIT */
// An STM32 USART (F1, F2, F4: SR, DR, BRR, CR1 to CR3) as the 8250 the
// library drives: In and Out take the 8250's register offsets and values.
// The USART has no divisor latch, no line control byte and no modem
// control lines, so the wrapper keeps those registers and turns them into
// its set-up: the divisor into BRR, the frame into CR1 and CR2. It has 8-
// and 9-bit frames only: 7 data bits with parity go as 7 + parity in 8,
// 8 with parity as 9, and fewer bits or stick parity as 8N. The table of
// ports/README.md says what each offset does here.
//
// Regs: uint32_t Read(uint32_t offset), void Write(uint32_t offset,
// uint32_t value) on the USART's registers (Mmio32 on a board).
#pragma once

#include <stdint.h>

#include "uart_regs.h"

namespace bare {

namespace usart {
constexpr uint32_t kSr = 0x00, kDr = 0x04, kBrr = 0x08, kCr1 = 0x0C, kCr2 = 0x10, kCr3 = 0x14;
// Status.
constexpr uint32_t kSrParity = 1u << 0, kSrFraming = 1u << 1, kSrNoise = 1u << 2, kSrOverrun = 1u << 3,
                   kSrRxne = 1u << 5, kSrTc = 1u << 6, kSrTxe = 1u << 7;
constexpr uint32_t kSrErrors = kSrParity | kSrFraming | kSrNoise | kSrOverrun;
// Control 1.
constexpr uint32_t kCr1Break = 1u << 0, kCr1Rx = 1u << 2, kCr1Tx = 1u << 3, kCr1RxneIe = 1u << 5,
                   kCr1TxeIe = 1u << 7, kCr1ParityIe = 1u << 8, kCr1Odd = 1u << 9, kCr1Parity = 1u << 10,
                   kCr1NineBits = 1u << 12, kCr1Enable = 1u << 13;
// Control 2: two stop bits; control 3: errors interrupt.
constexpr uint32_t kCr2TwoStop = 2u << 12, kCr3ErrorIe = 1u << 0;
}  // namespace usart

template <class Regs>
class UsartAs8250 {
public:
    // clock_hz: the bus clock that feeds the USART (PCLK2 for USART1).
    constexpr UsartAs8250(Regs regs, uint32_t clock_hz) : regs_(regs), clock_hz_(clock_hz) {}

    const Regs& Registers() const { return regs_; }

    // The USART on, transmitting and receiving, 8N1 at 9600 baud, with no
    // interrupt: an 8250 as the library expects to find it.
    void Start()
    {
        divisor_ = kDivisor9600;
        lcr_ = kLcr8N1;
        Program();
    }

    uint8_t In(uint8_t offset)
    {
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
        case kUartMsr: return kModemLines;
        default: return scratch_;
        }
    }

    void Out(uint8_t offset, uint8_t value)
    {
        const bool latch = (lcr_ & kLcrDlab) != 0;
        switch (offset) {
        case kUartData:
            if (latch) {
                divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
            } else {
                regs_.Write(usart::kDr, value);
            }
            return;
        case kUartIer:
            if (latch) {
                divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | value << 8);
            } else {
                ier_ = value & 0x0F;
                Program();
            }
            return;
        case kUartLcr:
            lcr_ = value;
            Program();
            return;
        case kUartMcr: mcr_ = value & 0x1F; return;  // no modem lines to drive
        case kUartScr: scratch_ = value; return;
        default: return;  // FIFO control: the USART has none; LSR and MSR are read-only
        }
    }

private:
    static constexpr uint16_t kDivisor9600 = 12;
    // No modem lines: an 8250 whose CTS, DSR and DCD are on, as a
    // three-wire cable is usually strapped.
    static constexpr uint8_t kModemLines = u8250::kMsrCts | u8250::kMsrDsr | u8250::kMsrDcd;

    // Reading DR after SR clears the USART's errors: those not yet
    // reported are kept for the next line status read.
    uint8_t ReadData()
    {
        const uint32_t sr = regs_.Read(usart::kSr);
        errors_ |= static_cast<uint8_t>(Errors(sr) & ~reported_);
        reported_ = 0;
        return static_cast<uint8_t>(regs_.Read(usart::kDr));
    }

    // Each error once, as on an 8250, though the USART's stay set until
    // the byte is read.
    uint8_t LineStatus()
    {
        using namespace usart;
        const uint32_t sr = regs_.Read(kSr);
        const uint8_t now = Errors(sr);
        uint8_t lsr = static_cast<uint8_t>(errors_ | (now & ~reported_));
        reported_ |= now;
        errors_ = 0;
        if ((sr & kSrRxne) != 0)
            lsr |= kLsrDataReady;
        if ((sr & kSrTxe) != 0)
            lsr |= kLsrThrEmpty;
        if ((sr & kSrTc) != 0)
            lsr |= kLsrTxIdle;
        return lsr;
    }

    static uint8_t Errors(uint32_t sr)
    {
        using namespace usart;
        return static_cast<uint8_t>(((sr & kSrOverrun) != 0 ? u8250::kLsrOverrun : 0) |
                                    ((sr & kSrParity) != 0 ? u8250::kLsrParity : 0) |
                                    ((sr & (kSrFraming | kSrNoise)) != 0 ? u8250::kLsrFraming : 0));
    }

    uint8_t Identify()
    {
        using namespace usart;
        const uint32_t sr = regs_.Read(kSr);
        if ((ier_ & u8250::kIerLine) != 0 && (Errors(sr) & ~reported_) != 0)
            return u8250::kIirLine;
        if ((ier_ & u8250::kIerReceived) != 0 && (sr & kSrRxne) != 0)
            return u8250::kIirReceived;
        if ((ier_ & u8250::kIerTransmit) != 0 && (sr & kSrTxe) != 0)
            return u8250::kIirTransmit;
        return u8250::kIirNone;
    }

    // The divisor into BRR (16 times oversampling: the bus clock over the
    // baud rate), the frame and the interrupts into CR1 to CR3; the USART is
    // off while they change, once what it was sending has gone.
    void Program()
    {
        using namespace usart;
        while ((regs_.Read(kCr1) & kCr1Enable) != 0 && (regs_.Read(kSr) & kSrTc) == 0) {
        }
        regs_.Write(kCr1, 0);
        if (divisor_ != 0) {
            const uint32_t brr = ScaledByDivisor(clock_hz_ / 4, divisor_);
            regs_.Write(kBrr, brr > 0xFFFF ? 0xFFFF : brr);
        }
        regs_.Write(kCr2, (lcr_ & u8250::kLcrTwoStop) != 0 ? kCr2TwoStop : 0);
        regs_.Write(kCr3, (ier_ & u8250::kIerLine) != 0 ? kCr3ErrorIe : 0);
        uint32_t cr1 = kCr1Enable | kCr1Tx | kCr1Rx;
        const bool parity = (lcr_ & u8250::kLcrParity) != 0 && (lcr_ & u8250::kLcrStick) == 0;
        const unsigned bits = 5 + (lcr_ & u8250::kLcrWordBits);
        if (parity && bits >= 7) {
            cr1 |= kCr1Parity | ((lcr_ & u8250::kLcrEven) == 0 ? kCr1Odd : 0) | (bits == 8 ? kCr1NineBits : 0);
            if ((ier_ & u8250::kIerLine) != 0)
                cr1 |= kCr1ParityIe;
        }
        if ((ier_ & u8250::kIerReceived) != 0)
            cr1 |= kCr1RxneIe;
        if ((ier_ & u8250::kIerTransmit) != 0)
            cr1 |= kCr1TxeIe;
        // A break is one break frame here, sent when the bit is set (the
        // USART clears its own bit once it has).
        if ((lcr_ & u8250::kLcrBreak) != 0)
            cr1 |= kCr1Break;
        regs_.Write(kCr1, cr1);
    }

    Regs regs_;
    uint32_t clock_hz_;
    uint16_t divisor_ = 0;
    uint8_t lcr_ = 0;
    uint8_t ier_ = 0;
    uint8_t mcr_ = 0;
    uint8_t scratch_ = 0;
    uint8_t errors_ = 0;    // taken from SR before a byte was read, not yet reported
    uint8_t reported_ = 0;  // set in SR and reported, until the byte is read
};

}  // namespace bare
