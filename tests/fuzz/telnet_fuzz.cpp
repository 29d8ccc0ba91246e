// Whatever a client sends: no crash, the same keys, answers and terminal
// type however the bytes are cut into reads, answers no longer than what
// asked for them (and one question for the terminal type), a terminal type
// that is a short printable name or none, and output escaping that the
// decoder undoes.
#include "telnet.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using plat::TelnetCodec;
using namespace plat::telnet;

struct Run {
    TelnetCodec codec;
    std::string data, reply;
    Run() { codec.Greeting(); }
};

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// What a codec answers to a refusal and to a request of every option, each
// asked of a copy: the same answers, every option in the same state.
std::string Answers(const TelnetCodec& codec)
{
    std::string all;
    for (const uint8_t verb : {kDont, kDo, kWont, kWill}) {
        TelnetCodec probe = codec;
        std::string in, data;
        for (int o = 0; o < 256; ++o)
            in += {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(o)};
        probe.Receive(in, data, all);
    }
    return all;
}

bool Same(const Run& a, const Run& b)
{
    return a.data == b.data && a.reply == b.reply && a.codec.TerminalType() == b.codec.TerminalType() &&
           a.codec.Window() == b.codec.Window() &&
           a.codec.FirstWindow() == b.codec.FirstWindow() && a.codec.WindowChanges() == b.codec.WindowChanges() &&
           Answers(a.codec) == Answers(b.codec);
}

const std::string kSendTerminalType = {'\xFF', '\xFA', '\x18', '\x01', '\xFF', '\xF0'};

// Only whole answers, only the options a character-mode server takes, and
// the question for the terminal type at most once.
bool WellFormed(const std::string& reply)
{
    bool asked = false;
    for (size_t i = 0; i < reply.size();) {
        if (reply.compare(i, kSendTerminalType.size(), kSendTerminalType) == 0) {
            if (asked)
                return false;
            asked = true;
            i += kSendTerminalType.size();
            continue;
        }
        if (reply.size() - i < 3)
            return false;
        const uint8_t verb = static_cast<uint8_t>(reply[i + 1]), opt = static_cast<uint8_t>(reply[i + 2]);
        if (static_cast<uint8_t>(reply[i]) != kIac || verb < kWill)
            return false;
        if (verb == kWill && opt != kEcho && opt != kSga && opt != kBinary)
            return false;
        if (verb == kDo && opt != kSga && opt != kBinary && opt != kNaws && opt != kTerminalType)
            return false;
        i += 3;
    }
    return true;
}

bool Printable(std::string_view name)
{
    for (const char c : name)
        if (c < 0x20 || c > 0x7E)
            return false;
    return name.size() <= plat::telnet::kMaxTerminalType;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::span<const uint8_t> in(bytes, size);

    Run whole;
    whole.codec.Receive(in, whole.data, whole.reply);
    Check(whole.data.size() <= size);
    Check(whole.reply.size() <= size + kSendTerminalType.size());
    Check(WellFormed(whole.reply));
    Check(Printable(whole.codec.TerminalType()));
    Check(whole.codec.WindowChanges() > 0 || whole.codec.Window() == plat::WindowSize{});

    Run single;
    for (size_t i = 0; i < size; ++i)
        single.codec.Receive(in.subspan(i, 1), single.data, single.reply);
    Check(Same(whole, single));

    // Cut points drawn from the input itself, empty reads included.
    Run cut;
    uint32_t seed = static_cast<uint32_t>(size) * 2654435761u;
    for (size_t i = 0; i < size && i < 8; ++i)
        seed = seed * 31 + bytes[i];
    for (size_t pos = 0; pos < size;) {
        seed = seed * 1103515245u + 12345u;
        const size_t n = std::min<size_t>(size - pos, (seed >> 16) % 9);
        cut.codec.Receive(in.subspan(pos, n), cut.data, cut.reply);
        pos += n;
    }
    Check(Same(whole, cut));

    // As output, the input comes back as the same keys bar CR padding.
    std::vector<uint8_t> escaped;
    plat::telnet::EscapeData(in, escaped);
    std::string expected;
    bool after_cr = false;
    for (const uint8_t b : in) {
        if (after_cr && (b == 0 || b == '\n')) {
            after_cr = false;
            continue;
        }
        after_cr = b == '\r';
        expected.push_back(static_cast<char>(b));
    }
    Run back;
    back.codec.Receive(escaped, back.data, back.reply);
    Check(back.data == expected && back.reply.empty());
    return 0;
}
