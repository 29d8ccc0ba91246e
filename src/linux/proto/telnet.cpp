/* SPDX-License-Identifier: MIT */
#include "telnet.h"

namespace plat {

using namespace telnet;

namespace {

struct Offer {
    uint8_t verb;
    uint8_t option;
};

// What a character-mode server asks for: it echoes, no go-aheads either way,
// 8-bit data both ways (code page 437), the client's window size, and the
// client's terminal type.
constexpr Offer kOffers[] = {
    {kWill, kEcho}, {kWill, kSga}, {kDo, kSga}, {kWill, kBinary}, {kDo, kBinary}, {kDo, kNaws},
    {kDo, kTerminalType},
};

constexpr bool Wanted(uint8_t verb, uint8_t option)
{
    for (const Offer& o : kOffers)
        if (o.verb == verb && o.option == option)
            return true;
    return false;
}

void Send(std::string& reply, uint8_t verb, uint8_t option)
{
    reply.push_back(static_cast<char>(kIac));
    reply.push_back(static_cast<char>(verb));
    reply.push_back(static_cast<char>(option));
}

}  // namespace

std::string TelnetCodec::Greeting()
{
    std::string out;
    for (const Offer& o : kOffers) {
        State& s = o.verb == kWill ? us_[o.option] : him_[o.option];
        if (s == State::kNo) {
            s = State::kWantYes;
            Send(out, o.verb, o.option);
        }
    }
    return out;
}

// RFC 1143 without its queue: we ask only at connect, so no request of ours
// is ever made while another is pending. Every refused request is refused
// again, as clients that send DO TIMING-MARK after an interrupt wait for it.
void TelnetCodec::Negotiate(uint8_t verb, uint8_t option, std::string& reply)
{
    const bool enable = verb == kWill || verb == kDo;
    const bool remote = verb == kWill || verb == kWont;
    State& s = remote ? him_[option] : us_[option];
    const uint8_t yes = remote ? kDo : kWill;
    const uint8_t no = remote ? kDont : kWont;

    if (enable) {
        switch (s) {
        case State::kNo:
            if (Wanted(yes, option)) {
                s = State::kYes;
                Send(reply, yes, option);
            } else {
                Send(reply, no, option);
            }
            break;
        case State::kYes:
            break;
        case State::kWantNo:
            s = State::kNo;
            break;
        case State::kWantYes:
            s = State::kYes;
            break;
        }
    } else {
        if (s == State::kYes)
            Send(reply, no, option);
        s = State::kNo;
    }
    // The name is asked for once: the first the client gives is the one it
    // prefers, and going through its list would cost a round trip a name.
    if (remote && option == kTerminalType && s == State::kYes && !terminal_type_asked_) {
        terminal_type_asked_ = true;
        reply += {static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kTerminalType),
                  static_cast<char>(kSend), static_cast<char>(kIac), static_cast<char>(kSe)};
    }
}

// Only an answer to our question, only the first, and only a name that is
// plain printable ASCII: anything else leaves the baseline in force.
void TelnetCodec::TakeTerminalType()
{
    if (!terminal_type_asked_ || terminal_type_answered_)
        return;
    terminal_type_answered_ = true;
    const size_t n = sb_len_ - 2;
    if (sb_overflow_ || n == 0 || n > kMaxTerminalType)
        return;
    for (size_t i = 0; i < n; ++i)
        if (sb_[2 + i] < 0x20 || sb_[2 + i] > 0x7E)
            return;
    for (size_t i = 0; i < n; ++i)
        terminal_type_[i] = static_cast<char>(sb_[2 + i]);
    terminal_type_len_ = n;
}

void TelnetCodec::SubnegotiationEnd()
{
    if (sb_len_ >= 2 && sb_[0] == kTerminalType && sb_[1] == kIs) {
        TakeTerminalType();
        return;
    }
    if (sb_overflow_ || sb_len_ != 5 || sb_[0] != kNaws)
        return;
    const WindowSize w{static_cast<uint16_t>(sb_[1] << 8 | sb_[2]),
                       static_cast<uint16_t>(sb_[3] << 8 | sb_[4])};
    if (!window_seen_)
        first_window_ = w;
    if (!window_seen_ || w != window_)
        ++window_changes_;
    window_ = w;
    window_seen_ = true;
}

void TelnetCodec::Receive(std::span<const uint8_t> in, std::string& data, std::string& reply)
{
    auto key = [&](uint8_t b) {
        if (after_cr_) {
            after_cr_ = false;
            if (b == 0 || b == '\n')
                return;
        }
        after_cr_ = b == '\r';
        data.push_back(static_cast<char>(b));
    };
    auto sb_byte = [&](uint8_t b) {
        if (sb_len_ < kSbKeep)
            sb_[sb_len_++] = b;
        else
            sb_overflow_ = true;
    };
    // A byte after IAC, in data or ending a subnegotiation without IAC SE.
    auto after_iac = [&](uint8_t b) {
        parse_ = Parse::kData;
        switch (b) {
        case kIac: key(b); break;
        case kWill:
        case kWont:
        case kDo:
        case kDont:
            verb_ = b;
            parse_ = Parse::kOption;
            break;
        case kSb:
            sb_len_ = 0;
            sb_overflow_ = false;
            parse_ = Parse::kSb;
            break;
        // NOP, DM, BRK, IP, AO, AYT, EC, EL, GA, a stray SE and unknown codes:
        // nothing a full-screen program should see or answer.
        default: break;
        }
    };

    for (const uint8_t b : in) {
        switch (parse_) {
        case Parse::kData:
            if (b == kIac)
                parse_ = Parse::kIac;
            else
                key(b);
            break;
        case Parse::kIac:
            after_iac(b);
            break;
        case Parse::kOption:
            Negotiate(verb_, b, reply);
            parse_ = Parse::kData;
            break;
        case Parse::kSb:
            if (b == kIac)
                parse_ = Parse::kSbIac;
            else
                sb_byte(b);
            break;
        case Parse::kSbIac:
            if (b == kIac) {
                sb_byte(b);
                parse_ = Parse::kSb;
            } else if (b == kSe) {
                SubnegotiationEnd();
                parse_ = Parse::kData;
            } else {
                after_iac(b);
            }
            break;
        }
    }
}

void telnet::EscapeData(std::span<const uint8_t> in, std::vector<uint8_t>& out)
{
    for (const uint8_t b : in) {
        out.push_back(b);
        if (b == kIac)
            out.push_back(b);
    }
}

}  // namespace plat
