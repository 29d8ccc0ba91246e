/* SPDX-License-Identifier: MIT */
#include "field_edit.h"

namespace field {

namespace {

// The Delete key: the console's scan code 83, which a line's terminal keys
// give too.
constexpr KeyCode kDeleteKey = 0x5B53;
constexpr KeyCode kInsertKey = 0x5B52;
constexpr KeyCode kPageUpKey = 0x5B49;
constexpr KeyCode kPageDownKey = 0x5B51;

bool IsHome(KeyCode k) { return k == kKeyHome || k == kKeySeqHome; }
bool IsEnd(KeyCode k) { return k == kKeyEnd || k == kKeySeqEnd; }

// A line in bytes mode sends its editing keys as ESC [ n ~: the library reads
// ESC [ n as one key and the '~' as another. The keys as the console gives
// them, by n from 1 to 6.
constexpr KeyCode kTildeKeys[] = {kKeyHome, kInsertKey, kDeleteKey, kKeyEnd, kPageUpKey, kPageDownKey};

// Keeps the cursor in view, and the field as full as the text allows.
void Fit(Field& f)
{
    // A scrolled field shows w - 1 characters and leaves a cell for the cursor at the end. With
    // width 10, length 15 and the cursor at 15, first becomes 6. Removing the last character
    // leaves 8 in view, so first goes back to 5.
    const auto w = static_cast<uint16_t>(f.width);
    if (f.first > 0 && f.len - f.first < w - 1)
        f.first = static_cast<uint16_t>(f.len >= w - 1 ? f.len - (w - 1) : 0);
    if (f.cursor < f.first)
        f.first = f.cursor;
    else if (f.cursor - f.first >= w)
        f.first = static_cast<uint16_t>(f.cursor - w + 1);
}

bool Takes(const Field& f, KeyCode k)
{
    if (k < 0x20 || k > 0xFF || k == kKeyDelete)
        return false;
    if (f.mode != Mode::kDigits)
        return true;
    // With "-5" and the cursor at 0 a digit is refused, as it would land before the sign.
    if (k >= '0' && k <= '9')
        return f.cursor > 0 || f.len == 0 || f.text[0] != '-';
    return k == '-' && f.cursor == 0 && (f.len == 0 || f.text[0] != '-');
}

// Needs f.len < f.room, which Key checks. Moving from the end keeps each character from being
// overwritten before it is copied.
void Insert(Field& f, char c)
{
    for (uint16_t i = f.len; i > f.cursor; --i)
        f.text[i] = f.text[i - 1];
    f.text[f.cursor++] = c;
    f.text[++f.len] = '\0';
}

// Needs at < f.len; the last step moves the NUL down too.
void Remove(Field& f, uint16_t at)
{
    for (uint16_t i = at; i < f.len; ++i)
        f.text[i] = f.text[i + 1];
    --f.len;
}

}  // namespace

// work must hold room + 1 bytes and outlive the field, which edits it in place. The cursor starts
// after the last character copied.
void Start(Field& f, char* work, uint16_t room, const char* initial, int16_t width, Mode mode)
{
    f.text = work;
    f.room = room;
    f.width = width < 1 ? 1 : width;
    f.mode = mode;
    uint16_t n = 0;
    if (initial != nullptr)
        while (n < room && initial[n] != '\0') {
            work[n] = initial[n];
            ++n;
        }
    work[n] = '\0';
    f.len = n;
    f.cursor = n;
    f.first = 0;
    Fit(f);
}

// True means the key belongs to the field, even when it changed nothing, such as Left at the start
// or a character when the text is full. False leaves the key to the caller.
bool Key(Field& f, KeyCode key)
{
    if (key == kKeyLeft) {
        if (f.cursor > 0)
            --f.cursor;
    } else if (key == kKeyRight) {
        if (f.cursor < f.len)
            ++f.cursor;
    } else if (IsHome(key)) {
        f.cursor = 0;
    } else if (IsEnd(key)) {
        f.cursor = f.len;
    } else if (key == kKeyBackspace || key == kKeyDelete) {
        if (f.cursor > 0) {
            // The cursor steps back first, so that Remove takes the character that was on its
            // left.
            --f.cursor;
            Remove(f, f.cursor);
        }
    } else if (key == kDeleteKey) {
        if (f.cursor < f.len)
            Remove(f, f.cursor);
    } else if (Takes(f, key)) {
        if (f.len < f.room)
            Insert(f, static_cast<char>(key));
    } else {
        return false;
    }
    Fit(f);
    return true;
}

void Paint(const Field& f, Window* win, int16_t col, int16_t row, uint8_t attr, bool focused)
{
    // Without the focus the field shows its text from the start, whatever the scroll position.
    const uint16_t first = focused ? f.first : 0;
    const int r = win->top + row;
    Cell* cells = win->screen + r * kScreenCols;
    for (int i = 0; i < f.width; ++i) {
        const int c = win->left + col + i;
        if (c >= win->right)
            break;
        // Positions past the text are painted as blanks, which wipes what a removed character left
        // behind.
        const int at = first + i;
        uint8_t ch = ' ';
        if (at < f.len)
            ch = f.mode == Mode::kHidden ? '*' : static_cast<uint8_t>(f.text[at]);
        cells[c] = static_cast<Cell>(attr << 8 | ch);
    }
}

void Park(const Window* win, int16_t col, int16_t row)
{
    // Window cells count from 0 and the cursor position from 1.
    GoToXY(static_cast<int16_t>(win->left + col + 1), static_cast<int16_t>(win->top + row + 1));
}

KeyCode Reader::Next()
{
    for (;;) {
        KeyCode key = RxByte();
        // Only a '~' right after a translated key is dropped; one typed later is an ordinary
        // character. Dropping it on the next call lets the key itself return without waiting for
        // it.
        const bool swallow = after_tilde_key_ && key == '~';
        after_tilde_key_ = false;
        if (swallow)
            continue;
        if (Comport != kPortConsole && key >= kKeyExtended + '1' && key <= kKeyExtended + '6') {
            after_tilde_key_ = true;
            // ESC [ 3 gives index 2, kDeleteKey.
            return kTildeKeys[key - (kKeyExtended + '1')];
        }
        return key;
    }
}

bool IsCancel(KeyCode key) { return key == kKeyEscape || key == kKeyCtrlZ; }
bool IsEnter(KeyCode key) { return key == kKeyEnter || key == kKeyLineFeed; }

char* FormatNumber(char* out, int32_t n)
{
    // By hand rather than std::to_chars, whose every base would come along.
    char digits[10];
    int count = 0;
    // Negating as unsigned also works for INT32_MIN, giving 2147483648, whose ten digits just fill
    // the array. out needs up to 12 bytes with sign and NUL.
    uint32_t v = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    // The body runs at least once, so 0 gives "0".
    do {
        digits[count++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    char* p = out;
    if (n < 0)
        *p++ = '-';
    while (count > 0)
        *p++ = digits[--count];
    *p = '\0';
    return out;
}

// Takes an optional '-' and one to ten digits, nothing else; on failure *out is left alone.
bool ParseNumber(const char* text, int32_t* out)
{
    bool negative = text[0] == '-';
    const char* p = negative ? text + 1 : text;
    int64_t v = 0;
    int digits = 0;
    for (; *p != '\0'; ++p, ++digits) {
        // An eleventh digit is refused, leading zeros included, so v stays far inside 64 bits.
        if (*p < '0' || *p > '9' || digits == 10)
            return false;
        v = v * 10 + (*p - '0');
    }
    // An empty text or a lone '-' ends here.
    if (digits == 0)
        return false;
    if (negative)
        v = -v;
    // The range is checked after the sign is applied: "-2147483648" passes, "2147483648" does not.
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

}  // namespace field
