/* SPDX-License-Identifier: MIT */
#include "term_output.h"

#include <span>
#include <string_view>

#include "line_pace.h"

namespace plat {

namespace {

CharCosts CostsFor(Charset charset)
{
    CharCosts c = OneBytePerChar();
    if (charset == Charset::kUtf8)
        for (int b = 0; b < 0x100; ++b)
            c[static_cast<size_t>(b)] = static_cast<uint8_t>(Cp437ToUtf8().Glyph(static_cast<uint8_t>(b)).size());
    return c;
}

// A code page 437 terminal gets the low bytes as they are, and what it
// makes of them is not known; the other character sets show their glyphs.
LowBytes LowBytesFor(Charset charset) { return charset == Charset::kCp437 ? LowBytes::kControls : LowBytes::kGlyphs; }

}  // namespace

TermOutput::TermOutput(FdWriter* out, Charset charset, Wire wire, int rows, TermCaps caps)
    : out_(out),
      charset_(charset),
      wire_(wire),
      model_(rows, LowBytesFor(charset)),
      shown_(rows, LowBytesFor(charset)),
      costs_(CostsFor(charset_)),
      caps_(caps)
{
    // What the terminal shows at start is not known.
    model_.MarkUnknown();
    shown_.MarkUnknown();
}

void TermOutput::Emit(std::string_view bytes, LowBytes low)
{
    if (charset_ == Charset::kCp437) {
        out_->Put(bytes.data(), bytes.size());
        return;
    }
    const std::span<const uint8_t> in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    scratch_.clear();
    if (charset_ == Charset::kUtf8)
        utf8_.Convert(in, scratch_, low);
    else
        fallback_.Convert(in, scratch_, low);
    out_->Put(scratch_.data(), scratch_.size());
}

void TermOutput::Put(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        Put(static_cast<uint8_t>(p[i]));
}

void TermOutput::PutOutside(const char* p, size_t n)
{
    Emit(std::string_view(p, n), LowBytes::kControls);
    model_.MarkUnknown();
    shown_.MarkUnknown();
}

// Brings the terminal to the model: only what differs, or everything when
// the terminal is presumed garbled.
void TermOutput::SendModel()
{
    std::string& bytes = bytes_;
    bytes.clear();
    if (invalid_)
        lean_.Repaint(shown_, model_, bytes, costs_, caps_);
    else
        lean_.Update(shown_, model_, bytes, costs_, caps_);
    if (bells_ && wire_ == Wire::kLean)
        bytes += static_cast<char>(kBell);
    bells_ = false;
    invalid_ = false;
    dirty_ = false;
    due_ms_ = kNoDeadline;
    stopped_ = false;
    model_.ClearUnknown();
    Emit(bytes);
}

void TermOutput::Flush()
{
    held_since_ = 0;
    // What a stopped line did not take goes first, as far as it takes it.
    if (out_->Holding())
        out_->Flush();
    if (wire_ == Wire::kLean && !held_ && (dirty_ || invalid_) && LineTakes())
        SendModel();
    out_->Flush();
}

// Whether the line can take a difference now; if not, when to look again is
// noted, and the queue is not measured again before then.
bool TermOutput::LineTakes()
{
    if (!paced_)
        return true;
    const uint64_t now = NowMs();
    if (due_ms_ == kNoDeadline)
        due_ms_ = now;
    else if (!stopped_ && now < look_ms_)
        return false;
    // Stopped, the line takes nothing: the wait is for room, not for a time.
    stopped_ = flow_ && (out_->Holding() || !out_->Writable());
    if (stopped_)
        return false;
    const PaceStep step = Pace(out_->Queued(), out_->speed(), now - due_ms_, !flow_);
    look_ms_ = now + step.wait_ms;
    return step.send;
}

void TermOutput::Typing()
{
    if (wire_ != Wire::kLean || !dirty_)
        return;
    uint64_t now = NowMs();
    if (held_since_ == 0)
        held_since_ = now;
    if (now - held_since_ >= kHoldMs)
        Flush();
}

void TermOutput::Repaint()
{
    if (held_)
        return;
    invalid_ = true;
    SendModel();
    out_->Flush();
}

void TermOutput::Resumed()
{
    fallback_.Forget();
    shown_.MarkUnknown();
    invalid_ = true;
}

void TermOutput::Hold(std::string_view notice)
{
    held_ = true;
    // Nothing waits for the line while the notice stands in for the screen.
    due_ms_ = kNoDeadline;
    stopped_ = false;
    std::string bytes = "\x1B[m\x1B[2J\x1B[1;1H";
    bytes += notice;
    Emit(bytes, LowBytes::kControls);
    out_->Flush();
    shown_.MarkUnknown();
}

void TermOutput::Release()
{
    if (!held_)
        return;
    held_ = false;
    Repaint();
}

void TermOutput::Finish()
{
    if (charset_ != Charset::kAscii)
        return;
    scratch_.clear();
    fallback_.Finish(scratch_);
    out_->Put(scratch_.data(), scratch_.size());
}

}  // namespace plat
