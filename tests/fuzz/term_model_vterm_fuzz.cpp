// The terminal model against libvterm on streams rich in CSI parameters:
// empty, zero, large and many parameters in the sequences the model follows
// and in others, text with code page 437 bytes, control bytes, with the low
// bytes taken as controls or as text (libvterm then fed the output's UTF-8,
// glyphs and all). Whatever the model claims (cells, attributes, cursor,
// pen) must be what libvterm shows; once the model says it does not know, it
// claims nothing, and the rest of the stream goes to a fresh pair. Then the
// lean encoder, with REP and ECH declared and full rows wrapping, brings
// libvterm from one state of the stream to a later one: libvterm must show
// the later one.
#include <vterm.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <span>
#include <string>

#include "charset.h"
#include "cp437.h"
#include "term_model.h"
#include "wire_lean.h"

namespace {

using plat::Look;
using plat::TermModel;

class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool Empty() const { return p_ == end_; }
    uint8_t Take() { return p_ == end_ ? 0 : *p_++; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::fputs("libvterm differs from the model: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

// The reference terminal, fed code page 437 as UTF-8 as the program's
// console does.
class Vterm {
public:
    Vterm(int rows, plat::LowBytes low) : rows_(rows), low_(low), vt_(vterm_new(rows, TermModel::kCols))
    {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
        state_ = vterm_obtain_state(vt_);
    }
    ~Vterm() { vterm_free(vt_); }
    Vterm(const Vterm&) = delete;
    Vterm& operator=(const Vterm&) = delete;

    // As fresh: out of any sequence begun (the model follows none but CSI
    // with parameters, which CAN ends), then a hard reset.
    void Reset()
    {
        vterm_input_write(vt_, "\x18", 1);
        vterm_screen_reset(screen_, 1);
        glyphs_ = plat::Utf8Output{};
    }

    void Feed(uint8_t b)
    {
        std::string u;
        if (low_ == plat::LowBytes::kGlyphs)
            glyphs_.Convert(std::span(&b, 1), u);
        else
            cp437::AppendUtf8(u, cp437::ToUnicode(b));
        vterm_input_write(vt_, u.data(), u.size());
    }

    void CheckCursor(const TermModel& m) const
    {
        VTermPos pos;
        vterm_state_get_cursorpos(state_, &pos);
        if (pos.row != m.Row() || pos.col != m.Col())
            Fail("cursor %d,%d, the model's %d,%d", pos.row, pos.col, m.Row(), m.Col());
    }

    void CheckPen(const TermModel& m) const
    {
        VTermValue v;
        Look pen;
        vterm_state_get_penattr(state_, VTERM_ATTR_BOLD, &v);
        pen.SetBold(v.boolean != 0);
        vterm_state_get_penattr(state_, VTERM_ATTR_BLINK, &v);
        pen.SetBlink(v.boolean != 0);
        vterm_state_get_penattr(state_, VTERM_ATTR_REVERSE, &v);
        pen.SetReverse(v.boolean != 0);
        vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &v);
        pen.SetFg(Colour(v.color, VTERM_COLOR_IS_DEFAULT_FG(&v.color)));
        vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &v);
        pen.SetBg(Colour(v.color, VTERM_COLOR_IS_DEFAULT_BG(&v.color)));
        if (pen != m.Pen())
            Fail("pen %03x, the model's %03x", pen.bits, m.Pen().bits);
    }

    // `loose`: a blank may show in any look that shows the same (the lean
    // encoder's way).
    void CheckCells(const TermModel& m, bool loose = false) const
    {
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < TermModel::kCols; ++c) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
                const plat::TermCell& want = m.At(r, c);
                const char32_t ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
                Look look;
                look.SetFg(Colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)));
                look.SetBg(Colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)));
                look.SetBold(cell.attrs.bold != 0);
                look.SetBlink(cell.attrs.blink != 0);
                look.SetReverse(cell.attrs.reverse != 0);
                const bool blank = ch == U' ' || ch == cp437::ToUnicode(0) || ch == cp437::ToUnicode(0xFF);
                if (loose && blank && plat::IsBlank(want.ch) && cell.width == 1 &&
                    plat::LooksSame(plat::TermCell{' ', look}, plat::TermCell{' ', want.look}))
                    continue;
                if (ch != cp437::Shown(want.ch) || look != want.look || cell.width != 1)
                    Fail("cell %d,%d: U+%04X look %03x width %d, the model's U+%04X look %03x", r, c,
                         static_cast<unsigned>(ch), look.bits, cell.width,
                         static_cast<unsigned>(cp437::Shown(want.ch)), want.look.bits);
            }
    }

    void CheckAll(const TermModel& m) const
    {
        CheckCursor(m);
        CheckPen(m);
        CheckCells(m);
    }

private:
    // The model's colours are the eight ANSI ones or the default; anything
    // else (an RGB or 256-colour pen) is never one the model claims.
    static uint8_t Colour(const VTermColor& c, bool is_default)
    {
        if (is_default)
            return Look::kDefaultColour;
        if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > 7)
            return 0x0F;
        return c.indexed.idx;
    }

    int rows_;
    plat::LowBytes low_;
    plat::Utf8Output glyphs_;
    VTerm* vt_;
    VTermScreen* screen_;
    VTermState* state_;
};

void AppendNumber(std::string& s, unsigned long long n) { s += std::to_string(n); }

// One parameter: empty, zero, small, large, past every limit, with leading
// zeros, or one of the attribute codes.
void AppendParam(std::string& s, Input& in)
{
    static constexpr unsigned long long kLarge[] = {
        24, 25, 80, 81, 255, 256, 9999, 10000, 65535, 65536, 99999, 2147483648ULL, 2147483679ULL, 4294967327ULL,
    };
    static constexpr int kSgr[] = {0, 1, 2, 4, 5, 7, 8, 22, 24, 25, 27, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                                   40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 90, 97, 100, 107};
    const uint8_t kind = in.Take();
    switch (kind % 8) {
    case 0: break;
    case 1: s += '0'; break;
    case 2: AppendNumber(s, in.Take() % 10); break;
    case 3: AppendNumber(s, in.Take()); break;
    case 4: AppendNumber(s, static_cast<unsigned>(in.Take()) << 8 | in.Take()); break;
    case 5: AppendNumber(s, kLarge[in.Take() % std::size(kLarge)]); break;
    case 6:
        s.append(1 + kind / 8 % 4, '0');
        AppendNumber(s, in.Take() % 50);
        break;
    default: AppendNumber(s, static_cast<unsigned>(kSgr[in.Take() % std::size(kSgr)])); break;
    }
}

// Up to 18 parameters, more than the model and libvterm keep.
void AppendParams(std::string& s, Input& in)
{
    const int n = in.Take() % 19;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            s += ';';
        AppendParam(s, in);
    }
}

// The stream a structured input stands for, one step per byte.
std::string Generate(Input& in)
{
    static constexpr char kFinals[] = "mmmmHHHHJJKKABCDfGdLM@PXXEFSTrhl`subbb";
    static constexpr char kControls[] = "\r\n\b\a\x18\x1a\x1b\t\x0e\x0f\x7f";
    std::string s;
    while (!in.Empty()) {
        const uint8_t op = in.Take();
        switch (op % 8) {
        case 0: s += static_cast<char>(in.Take()); break;
        case 1:
        case 2:
            s += "\x1B[";
            AppendParams(s, in);
            s += kFinals[in.Take() % (sizeof kFinals - 1)];
            break;
        case 3:
            s += "\x1B[";
            AppendParams(s, in);
            s += 'm';
            break;
        case 4: {
            for (int n = 1 + in.Take() % 24; n > 0; --n) {
                const uint8_t b = in.Take();
                s += static_cast<char>(b < 0x20 ? b + 0x20 : b);
            }
            break;
        }
        case 5:
            if (in.Take() & 1) {
                s += kControls[in.Take() % (sizeof kControls - 1)];
            } else {
                // A character and a REP of it, as the lean encoder sends.
                s += static_cast<char>(0x20 + in.Take() % 0xDF);
                s += "\x1B[";
                AppendNumber(s, in.Take() % 90);
                s += 'b';
            }
            break;
        case 6:
            // A sequence cut short by another, or by a control byte.
            s += "\x1B[";
            AppendParams(s, in);
            s += kControls[in.Take() % (sizeof kControls - 1)];
            break;
        default:
            s += '\x1B';
            s += static_cast<char>(in.Take());
            break;
        }
    }
    return s;
}

bool EndsSequence(const TermModel& before, const TermModel& after) { return !before.AtGround() && after.AtGround(); }

void Run(int rows, plat::LowBytes low, const std::string& stream)
{
    TermModel model(rows, low);
    TermModel before(rows, low);
    Vterm vt(rows, low);
    for (unsigned char b : stream) {
        if (model.AtGround() && plat::IsText(b, low)) {
            model.Feed(b);
            vt.Feed(b);
            vt.CheckCursor(model);
            continue;
        }
        before = model;
        model.Feed(b);
        if (model.Unknown()) {
            // The byte the model does not follow never reaches libvterm:
            // libvterm must show what the model claimed just before it.
            vt.CheckAll(before);
            model = TermModel(rows, low);
            vt.Reset();
            continue;
        }
        vt.Feed(b);
        vt.CheckCursor(model);
        if (EndsSequence(before, model) || b < 0x20) {
            vt.CheckPen(model);
            if (b == 'J' || b == 'K' || b == 'X' || b == 'b' || b == '\n')
                vt.CheckCells(model);
        }
    }
    vt.CheckAll(model);
}

// The model after `stream`, or none when it loses track.
bool ModelOf(int rows, const std::string& stream, TermModel* out)
{
    TermModel m(rows);
    m.Feed(std::span(reinterpret_cast<const uint8_t*>(stream.data()), stream.size()));
    if (m.Unknown() || !m.AtGround())
        return false;
    *out = m;
    return true;
}

void Feed(Vterm& vt, const std::string& bytes)
{
    for (unsigned char b : bytes)
        vt.Feed(b);
}

// libvterm repainted to the state after `first`, then updated to the one
// after `first` and `second`, with REP and ECH declared and full rows wrapping.
void Encode(int rows, const std::string& first, const std::string& second)
{
    TermModel a(rows);
    TermModel b(rows);
    if (!ModelOf(rows, first, &a) || !ModelOf(rows, first + second, &b))
        return;
    constexpr plat::CharCosts kCosts = plat::OneBytePerChar();
    constexpr plat::TermCaps kCaps{true, true, true};
    Vterm vt(rows, plat::LowBytes::kControls);
    TermModel shown(rows);
    shown.MarkUnknown();
    std::string out;
    plat::LeanRepaint(shown, a, out, kCosts, kCaps);
    Feed(vt, out);
    vt.CheckCursor(a);
    vt.CheckCells(a, true);
    out.clear();
    plat::LeanUpdate(shown, b, out, kCosts, kCaps);
    Feed(vt, out);
    vt.CheckCursor(b);
    vt.CheckCells(b, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    const int rows = 1 + data[0] % TermModel::kMaxRows;
    // The second byte's low bit: the rest as raw bytes, or as steps that
    // build a stream; its next bit: low bytes as text.
    const plat::LowBytes low = (data[1] & 2) != 0 ? plat::LowBytes::kGlyphs : plat::LowBytes::kControls;
    Input in(data + 2, size - 2);
    if (data[1] & 1) {
        Run(rows, low, std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    } else {
        const std::string stream = Generate(in);
        Run(rows, low, stream);
        const size_t split = stream.size() * data[1] / 256;
        Encode(rows, stream.substr(0, split), stream.substr(split));
    }
    return 0;
}
