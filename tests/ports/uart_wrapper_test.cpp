// The UART wrappers of the Arm ports on the host: what the library does to
// an 8250's registers (ports/README.md has the table), done to each
// wrapper over a model of the UART it wraps, and what the UART must then
// do or show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "uart_fakes.h"

namespace {

// The error bits of the 8250's line status register, which both kinds translate into their own
// UART's bits.
constexpr uint8_t kOverrun = 0x02, kParity = 0x04, kFraming = 0x08;

// What the typed tests need to know about a PL011: how to build its wrapper, bring about
// conditions on the line and read back the result in terms that UsartKind shares. A test written
// against these names runs on both UARTs.
struct Pl011Kind {
    using Device = fake::Pl011;
    using Wrapper = bare::Pl011As8250<fake::Ref<Device>>;
    static constexpr uint32_t kClock = 12500000;
    static Wrapper Make(Device& d) { return Wrapper(fake::Ref<Device>{&d}, kClock); }
    // A byte from the line, with 8250 error bits beside it.
    static void Receive(Device& d, uint8_t b, uint8_t errors = 0)
    {
        using namespace bare::pl011;
        // The model queues 16-bit entries with the byte below and its errors from bit 8 up, so the
        // error bits are shifted into place.
        uint16_t v = b;
        if (errors & kFraming)
            v |= kErrFraming << 8;
        if (errors & kParity)
            v |= kErrParity << 8;
        d.rx.push_back(v);
        // An overrun goes straight into the status register instead of travelling with the byte,
        // so it shows before the byte is read. Framing and parity errors show only afterwards.
        if (errors & kOverrun)
            d.rsr |= kErrOverrun;
    }
    // The model counts down by one with each flag register read, so 1000 stands for "stays full"
    // over the few reads a test makes.
    static void TxFull(Device& d, bool full) { d.tx_full = full ? 1000 : 0; }
    static void Sending(Device& d, bool busy) { d.busy = busy ? 1000 : 0; }
    // The speed as the UART holds it, and as it must be for a divisor.
    static uint32_t Speed(const Device& d) { return d.ibrd << 6 | d.fbrd; }
    // The PL011 divides its clock by 16 times the speed, in 64ths, and the speed is 115200 /
    // divisor, which gives 4 * clock * divisor / 115200. Divisor 12 gives 5208, that is 81 whole
    // and 24 64ths. The product passes 32 bits from divisor 86 on, hence the 4ull.
    static uint32_t SpeedFor(uint16_t divisor) { return Wrapper::Slowest(4ull * kClock * divisor / 115200); }
    static bool Enabled(const Device& d)
    {
        using namespace bare::pl011;
        return (d.cr & (kCrEnable | kCrTx | kCrRx)) == (kCrEnable | kCrTx | kCrRx);
    }
    static bool ReceiveInterrupt(const Device& d) { return (d.imsc & bare::pl011::kIntRx) != 0; }
    // Word length and parity as the UART frames them: data bits, 'N', 'E' or 'O'.
    static std::string Frame(const Device& d)
    {
        using namespace bare::pl011;
        // The two-bit word length field counts up from 5 data bits, so 3 means 8.
        std::string f = std::to_string(5 + ((d.lcrh >> kLcrhWordShift) & 3));
        // The even bit says something only while parity is on, so parity is looked at first.
        f += (d.lcrh & kLcrhParity) == 0 ? 'N' : (d.lcrh & kLcrhEven) != 0 ? 'E' : 'O';
        f += (d.lcrh & kLcrhTwoStop) != 0 ? '2' : '1';
        return f;
    }
};

// The same set of names for the STM32 USART, whose errors, speed and word length are kept
// differently.
struct UsartKind {
    using Device = fake::Usart;
    using Wrapper = bare::UsartAs8250<fake::Ref<Device>>;
    static constexpr uint32_t kClock = 84000000;
    static Wrapper Make(Device& d) { return Wrapper(fake::Ref<Device>{&d}, kClock); }
    static void Receive(Device& d, uint8_t b, uint8_t errors = 0)
    {
        using namespace bare::usart;
        d.rx.push_back(b);
        // The errors belong to the device and not to the byte: they show in the status register at
        // once and stay until the data register is read.
        d.errors |= (errors & kFraming ? kSrFraming : 0) | (errors & kParity ? kSrParity : 0) |
                    (errors & kOverrun ? kSrOverrun : 0);
    }
    static void TxFull(Device& d, bool full) { d.tx_full = full ? 1000 : 0; }
    static void Sending(Device& d, bool busy) { d.sending = busy ? 1000 : 0; }
    static uint32_t Speed(const Device& d) { return d.brr; }
    // BRR has 16 bits: slower than the bus clock over 65535 it cannot go.
    static uint32_t SpeedFor(uint16_t divisor)
    {
        // The register holds clock / speed: divisor 12 gives 84000000 * 12 / 115200 = 8750.
        // Divisor 96 would need 70000 and is held at 65535. The multiplication is done in 64 bits
        // because it passes 32 bits well before that.
        return static_cast<uint32_t>(std::min<uint64_t>(1ull * kClock * divisor / 115200, 0xFFFF));
    }
    static bool Enabled(const Device& d)
    {
        using namespace bare::usart;
        return (d.cr1 & (kCr1Enable | kCr1Tx | kCr1Rx)) == (kCr1Enable | kCr1Tx | kCr1Rx);
    }
    static bool ReceiveInterrupt(const Device& d) { return (d.cr1 & bare::usart::kCr1RxneIe) != 0; }
    // 8 data bits in 9 with parity; 7 in 8.
    static std::string Frame(const Device& d)
    {
        using namespace bare::usart;
        const bool parity = (d.cr1 & kCr1Parity) != 0;
        // The USART counts the parity bit as part of the word: 9 bits with parity are 8 of data, 8
        // with parity are 7, and 8 without are 8.
        std::string f = std::to_string(((d.cr1 & kCr1NineBits) != 0 ? 9 : 8) - (parity ? 1 : 0));
        f += !parity ? 'N' : (d.cr1 & kCr1Odd) != 0 ? 'O' : 'E';
        f += (d.cr2 & kCr2TwoStop) != 0 ? '2' : '1';
        return f;
    }
};

// Each test gets a fresh device model and a wrapper over it, for the kind it is instantiated with.
template <class Kind>
class UartWrapper : public ::testing::Test {
protected:
    typename Kind::Device device;
    // The wrapper reaches the device through a pointer, so device is declared first and outlives
    // it.
    typename Kind::Wrapper uart = Kind::Make(device);

    // SetCOM's sequence: LCR read, divisor latch open, divisor, LCR back, 8N1.
    void SetCom(uint16_t divisor)
    {
        // The old line control is read first so it can be put back with the latch closed, before
        // 8N1 is set.
        const uint8_t lcr = uart.In(kUartLcr);
        uart.Out(kUartLcr, static_cast<uint8_t>(lcr | kLcrDlab));
        uart.Out(kUartData, static_cast<uint8_t>(divisor & 0xFF));
        // With the latch open, offset 1 is the high divisor byte and not the interrupt enable.
        uart.Out(kUartIer, static_cast<uint8_t>(divisor >> 8));
        uart.Out(kUartLcr, lcr);
        uart.Out(kUartLcr, kLcr8N1);
    }
};

using Kinds = ::testing::Types<Pl011Kind, UsartKind>;
// Puts the UART's name in place of a bare index in the names of the typed tests.
class KindNames {
public:
    template <class T>
    static std::string GetName(int) { return std::is_same_v<T, Pl011Kind> ? "Pl011" : "Usart"; }
};
TYPED_TEST_SUITE(UartWrapper, Kinds, KindNames);

TYPED_TEST(UartWrapper, StartsAsTheLibraryFindsAnEightTwoFifty)
{
    // Members are reached through this-> because the fixture's base is a template that depends on
    // the tested type.
    this->uart.Start();
    EXPECT_TRUE(TypeParam::Enabled(this->device));
    // Divisor 12 is 115200 / 12 = 9600 baud, which must be in force before any SetCom.
    EXPECT_EQ(TypeParam::Speed(this->device), TypeParam::SpeedFor(12));
    EXPECT_EQ(TypeParam::Frame(this->device), "8N1");
    EXPECT_EQ(this->uart.In(kUartLcr), kLcr8N1);
    EXPECT_EQ(this->uart.In(kUartIer), 0);
    EXPECT_FALSE(TypeParam::ReceiveInterrupt(this->device));
}

TYPED_TEST(UartWrapper, SetComProgramsTheSpeedAndTheFrame)
{
    this->uart.Start();
    // 1 is the fastest speed, 115200 baud. From 96 on, the USART's register is already at its
    // limit, and 0xFFFF is beyond what the PL011's 16-bit whole part can hold.
    for (uint16_t divisor : {12, 1, 96, 384, 0x0FFF, 0xFFFF}) {
        this->SetCom(divisor);
        EXPECT_EQ(TypeParam::Speed(this->device), TypeParam::SpeedFor(divisor)) << "divisor " << divisor;
        EXPECT_EQ(TypeParam::Frame(this->device), "8N1");
        EXPECT_TRUE(TypeParam::Enabled(this->device));
    }
}

TYPED_TEST(UartWrapper, TheLatchAndTheDivisorReadBackAsWritten)
{
    auto& u = this->uart;
    u.Start();
    // Opens the latch while keeping 8N1, so the two writes that follow set the divisor 0x0234, low
    // byte first.
    u.Out(kUartLcr, kLcrDlab | kLcr8N1);
    EXPECT_EQ(u.In(kUartLcr), kLcrDlab | kLcr8N1);
    u.Out(kUartData, 0x34);
    u.Out(kUartIer, 0x02);
    EXPECT_EQ(u.In(kUartData), 0x34);
    EXPECT_EQ(u.In(kUartIer), 0x02);
    EXPECT_TRUE(this->device.tx.empty()) << "a divisor byte is not sent";
    u.Out(kUartLcr, kLcr8N1);
    // Closing the latch has to put the divisor into effect, in whatever form the UART holds it.
    EXPECT_EQ(TypeParam::Speed(this->device), TypeParam::SpeedFor(0x0234));
    EXPECT_EQ(u.In(kUartIer), 0) << "offset 1 is the interrupt enable again";
}

TYPED_TEST(UartWrapper, FramesAsTheLineControlByteAsks)
{
    struct Case {
        uint8_t lcr;
        const char* pl011;
        const char* usart;  // what a USART has nearest
    };
    // The low two bits of the LCR give the word length, 0x04 a second stop bit, 0x08 parity, 0x10
    // even and 0x20 stick. So 0x1A is 7E1. Plain 7N1 has no match on the USART, where 7 data bits
    // come only with parity, and becomes 8N1.
    const std::vector<Case> cases = {
        {0x03, "8N1", "8N1"}, {0x1B, "8E1", "8E1"}, {0x0B, "8O1", "8O1"}, {0x1A, "7E1", "7E1"},
        {0x07, "8N2", "8N2"}, {0x02, "7N1", "8N1"}, {0x3B, "8N1", "8N1"},  // stick parity: none on either
    };
    this->uart.Start();
    for (const Case& c : cases) {
        this->uart.Out(kUartLcr, c.lcr);
        const bool pl011 = std::is_same_v<TypeParam, Pl011Kind>;
        // The PL011 has stick parity as a bit of its own; the model shows it as none.
        if (pl011 && c.lcr == 0x3B)
            continue;
        // The cast to int makes the LCR print as a number, since a uint8_t would print as a
        // character.
        EXPECT_EQ(TypeParam::Frame(this->device), pl011 ? c.pl011 : c.usart) << "LCR " << int(c.lcr);
        // The LCR reads back as written even where the UART could only come near the frame.
        EXPECT_EQ(this->uart.In(kUartLcr), c.lcr);
    }
}

TYPED_TEST(UartWrapper, BytesGoOutAndComeInThroughTheDataRegister)
{
    auto& u = this->uart;
    u.Start();
    // After the start nothing has been received, and the transmitter is both empty and idle.
    EXPECT_EQ(u.In(kUartLsr) & (kLsrDataReady | kLsrThrEmpty | kLsrTxIdle), kLsrThrEmpty | kLsrTxIdle);
    u.Out(kUartData, 'k');
    // A byte above 0x7F shows that all 8 bits get through unchanged.
    u.Out(kUartData, 0xB3);
    EXPECT_EQ(this->device.tx, "k\xB3");
    TypeParam::Receive(this->device, 0x1B);
    TypeParam::Receive(this->device, '[');
    EXPECT_NE(u.In(kUartLsr) & kLsrDataReady, 0);
    EXPECT_EQ(u.In(kUartData), 0x1B);
    // The second byte has to be offered by itself once the first is taken, and the first must not
    // be offered again.
    EXPECT_NE(u.In(kUartLsr) & kLsrDataReady, 0);
    EXPECT_EQ(u.In(kUartData), '[');
    EXPECT_EQ(u.In(kUartLsr) & kLsrDataReady, 0);
}

TYPED_TEST(UartWrapper, TheTransmitterBitsFollowTheUart)
{
    auto& u = this->uart;
    u.Start();
    // A full transmitter is also still sending, so neither bit may be set.
    TypeParam::TxFull(this->device, true);
    EXPECT_EQ(u.In(kUartLsr) & (kLsrThrEmpty | kLsrTxIdle), 0) << "no room";
    TypeParam::TxFull(this->device, false);
    // There is room for another byte while the last one is still on its way out, so the two bits
    // must differ here.
    TypeParam::Sending(this->device, true);
    EXPECT_EQ(u.In(kUartLsr) & (kLsrThrEmpty | kLsrTxIdle), kLsrThrEmpty) << "room, still sending";
    TypeParam::Sending(this->device, false);
    EXPECT_EQ(u.In(kUartLsr) & (kLsrThrEmpty | kLsrTxIdle), kLsrThrEmpty | kLsrTxIdle);
}

// An error shows in one line status read, the first after it came (a
// PL011 tells a byte's own errors only once the byte is read).
TYPED_TEST(UartWrapper, EachLineErrorIsReportedOnce)
{
    auto& u = this->uart;
    u.Start();
    struct Case {
        uint8_t errors;
        const char* what;
    };
    constexpr uint8_t kErrors = kOverrun | kParity | kFraming;
    for (const Case& c : {Case{kFraming, "framing"}, Case{kParity, "parity"}, Case{kOverrun, "overrun"},
                          Case{kFraming | kOverrun, "framing and overrun"}}) {
        TypeParam::Receive(this->device, 'x', c.errors);
        // The status is read on both sides of the data read because the UARTs differ. The USART
        // shows its errors before it, while a PL011 shows framing and parity errors only after it.
        const uint8_t before = u.In(kUartLsr) & kErrors;
        EXPECT_EQ(u.In(kUartData), 'x');
        const uint8_t after = u.In(kUartLsr) & kErrors;
        // Together the two reads have to show exactly the errors set, and the next line makes sure
        // that none shows in both.
        EXPECT_EQ(before | after, c.errors) << c.what;
        EXPECT_EQ(before & after, 0) << c.what << ": reported twice";
        EXPECT_EQ(u.In(kUartLsr) & kErrors, 0) << c.what << ": still there";
    }
    // A byte read with no line status read before it.
    TypeParam::Receive(this->device, 'y', kParity);
    EXPECT_EQ(u.In(kUartData), 'y');
    // Reading the USART's data register clears its errors, so the wrapper has to pick them up
    // before it fetches the byte and keep them for this read.
    EXPECT_EQ(u.In(kUartLsr) & kErrors, kParity);
    EXPECT_EQ(u.In(kUartLsr) & kErrors, 0);
}

TYPED_TEST(UartWrapper, TheReceiveInterruptIsTheUartsOwnAndNamedInTheIdentification)
{
    auto& u = this->uart;
    u.Start();
    u.Out(kUartIer, bare::u8250::kIerReceived);
    EXPECT_EQ(u.In(kUartIer), bare::u8250::kIerReceived);
    EXPECT_TRUE(TypeParam::ReceiveInterrupt(this->device));
    // The upper bits are masked off because they tell of the FIFOs and not of the interrupt's
    // cause. Enabled but with nothing received, no cause may be named.
    EXPECT_EQ(u.In(kUartIir) & 0x0F, bare::u8250::kIirNone);
    TypeParam::Receive(this->device, 'a');
    EXPECT_EQ(u.In(kUartIir) & 0x0F, bare::u8250::kIirReceived);
    // Taking the byte removes the cause, so the identification goes back to none.
    u.In(kUartData);
    EXPECT_EQ(u.In(kUartIir) & 0x0F, bare::u8250::kIirNone);
    // SetCom writes 12 >> 8 = 0 to offset 1 with the latch open. Taken for the interrupt enable,
    // that write would turn the receive interrupt off.
    this->SetCom(12);
    EXPECT_TRUE(TypeParam::ReceiveInterrupt(this->device)) << "SetCOM leaves it on";
    u.Out(kUartIer, 0);
    EXPECT_FALSE(TypeParam::ReceiveInterrupt(this->device));
}

TYPED_TEST(UartWrapper, ScratchAndModemControlReadBack)
{
    auto& u = this->uart;
    u.Start();
    // Neither register needs a counterpart in the UART; the library must find what it wrote.
    u.Out(kUartScr, 0xA5);
    u.Out(kUartMcr, 0x0B);
    EXPECT_EQ(u.In(kUartScr), 0xA5);
    EXPECT_EQ(u.In(kUartMcr), 0x0B);
}

TEST(Pl011Wrapper, ModemControlDrivesTheLinesItHas)
{
    using namespace bare::pl011;
    fake::Pl011 d;
    auto u = Pl011Kind::Make(d);
    u.Start();
    u.Out(kUartMcr, bare::u8250::kMcrDtr | bare::u8250::kMcrRts | bare::u8250::kMcrLoop);
    // OUT1 and OUT2 are in the mask to show that they stay off when not asked for.
    EXPECT_EQ(d.cr & (kCrDtr | kCrRts | kCrLoop | kCrOut1 | kCrOut2), kCrDtr | kCrRts | kCrLoop);
    // The modem lines share the control register with the enable bits, so setting them must not
    // switch the UART off.
    EXPECT_TRUE(Pl011Kind::Enabled(d));
}

TEST(Pl011Wrapper, ModemStatusShowsTheLinesAndWhatChanged)
{
    using namespace bare::pl011;
    using namespace bare::u8250;
    fake::Pl011 d;
    auto u = Pl011Kind::Make(d);
    u.Start();
    EXPECT_EQ(u.In(kUartMsr), 0);
    d.modem = kFrCts | kFrDcd | kFrRi;
    // 0x01 and 0x08 are the change bits of CTS and DCD. A ring that starts sets no change bit;
    // only its end does.
    EXPECT_EQ(u.In(kUartMsr), kMsrCts | kMsrDcd | kMsrRi | 0x01 | 0x08) << "CTS and DCD came";
    EXPECT_EQ(u.In(kUartMsr), kMsrCts | kMsrDcd | kMsrRi) << "no change since";
    d.modem = kFrDsr;
    // CTS and DCD went (0x01, 0x08), DSR came (0x02) and the ring ended, so all four changes show
    // although only DSR is still on.
    EXPECT_EQ(u.In(kUartMsr), kMsrDsr | 0x01 | 0x02 | kMsrTrailingRi | 0x08);
}

TEST(Pl011Wrapper, TheFrameAndSpeedChangeWithTheUartOffAndIdle)
{
    using namespace bare::pl011;
    fake::Pl011 d;
    auto u = Pl011Kind::Make(d);
    u.Start();
    // Drops what Start wrote, so that the indices below count only the writes of this one LCR
    // change.
    d.writes.clear();
    u.Out(kUartLcr, kLcr8N1);
    // Off, divisor, then the line control that latches it, then on again.
    ASSERT_EQ(d.writes.size(), 5u);
    // The order matters: the UART has to be off before its divisor and frame change, and the PL011
    // takes a new divisor only when the line control is written after it. The model records writes
    // alone, so status reads made in between don't count.
    EXPECT_EQ(d.writes[0].offset, kCr);
    EXPECT_EQ(d.writes[0].value & kCrEnable, 0u);
    EXPECT_EQ(d.writes[1].offset, kIbrd);
    EXPECT_EQ(d.writes[2].offset, kFbrd);
    EXPECT_EQ(d.writes[3].offset, kLcrh);
    EXPECT_EQ(d.writes[4].offset, kCr);
    EXPECT_NE(d.writes[4].value & kCrEnable, 0u);
}

TEST(Pl011Wrapper, TheFifoControlTurnsTheFifosOn)
{
    using namespace bare::pl011;
    fake::Pl011 d;
    auto u = Pl011Kind::Make(d);
    u.Start();
    EXPECT_EQ(d.lcrh & kLcrhFifo, 0u) << "an 8250 starts without FIFOs";
    // Written, this offset is the FIFO control; read, it is the interrupt identification, which
    // then has to report the FIFOs as on.
    u.Out(kUartIir, bare::u8250::kFcrFifo);
    EXPECT_NE(d.lcrh & kLcrhFifo, 0u);
    EXPECT_EQ(u.In(kUartIir) & bare::u8250::kIirFifos, bare::u8250::kIirFifos);
}

TEST(UsartWrapper, NoModemLinesButCtsDsrAndDcdOn)
{
    fake::Usart d;
    auto u = UsartKind::Make(d);
    u.Start();
    // The lines a caller might wait for read as present, and with no change bits, since nothing on
    // them ever changes.
    EXPECT_EQ(u.In(kUartMsr), bare::u8250::kMsrCts | bare::u8250::kMsrDsr | bare::u8250::kMsrDcd);
    // There is no modem control to drive here, but the value still has to read back.
    u.Out(kUartMcr, bare::u8250::kMcrLoop);
    EXPECT_EQ(u.In(kUartMcr), bare::u8250::kMcrLoop);
}

}  // namespace
