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
    void SetPaced(bool on) { paced_ = on; }
    // When a difference that waits for the line is to be looked at again;
    // kNoDeadline when none waits.
    uint64_t PaceDue() const { return due_ms_ == kNoDeadline ? kNoDeadline : look_ms_; }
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
    // Before exit: the character set the terminal had at start, and in lean
    // mode the cursor shown.
    void Finish();
    // Lean mode: the cursor is shown only while the next key is typed
    // where it is (line input); while a menu or a box waits it is hidden.
    // The change goes out at the next flush, the hide before the
    // difference, the show after it. Pass mode sends nothing for it.
    void CursorWanted(bool echoes) { cursor_wanted_ = echoes; }
    // Mouse reports (SGR, 1006) asked of the terminal from the next flush
    // on, in either wire mode; every way out turns them off, a stop too for
    // the shell's terminal, and a continue turns them on again.
    void SetMouse(bool on) { mouse_wanted_ = on; }
    // The terminal that gets a cursor shown on a stop too: the one the
    // program was started from, which the shell takes while it is stopped.
    void SetShellTerminal(bool on) { shell_ = on; }

    // The terminal's window, when known (0: not known): at exactly the
    // screen's width a full row may wrap to the next; any other, or
    // unknown, it never does. A window of 24 rows or more is what the
    // models cover, up to 25, and what lies beyond (the margins) shows in
    // lean mode what the library's erases painted there, as in pass mode.
    // A window that changed is repainted at the next flush.
    void SetWindow(int cols, int rows);
    // What the terminal does beyond the baseline, from the next flush on
    // (its width stays as SetWindow found it).
    void SetCaps(TermCaps caps) { caps_ = {caps.rep, caps.ech, caps_.wraps}; }
    bool lean() const { return wire_ == Wire::kLean; }
    static constexpr int kMinWindowRows = 24;
    size_t Pending() const { return out_->Pending(); }
    // On the way out: a failed write is not reported, and nothing waits for
    // the line any more.
    void Quiet()
    {
        paced_ = false;
        out_->Quiet();
    }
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
    bool dirty_ = false;  // the model took bytes since the last flush
    // A bell is no part of the screen: the next difference sent rings it.
    static constexpr uint8_t kBell = 0x07;
    bool bells_ = false;
    uint64_t held_since_ = 0;
    bool invalid_ = false;
    bool held_ = false;
    // Lean mode's cursor: wanted shown, and what the terminal was last
    // sent (shown at start; unknown after a stop or a repaint).
    enum class Cursor : uint8_t { kShown, kHidden, kUnknown };
    void SendCursor(Cursor c);
    bool cursor_wanted_ = true;
    Cursor cursor_ = Cursor::kShown;
    bool shell_ = false;
    void SendMouse(bool on);
    // The modes this output set that a way out must undo, for tty_restore.
    void NoteModes();
    bool mouse_wanted_ = false;
    bool mouse_on_ = false;
    bool paced_ = false;
    // When the difference waiting for the line was first due, and when to
    // look at the line again.
    uint64_t due_ms_ = kNoDeadline;
    uint64_t look_ms_ = 0;
};

}  // namespace plat
