/* SPDX-License-Identifier: MIT */
// Asking the terminal on a line what it does, before the first paint:
// whether it repeats a character (REP), what class of terminal it is (DA1)
// and how big it is (the cursor sent to the far corner), each answered in
// the order the terminal takes the request. A pure function of the bytes
// that come back and the time: the answers are taken out, and everything
// else (keys typed meanwhile) is handed on in the order it came.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "../term/wire.h"

namespace plat {

// The request, in code page 437 terms (its one character, the desktop's
// shade, goes out in the line's character set): the character and REP once
// after it at the start of a line, a cursor report; the line erased; DA1;
// the cursor to the far corner and a cursor report.
extern const char kProbeRequest[];

struct CursorReport {
    int row = 0;
    int col = 0;
};

struct ProbeAnswers {
    std::optional<CursorReport> after_rep;  // the cursor after the repeated character
    std::optional<std::string> da;          // DA1's parameters after the '?', as they came
    std::optional<CursorReport> corner;     // the far corner: the terminal's size
    bool Complete() const { return after_rep && da && corner; }
    bool Any() const { return after_rep || da || corner; }
};

// Where a sequence stands: none open, after its ESC, or in its parameters.
enum class SeqState : uint8_t { kGround, kEsc, kCsi };

// The rest of an answer the probe's end cut off: swallowed as it arrives,
// within a time, instead of being typed as keys.
class AnswerRest {
public:
    AnswerRest() = default;
    AnswerRest(SeqState cut, uint64_t until_ms) : state_(cut), until_ms_(until_ms) {}
    // Whether the byte, arriving at now_ms, is the answer's (it is dropped).
    bool Swallows(uint8_t byte, uint64_t now_ms);
    bool open() const { return state_ != SeqState::kGround; }

private:
    SeqState state_ = SeqState::kGround;
    uint64_t until_ms_ = 0;
};

class ProbeReader {
public:
    // The request went out at start_ms; answers count until wait_ms later.
    ProbeReader(uint64_t start_ms, unsigned wait_ms) : deadline_(start_ms + wait_ms), start_(start_ms) {}

    void Feed(uint8_t byte, uint64_t now_ms);
    // Every answer is in, or the wait is over.
    bool Done(uint64_t now_ms) const { return answers_.Complete() || now_ms >= deadline_; }
    uint64_t Deadline() const { return deadline_; }
    // The end of the probe: a sequence still open is handed on when every
    // answer came (a key's), and dropped when not (the start of an answer).
    void Finish();

    const ProbeAnswers& answers() const { return answers_; }
    // What is no answer, as it came.
    const std::string& keys() const { return keys_; }
    // Milliseconds from the request to the last answer.
    uint64_t answered_ms() const { return answered_ms_; }
    // After Finish: the rest of the answer it dropped, to be swallowed until
    // until_ms.
    AnswerRest Rest(uint64_t until_ms) const { return AnswerRest(cut_, until_ms); }

private:
    bool TakeAnswer(uint64_t now_ms);

    using State = SeqState;
    // Parameters longer than any answer's: no answer.
    static constexpr size_t kMaxSeq = 40;
    State state_ = State::kGround;
    State cut_ = State::kGround;
    std::string seq_;  // the open sequence, ESC included
    std::string keys_;
    ProbeAnswers answers_;
    uint64_t deadline_;
    uint64_t start_;
    uint64_t answered_ms_ = 0;
};

// What the answers decide: only a whole set of them changes the baseline.
struct ProbeVerdict {
    TermCaps caps;  // REP and ECH; wraps is not decided here
    // The size, when the terminal told it (0 otherwise).
    int cols = 0;
    int rows = 0;
    // One line for the notice: what came, in how long, and what it decided.
    std::string text;
};

// `took_ms`: how long the probe lasted; `wait_ms`: its limit.
ProbeVerdict Decide(const ProbeAnswers& answers, uint64_t took_ms, unsigned wait_ms);

}  // namespace plat
