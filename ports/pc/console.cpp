/* SPDX-License-Identifier: MIT */
#include "console.h"

#include "io.h"

namespace pc {

namespace {

// Turns a byte stream into VGA text cells, and keyboard scan codes into console keys. Put takes
// one byte at a time through a state machine that lasts between calls: text goes to Glyph and
// NewLine, a finished sequence to Csi, which hands colours to Sgr. They share the cursor position,
// the pending wrap and the colours, which Attr combines whenever cells are written. Put leaves the
// hardware cursor where it was until ShowCursor is called. On the keyboard side, Poll feeds the
// controller's bytes to Translate, which tracks the modifiers and may hold a scan code for the
// next Poll.
constexpr int kCols = 80;
constexpr int kRows = 25;

// ANSI colour numbers (red 1, blue 4) in the VGA's order (blue 1, red 4).
constexpr uint8_t kVgaColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;

}  // namespace

// Bold is applied after the swap, so it brightens whichever colour ends up in front. Red on blue
// gives 0x14, reversed 0x41, and reversed with bold 0x49.
uint8_t Vga::Attr() const
{
    uint8_t fg = kVgaColour[fg_ & 7];
    uint8_t bg = kVgaColour[bg_ & 7];
    if (reverse_) {
        uint8_t t = fg;
        fg = bg;
        bg = t;
    }
    if (bold_)
        fg |= 8;
    return static_cast<uint8_t>(bg << 4 | fg);
}

// Cell indices, from included and to excluded. The blanks take the current colours, so an erase
// after a background change fills with that background.
void Vga::Clear(int from, int to)
{
    const uint16_t blank = static_cast<uint16_t>(Attr() << 8 | ' ');
    for (int i = from; i < to; ++i)
        TextCells()[i] = blank;
}

// The colours are reset before Clear because it paints with Attr: 7 on 0 makes each cell 0x0720.
void Vga::Reset()
{
    state_ = State::kText;
    fg_ = 7;
    bg_ = 0;
    bold_ = reverse_ = wrap_ = false;
    row_ = col_ = 0;
    Clear(0, kCols * kRows);
    ShowCursor();
}

// The controller takes a cell index in two halves, low byte in register 0x0F and high byte in
// 0x0E. Row 24, column 79 is cell 1999 (0x07CF), sent as 0xCF and 0x07.
void Vga::ShowCursor()
{
    const uint16_t at = static_cast<uint16_t>(row_ * kCols + col_);
    Outb(kCrtcIndex, 0x0F);
    Outb(kCrtcData, static_cast<uint8_t>(at & 0xFF));
    Outb(kCrtcIndex, 0x0E);
    Outb(kCrtcData, static_cast<uint8_t>(at >> 8));
}

// The column is kept; a caller that wants column 0 sets it itself.
void Vga::NewLine()
{
    wrap_ = false;
    if (row_ < kRows - 1) {
        ++row_;
        return;
    }
    // Copying upwards in ascending order reads each row before it is overwritten. row_ stays on
    // the last row, which is then blanked.
    for (int i = 0; i < kCols * (kRows - 1); ++i)
        TextCells()[i] = TextCells()[i + kCols];
    Clear(kCols * (kRows - 1), kCols * kRows);
}

void Vga::Glyph(uint8_t ch)
{
    if (wrap_) {
        col_ = 0;
        NewLine();
    }
    TextCells()[row_ * kCols + col_] = static_cast<uint16_t>(Attr() << 8 | ch);
    if (col_ < kCols - 1)
        ++col_;
    else
        wrap_ = true;
}

// An empty list means a reset, like a single 0. Codes apply in order, so 0;1;37;44 ends as
// attribute 0x1F, and unknown codes are skipped.
void Vga::Sgr()
{
    if (nparams_ == 0)
        params_[nparams_++] = 0;
    for (int i = 0; i < nparams_; ++i) {
        const int p = params_[i];
        if (p == 0) {
            fg_ = 7;
            bg_ = 0;
            bold_ = reverse_ = false;
        } else if (p == 1) {
            bold_ = true;
        } else if (p == 7) {
            reverse_ = true;
        } else if (p == 22) {
            bold_ = false;
        } else if (p == 27) {
            reverse_ = false;
        } else if (p >= 30 && p <= 37) {
            fg_ = static_cast<uint8_t>(p - 30);
        } else if (p == 39) {
            fg_ = 7;
        } else if (p >= 40 && p <= 47) {
            bg_ = static_cast<uint8_t>(p - 40);
        } else if (p == 49) {
            bg_ = 0;
        }
    }
}

void Vga::Csi(uint8_t final)
{
    // A missing or zero parameter counts as 1 where it is a count or a position.
    auto arg = [this](int i) { return i < nparams_ && params_[i] > 0 ? params_[i] : 1; };
    auto clamp = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    if (final == 'm') {
        Sgr();  // a pending wrap stays: the next glyph still goes to the next line
        return;
    }
    wrap_ = false;
    switch (final) {
    case 'H':
    case 'f':
        // Positions arrive counted from 1: 5;10 becomes row 4, column 9, and no parameters means
        // home.
        row_ = clamp(arg(0) - 1, kRows - 1);
        col_ = clamp(arg(1) - 1, kCols - 1);
        break;
    case 'A': row_ = clamp(row_ - arg(0), kRows - 1); break;
    case 'B': row_ = clamp(row_ + arg(0), kRows - 1); break;
    case 'C': col_ = clamp(col_ + arg(0), kCols - 1); break;
    case 'D': col_ = clamp(col_ - arg(0), kCols - 1); break;
    case 'J': {
        const int mode = nparams_ > 0 ? params_[0] : 0;
        const int at = row_ * kCols + col_;
        if (mode == 2) {
            Clear(0, kCols * kRows);
            row_ = col_ = 0;  // as the PC console driver does
        } else if (mode == 1) {
            // The cell under the cursor is erased too, here and in mode 0.
            Clear(0, at + 1);
        } else if (mode == 0) {
            Clear(at, kCols * kRows);
        }
        break;
    }
    case 'K': {
        const int mode = nparams_ > 0 ? params_[0] : 0;
        const int start = row_ * kCols;
        if (mode == 2)
            Clear(start, start + kCols);
        else if (mode == 1)
            Clear(start, start + col_ + 1);
        else if (mode == 0)
            Clear(start + col_, start + kCols);
        break;
    }
    default: break;  // a sequence the library does not send: ignored whole
    }
}

void Vga::Put(uint8_t b)
{
    switch (state_) {
    case State::kEscape:
        if (b == '[') {
            state_ = State::kCsi;
            nparams_ = 0;
            params_[0] = 0;
        } else {
            state_ = b == 0x1B ? State::kEscape : State::kText;
        }
        return;
    case State::kCsi:
        if (b >= '0' && b <= '9') {
            if (nparams_ == 0)
                nparams_ = 1;
            int& p = params_[nparams_ - 1];
            // No more digits are taken from 1000 on, so a value stays at 9999 or less and cannot
            // overflow.
            if (p < 1000)
                p = p * 10 + (b - '0');
        } else if (b == ';') {
            // A leading semicolon ends an empty first parameter, so ";5" is kept as 0 and 5.
            if (nparams_ == 0)
                nparams_ = 1;
            // Past the last one kept, the digits go to a slot never read.
            if (nparams_ <= kMaxParams)
                params_[nparams_++] = 0;
        } else if (b >= 0x40 && b <= 0x7E) {
            state_ = State::kText;
            // The count can stand one past the limit when the spare slot is in use; it is cut back
            // before Csi and Sgr read the list.
            if (nparams_ > kMaxParams)
                nparams_ = kMaxParams;
            Csi(b);
        } else if (b < 0x20 || b > 0x7E) {
            // Not a sequence after all; an ESC begins the next one.
            state_ = b == 0x1B ? State::kEscape : State::kText;
        }
        return;
    case State::kText:
        break;
    }
    switch (b) {
    case 0x1B: state_ = State::kEscape; return;
    case '\r':
        col_ = 0;
        wrap_ = false;
        return;
    case '\n': NewLine(); return;
    // Moves without erasing and stops at column 0; it does not go back to the row above.
    case '\b':
        if (col_ > 0)
            --col_;
        wrap_ = false;
        return;
    case '\t':
        // The wrap test ends a tab at the right edge: column 79 is not a multiple of 8, so the
        // loop would otherwise run on into the next row.
        do
            Glyph(' ');
        while (col_ % 8 != 0 && !wrap_);
        return;
    case '\a': return;
    default: Glyph(b); return;
    }
}

void Vga::Put(const char* text)
{
    for (; *text != '\0'; ++text)
        Put(static_cast<uint8_t>(*text));
}

namespace {

constexpr uint16_t kKbdData = 0x60;
constexpr uint16_t kKbdStatus = 0x64;

// Scan code set 1, US layout: the byte of each key without and with Shift; 0
// where the key gives no byte of its own.
constexpr char kPlain[0x3A] = {
    0, 27, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 8, 9,
    'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', 13, 0, 'a', 's',
    'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 0, '\\', 'z', 'x', 'c', 'v',
    'b', 'n', 'm', ',', '.', '/', 0, '*', 0, ' '};
// Must have as many entries as kPlain, whose size is the bound checked for both.
constexpr char kShifted[0x3A] = {
    0, 27, '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', 8, 9,
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', 13, 0, 'A', 'S',
    'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '"', '~', 0, '|', 'Z', 'X', 'C', 'V',
    'B', 'N', 'M', '<', '>', '?', 0, '*', 0, ' '};

constexpr uint8_t kLeftShift = 0x2A, kRightShift = 0x36, kCtrl = 0x1D, kAlt = 0x38, kCapsLock = 0x3A;
constexpr uint8_t kKeypadMinus = 0x4A, kKeypadPlus = 0x4E;

}  // namespace

// Returns the key's byte, -1 when the code completes no key, or 0 after storing the scan code in
// pending_scan_ for Poll to deliver next.
int Keyboard::Translate(uint8_t code)
{
    if (code == 0xE0) {
        extended_ = true;
        return -1;
    }
    const bool extended = extended_;
    // The prefix holds for one code only. The left arrow, 0xE0 0x4B, gives 0 and then 0x4B.
    extended_ = false;
    const bool release = (code & 0x80) != 0;
    const uint8_t key = static_cast<uint8_t>(code & 0x7F);
    if (key == kCtrl) {
        ctrl_ = !release;
        return -1;
    }
    if (key == kAlt) {
        alt_ = !release;
        return -1;
    }
    if (extended && (key == kLeftShift || key == kRightShift))
        return -1;  // the keyboard's own shift games around the grey keys
    if (key == kLeftShift || key == kRightShift) {
        shift_ = !release;
        return -1;
    }
    // Must follow the modifiers above, whose releases matter; other releases are dropped.
    if (release || key == 0)
        return -1;  // a break, or the keyboard's error code
    if (key == kCapsLock) {
        caps_ = !caps_;
        return -1;
    }
    if (extended) {
        if (key == 0x1C)
            return ctrl_ ? 10 : 13;  // the keypad's Enter
        if (key == 0x35)
            return '/';
        pending_scan_ = key;
        return 0;
    }
    // The keypad's minus and plus lie beyond the tables, so they are taken before the size check
    // below would turn them into scan codes.
    if (key == kKeypadMinus)
        return '-';
    if (key == kKeypadPlus)
        return '+';
    if (key >= sizeof kPlain || kPlain[key] == 0 || alt_) {
        // Function keys, the keypad's cursor keys and Alt with a key: 0 and
        // the scan code, as the PC console gives them.
        pending_scan_ = key;
        return 0;
    }
    char c = shift_ ? kShifted[key] : kPlain[key];
    // Caps Lock flips the case that Shift chose, so both together give a small letter; digits and
    // signs are untouched.
    if (caps_ && c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    else if (caps_ && c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    if (ctrl_) {
        // The low five bits give the control code: 'c' (0x63) becomes 3. With Ctrl, a key not
        // handled in this block keeps its usual byte.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return c & 0x1F;
        if (c == 13)
            return 10;
        if (c == '[')
            return 27;
        if (c == '\\' || c == ']' || c == '_')
            return c & 0x1F;
    }
    return static_cast<uint8_t>(c);
}

// True does not promise a key: the waiting byte may be a release or a mouse's, and Poll then
// returns -1.
bool Keyboard::Pending() const { return pending_scan_ >= 0 || (Inb(kKbdStatus) & 0x01) != 0; }

int Keyboard::Poll()
{
    // The held scan code goes out before the controller is read, so that no other key comes
    // between the 0 and its code.
    if (pending_scan_ >= 0) {
        const int s = pending_scan_;
        pending_scan_ = -1;
        return s;
    }
    for (uint8_t st; ((st = Inb(kKbdStatus)) & 0x01) != 0;) {
        // The byte is read even when it is the mouse's, since reading is what frees the controller
        // for the next one. The status is read first because it describes the byte still waiting.
        const uint8_t code = Inb(kKbdData);
        if ((st & 0x20) != 0)
            continue;  // a mouse's byte, not the keyboard's
        const int k = Translate(code);
        if (k >= 0)
            return k;
    }
    return -1;
}

}  // namespace pc
