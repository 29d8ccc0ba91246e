/* SPDX-License-Identifier: MIT */
#include "term_probe.h"

#include <string_view>

namespace plat {

// Sorts the bytes a terminal returns after the request into answers and keys, then turns the
// answers into a verdict. Feed collects one escape sequence at a time in seq_, and TakeAnswer
// judges it once its final byte is in; what it refuses joins keys_ in arrival order. The two
// cursor reports look alike and are told apart by order alone, so the request must keep the repeat
// test ahead of the corner. Finish has to run before Rest, because it records the state from which
// AnswerRest goes on swallowing.
const char kProbeRequest[] = "\r\xB0\x1B[1b\x1B[6n\r\x1B[K\x1B[c\x1B[999;999H\x1B[6n";

namespace {

constexpr uint8_t kEsc = 27;
// Where the cursor is after one character and one repeat of it from column
// 1: a terminal without REP leaves it at 2.
constexpr int kRepColumn = 3;
// DA1's first parameter from a VT220 on (62, 63, 64, 65) allows ECH.
constexpr int kEchClass = 62;

// Digits only, one to four of them.
bool Number(std::string_view s, int* out)
{
    // Four digits keep the value at 9999 or less, so it cannot overflow; on failure *out is left
    // as it was.
    if (s.empty() || s.size() > 4)
        return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

// "row;col" of a cursor report.
bool Position(std::string_view params, CursorReport* out)
{
    const size_t semi = params.find(';');
    // A second ';' lands in the column part and fails there as a non-digit. The row may already be
    // written when the column fails, so use *out only on success.
    return semi != std::string_view::npos && Number(params.substr(0, semi), &out->row) &&
           Number(params.substr(semi + 1), &out->col) && out->row > 0 && out->col > 0;
}

// "?" and numbers separated by ';'.
bool Attributes(std::string_view params)
{
    if (params.size() < 2 || params[0] != '?')
        return false;
    for (char c : params.substr(1))
        if ((c < '0' || c > '9') && c != ';')
            return false;
    return true;
}

std::string Size(const CursorReport& c) { return std::to_string(c.col) + "x" + std::to_string(c.row); }

}  // namespace

bool ProbeReader::TakeAnswer(uint64_t now_ms)
{
    // Feed calls this only with ESC, '[' and a final byte in seq_, so the size is at least 3 and
    // the subtraction cannot wrap. ESC [ 1 ; 3 R is 6 bytes, leaving the 3 of "1;3".
    const std::string_view s(seq_);
    const std::string_view params = s.substr(2, s.size() - 3);
    const char fin = s.back();
    bool taken = false;
    if (fin == 'R') {
        CursorReport c;
        if (Position(params, &c)) {
            if (!answers_.after_rep)
                answers_.after_rep = c;
            else if (!answers_.corner)
                answers_.corner = c;
            else
                return false;
            taken = true;
        }
    } else if (fin == 'c' && !answers_.da && Attributes(params)) {
        answers_.da = std::string(params.substr(1));
        taken = true;
    }
    if (taken)
        answered_ms_ = now_ms - start_;
    return taken;
}

void ProbeReader::Feed(uint8_t byte, uint64_t now_ms)
{
    switch (state_) {
    case State::kGround:
        if (byte == kEsc) {
            seq_.assign(1, static_cast<char>(kEsc));
            state_ = State::kEsc;
        } else {
            keys_ += static_cast<char>(byte);
        }
        return;
    case State::kEsc:
        if (byte == '[') {
            seq_ += '[';
            state_ = State::kCsi;
            return;
        }
        break;
    case State::kCsi:
        if (byte >= 0x30 && byte <= 0x3F && seq_.size() < kMaxSeq) {
            seq_ += static_cast<char>(byte);
            return;
        }
        if (byte >= 0x40 && byte <= 0x7E) {
            seq_ += static_cast<char>(byte);
            if (!TakeAnswer(now_ms))
                keys_ += seq_;
            seq_.clear();
            state_ = State::kGround;
            return;
        }
        break;
    }
    // No answer begins or goes on so: what came of the sequence is a key's,
    // and the byte starts afresh.
    keys_ += seq_;
    seq_.clear();
    state_ = State::kGround;
    // The state is now kGround, so this recurses only once. On ESC ESC [ the first ESC goes to
    // keys_ and the second opens a new sequence.
    Feed(byte, now_ms);
}

void ProbeReader::Finish()
{
    // With a complete set cut_ stays kGround, and the AnswerRest made from it swallows nothing.
    if (answers_.Complete())
        keys_ += seq_;
    else
        cut_ = state_;
    seq_.clear();
    state_ = State::kGround;
}

bool AnswerRest::Swallows(uint8_t byte, uint64_t now_ms)
{
    if (state_ == SeqState::kGround)
        return false;
    if (now_ms >= until_ms_) {
        state_ = SeqState::kGround;
        return false;
    }
    if (state_ == SeqState::kEsc) {
        state_ = byte == '[' ? SeqState::kCsi : SeqState::kGround;
        return state_ == SeqState::kCsi;
    }
    if (byte >= 0x30 && byte <= 0x3F)
        return true;
    state_ = SeqState::kGround;
    // The final byte belongs to the answer too: cut after ESC [ 1 ; the rest "3R" is swallowed
    // whole, and the next byte is a key again.
    return byte >= 0x40 && byte <= 0x7E;
}

ProbeVerdict Decide(const ProbeAnswers& a, uint64_t took_ms, unsigned wait_ms)
{
    ProbeVerdict v;
    if (a.corner) {
        v.cols = a.corner->col;
        v.rows = a.corner->row;
    }
    if (!a.Any()) {
        v.text = "the terminal did not answer in " + std::to_string(wait_ms) + " ms: no REP, no ECH";
        return v;
    }
    if (!a.Complete()) {
        std::string came;
        auto add = [&came](const std::string& what) { came += (came.empty() ? "" : ", ") + what; };
        if (a.after_rep)
            add("the REP test");
        if (a.da)
            add("DA1 ?" + *a.da);
        if (a.corner)
            add("its size, " + Size(*a.corner));
        v.text = "the terminal answered only " + came + " in " + std::to_string(wait_ms) + " ms: no REP, no ECH";
        return v;
    }
    v.caps.rep = a.after_rep->col == kRepColumn;
    int klass = 0;
    const std::string_view da(*a.da);
    // Without a ';' the whole string is the class. "62;1" gives 62 and ECH, "1;2" gives 1 and
    // none; an empty or overlong first parameter leaves 0.
    Number(da.substr(0, da.find(';')), &klass);
    v.caps.ech = klass >= kEchClass;
    v.text = "the terminal answered in " + std::to_string(took_ms) + " ms: " + (v.caps.rep ? "REP" : "no REP") + ", " +
             (v.caps.ech ? "ECH" : "no ECH") + " (DA1 ?" + *a.da + "), " + Size(*a.corner);
    return v;
}

}  // namespace plat
