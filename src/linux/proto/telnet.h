/* SPDX-License-Identifier: MIT */
// The server side of a telnet connection in character mode: the options it
// offers at connect, the key bytes and the negotiation answers in what the
// client sends, the client's window size and terminal type, and the escaping
// of output. Pure functions of the bytes, so that tests drive them with byte
// strings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

namespace telnet {

enum Command : uint8_t {
    kSe = 240, kNop = 241, kDm = 242, kBrk = 243, kIp = 244, kAo = 245, kAyt = 246,
    kEc = 247, kEl = 248, kGa = 249, kSb = 250, kWill = 251, kWont = 252, kDo = 253,
    kDont = 254, kIac = 255,
};

enum Option : uint8_t { kBinary = 0, kEcho = 1, kSga = 3, kTerminalType = 24, kNaws = 31 };

// The first byte of a TERMINAL-TYPE subnegotiation.
enum TerminalTypeVerb : uint8_t { kIs = 0, kSend = 1 };

// The longest terminal type name taken; a longer one is no name.
constexpr size_t kMaxTerminalType = 40;

// One side of one option, as the Q method of RFC 1143 keeps it.
enum class State : uint8_t { kNo, kYes, kWantNo, kWantYes };

// Appends `in` to `out` as telnet data: every 255 (IAC) sent twice.
void EscapeData(std::span<const uint8_t> in, std::vector<uint8_t>& out);

}  // namespace telnet

// Width and height in characters; 0 where the client does not know it.
struct WindowSize {
    uint16_t width = 0;
    uint16_t height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// A window smaller than cols x rows in a dimension the client reported.
constexpr bool WindowBelow(WindowSize w, uint16_t cols, uint16_t rows)
{
    return (w.width != 0 && w.width < cols) || (w.height != 0 && w.height < rows);
}

class TelnetCodec {
public:
    // Our offers, to send once at connect; they stay pending until the
    // client answers, and its acknowledgements are not answered again.
    std::string Greeting();

    // Appends the key bytes in `in` to data and the answers to send back to
    // reply. Commands and subnegotiations may be split across calls. CR NUL
    // and CR LF give CR; every command is dropped, AYT and IP included.
    void Receive(std::span<const uint8_t> in, std::string& data, std::string& reply);
    void Receive(std::string_view in, std::string& data, std::string& reply)
    {
        Receive(std::span(reinterpret_cast<const uint8_t*>(in.data()), in.size()), data, reply);
    }

    // The last size the client reported (NAWS), and how many of its reports
    // changed the size (the first one included: none, no report yet).
    WindowSize Window() const { return window_; }
    uint32_t WindowChanges() const { return window_changes_; }
    // The size of the client's first report: the window the session starts
    // in, however many reports came in the same read.
    WindowSize FirstWindow() const { return first_window_; }

    // The client's terminal type, as it named it in its first answer to our
    // one question; empty while it has not answered, and for good when it
    // refused, or answered with a name that is not printable ASCII of 1 to
    // kMaxTerminalType bytes.
    std::string_view TerminalType() const { return {terminal_type_.data(), terminal_type_len_}; }
    // The client may still name its terminal: it has not answered DO
    // TERMINAL-TYPE yet, or agreed and not yet answered the question.
    bool TerminalTypeComing() const
    {
        const telnet::State s = him_[telnet::kTerminalType];
        return s == telnet::State::kWantYes || (s == telnet::State::kYes && !terminal_type_answered_);
    }

private:
    enum class Parse : uint8_t { kData, kIac, kOption, kSb, kSbIac };

    void Negotiate(uint8_t verb, uint8_t option, std::string& reply);
    void SubnegotiationEnd();
    void TakeTerminalType();

    Parse parse_ = Parse::kData;
    uint8_t verb_ = 0;
    // The NUL or LF after a CR is not a key, even in the next call.
    bool after_cr_ = false;

    std::array<telnet::State, 256> us_{};
    std::array<telnet::State, 256> him_{};

    // Longer subnegotiations are swallowed whole and ignored; NAWS needs 5,
    // a terminal type 2 more than its name.
    static constexpr size_t kSbKeep = 2 + telnet::kMaxTerminalType;
    std::array<uint8_t, kSbKeep> sb_{};
    size_t sb_len_ = 0;
    bool sb_overflow_ = false;

    WindowSize window_;
    WindowSize first_window_;
    bool window_seen_ = false;
    uint32_t window_changes_ = 0;

    // The client's terminal type is asked once, and only the first answer
    // counts.
    bool terminal_type_asked_ = false;
    bool terminal_type_answered_ = false;
    std::array<char, telnet::kMaxTerminalType> terminal_type_{};
    size_t terminal_type_len_ = 0;
};

}  // namespace plat
