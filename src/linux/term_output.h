/* SPDX-License-Identifier: MIT */
// The way from the library to one terminal (the console, or the remote
// terminal on a line). Every byte the library sends is applied to a model of
// what the terminal shows. In pass mode the bytes go on as they are; in lean
// mode only the difference between the terminal and the model is sent, at
// the flush points. Either way the output is put into the terminal's
// character set, and the model can repaint a terminal that was garbled,
// resized or written over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "term/charset.h"
#include "term/cp437_fallback.h"
#include "fd_stream.h"
#include "term/term_model.h"
#include "term/wire.h"
#include "term/wire_lean.h"

namespace plat {

class TermOutput {
public:
    // `caps`: what the terminal does beyond the baseline, for lean mode.
    TermOutput(FdWriter* out, Charset charset, Wire wire, int rows = 24, TermCaps caps = {});

    // A byte of the library's output.
    void Put(uint8_t b)
    {
        model_.Feed(b);
        dirty_ = true;
        if (wire_ == Wire::kPass && !held_)
            Emit(b);
        else if (b == kBell)
            bells_ = true;
    }
    void Put(const char* p, size_t n);
    // Text that is not drawn on the model's screen (the start-up dialogue on a
    // terminal in its ordinary mode): sent as it is, and the terminal's state
    // is unknown afterwards.
    void PutOutside(const char* p, size_t n);

    // A flush point: before a wait for a key, a delay, and at exit. Paced,
    // lean mode sends no difference while the line is busy with earlier
    // output (see line_pace.h); PaceDue says when to flush again.
    void Flush();
    // Lean differences wait for the line (a line's output, not the console's).
    void SetPaced(bool on)
    {
        paced_ = on;
        out_->HoldWhenFull(paced_ && flow_);
    }
    // The line's far end stops and starts its output (flow control): a
    // paced difference waits for as long as it is stopped.
    void SetFlow(bool on)
    {
        flow_ = on;
        out_->HoldWhenFull(paced_ && flow_);
    }
    // When a difference that waits for the line is to be looked at again;
    // kNoDeadline when none waits, or when it waits for a stopped line to
    // take bytes again (WaitsForRoom).
    uint64_t PaceDue() const { return due_ms_ == kNoDeadline || stopped_ ? kNoDeadline : look_ms_; }
    bool WaitsForRoom() const { return stopped_ && due_ms_ != kNoDeadline; }
    // A flush point with keys already waiting: lean mode holds the output
    // back, so that a burst of keys costs one difference, but for no longer
    // than kHoldMs, so that a paste still shows progress.
    void Typing();
    static constexpr uint64_t kHoldMs = 100;
    // The terminal is presumed garbled: clear it and send every cell.
    void Repaint();
    // Lean mode: the next flush repaints everything (^L, ^R).
    void Invalidate() { invalid_ = true; }
    // The program was stopped and continued: the stop reset the terminal's
    // attributes and character set, or the shell changed them. Neither the
    // lean encoder nor the character set fallback may count on what they
    // last sent; the repaint that follows selects both afresh.
    void Resumed();
    // Shows one line instead of the screen and holds the output (the model
    // keeps taking it) until Release, which repaints.
    void Hold(std::string_view notice);
    void Release();
    bool held() const { return held_; }
    // Before exit: the character set the terminal had at start.
    void Finish();

    // The terminal's width, when known: at exactly the screen's a full row
    // may wrap to the next; any other, or unknown (0), it never does.
    void SetColumns(int cols) { caps_.wraps = cols == TermModel::kCols; }
    // What the terminal does beyond the baseline, from the next flush on
    // (its width stays as SetColumns found it).
    void SetCaps(TermCaps caps) { caps_ = {caps.rep, caps.ech, caps_.wraps}; }
    bool lean() const { return wire_ == Wire::kLean; }
    size_t Pending() const { return out_->Pending(); }
    // On the way out: a failed write is not reported, and nothing waits for
    // the line any more.
    void Quiet()
    {
        paced_ = false;
        // A line its far end holds stopped is waited for, but not for good.
        if (flow_)
            out_->LimitWait(kStoppedExitWaitMs);
        out_->Quiet();
    }
    static constexpr int kStoppedExitWaitMs = 5000;
    FdWriter& writer() { return *out_; }

private:
    void SendModel();
    bool LineTakes();
    void Emit(uint8_t b) { Emit(std::string_view(reinterpret_cast<const char*>(&b), 1)); }
    // `low` kControls: text that is no part of the screen, in which a low
    // byte keeps its control meaning.
    void Emit(std::string_view bytes, LowBytes low = LowBytes::kGlyphs);

    FdWriter* out_;
    Charset charset_;
    Wire wire_;
    TermModel model_;
    TermModel shown_;
    LeanTrack lean_;
    CharCosts costs_;
    Utf8Output utf8_;
    TermCaps caps_;
    Cp437Fallback fallback_;
    std::string scratch_;
    std::string bytes_;  // a difference, kept for its room
    bool dirty_ = false;  // the model took bytes since the last flush
    // A bell is no part of the screen: the next difference sent rings it.
    static constexpr uint8_t kBell = 0x07;
    bool bells_ = false;
    uint64_t held_since_ = 0;
    bool invalid_ = false;
    bool held_ = false;
    bool paced_ = false;
    bool flow_ = false;
    // The line's far end has stopped it: the difference waits for room.
    bool stopped_ = false;
    // When the difference waiting for the line was first due, and when to
    // look at the line again.
    uint64_t due_ms_ = kNoDeadline;
    uint64_t look_ms_ = 0;
};

}  // namespace plat
