/* SPDX-License-Identifier: MIT */
#include "dialog_list.h"

#include <cstring>

#include "dialog_look.h"
#include "keys.h"
#include "korvel/userint.h"

namespace dialog {

namespace {

// Columns of a line inside the frame: the pointer ('>' on the highlighted
// line), the mark's three cells, a space, the text and a space.
constexpr int kPointerCol = 1;  // from the frame's left edge
constexpr int kMarkCol = 2;     // the opening bracket
constexpr int kTextCol = 6;
constexpr int kAround = kTextCol;  // columns inside the frame besides the text
constexpr int kTitleMax = sizeof(Window{}.title) - 1;

// The letter or digit a key looks for: a line's first one.
int HotOf(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        const int c = keys::AsciiUpper(static_cast<unsigned char>(*p));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return c;
    }
    return -1;
}

int Clamp(int n, int most) { return n < 0 ? 0 : (n > most ? most : n); }

}  // namespace

bool ListDialog::Prepare(const ListBox* list)
{
    if (GetActiveScreen() == nullptr || list == nullptr || list->lines == nullptr || list->count < 1)
        return false;
    int longest = 0;
    for (int i = 0; i < list->count; ++i) {
        if (list->lines[i] == nullptr)
            return false;
        const size_t n = std::strlen(list->lines[i]);
        longest = n > kScreenCols ? kScreenCols : (static_cast<int>(n) > longest ? static_cast<int>(n) : longest);
    }
    // The frame's right edge: after the longest line, or further for the
    // whole title as far as the screen allows.
    int right = list->x + longest + kAround + 1;
    const int title = list->title != nullptr ? static_cast<int>(std::strlen(list->title)) : 0;
    const int for_title = list->x + (title < kTitleMax ? title : kTitleMax) + 3;
    if (for_title > right && right <= kScreenCols - 2)
        right = for_title < kScreenCols - 2 ? for_title : kScreenCols - 2;
    int16_t shown = 0;
    int bottom = listview::FitBottom(list->y, list->count, 1, &shown);
    if (list->rows > 0 && list->rows < shown) {
        shown = list->rows;
        bottom = list->y + shown + 2;
    }
    if (shown < 1 || list->x < 0 || list->y < 0 || right + 1 >= kScreenCols)
        return false;
    list_ = list;
    right_ = right;
    bottom_ = bottom;
    slice_ = {0, shown, list->count};
    return true;
}

bool ListDialog::Open(const MarkLook& look, int start, IsOn on, const void* marks)
{
    const ListBox* list = list_;
    win_ = WinOpen(GetActiveScreen(), list->x, list->y, static_cast<int16_t>(right_ + 1),
                   static_cast<int16_t>(bottom_));
    if (win_ == nullptr)
        return false;
    look_ = look;
    on_ = on;
    marks_ = marks;
    h_ = start >= 0 && start < list->count ? start : 0;
    slice_.Show(static_cast<int16_t>(h_), 0);
    WinClear(win_, list->title != nullptr ? list->title : "", ' ', kBoxAttr, kBoxStyle);
    DrawSlice();
    WinTx(win_);
    parked_ = false;
    return true;
}

void ListDialog::DrawLine(int line)
{
    char text[kScreenCols + 1];
    const int inner = right_ - list_->x - 1;
    std::memset(text, ' ', static_cast<size_t>(inner));
    text[inner] = '\0';
    std::memcpy(text + kTextCol - 1, list_->lines[line], std::strlen(list_->lines[line]));
    text[kPointerCol - 1] = line == h_ ? '>' : ' ';
    text[kMarkCol - 1] = look_.open;
    text[kMarkCol] = on_(marks_, static_cast<int16_t>(line)) ? look_.on : ' ';
    text[kMarkCol + 1] = look_.close;
    WinPairXY(win_, 1, static_cast<int16_t>(line - slice_.first + 1), kBoxAttr, text);
}

// Every line shown, and the marks when they are cut.
void ListDialog::DrawSlice()
{
    for (int i = slice_.first; i < slice_.first + slice_.shown; ++i)
        DrawLine(i);
    if (slice_.Cut())
        listview::DrawMarks(win_, slice_);
}

// Sends the cells at column col of lines from to to (in view, from above to)
// as one rectangle: the rows share the attribute.
void ListDialog::SendColumn(int col, int from, int to)
{
    const int c = win_->left + col;
    TxRect(win_->screen, static_cast<int16_t>(c), static_cast<int16_t>(win_->top + from - slice_.first + 1),
           static_cast<int16_t>(c), static_cast<int16_t>(win_->top + to - slice_.first + 1));
}

// The cursor after the highlighted line's pointer, where a terminal shows
// which line the keys act on. A send that left it there says so (Parked),
// so that a repaint puts it back there.
void ListDialog::Park(bool send)
{
    CursorX = static_cast<int16_t>(win_->left + kMarkCol + 1);
    CursorY = static_cast<int16_t>(win_->top + h_ - slice_.first + 2);
    if (send)
        GoToXY(CursorX, CursorY);
    parked_ = true;
}

void ListDialog::Changed(int line)
{
    if (line < slice_.first || line >= slice_.first + slice_.shown)
        return;
    DrawLine(line);
    SendColumn(kMarkCol + 1, line, line);  // only the sign between the brackets
    parked_ = false;
}

void ListDialog::MoveTo(int n, int first)
{
    const int was = h_;
    const listview::Slice before = slice_;
    slice_.first = static_cast<int16_t>(first);
    h_ = n;
    slice_.Show(static_cast<int16_t>(n), 0);
    if (slice_.first != before.first) {
        DrawSlice();
        listview::SendSlice(win_, slice_, before.MoreAbove(), before.MoreBelow());
        parked_ = false;
    } else if (n != was) {
        DrawLine(was);
        DrawLine(n);
        if (n == was - 1) {
            SendColumn(kPointerCol, n, was);
            parked_ = false;
        } else {
            // Either way the last cell sent is the new pointer.
            SendColumn(kPointerCol, was, n == was + 1 ? n : was);
            if (n != was + 1)
                SendColumn(kPointerCol, n, n);
            Park(false);
        }
    }
}

// The next line after the highlighted one, round the end, whose hot letter
// the key is; -1 for none.
int ListDialog::HotLine(KeyCode key) const
{
    if (key > 0x7F)
        return -1;
    const int want = keys::AsciiUpper(key);
    for (int i = 1; i <= list_->count; ++i) {
        const int line = (h_ + i) % list_->count;
        if (HotOf(list_->lines[line]) == want)
            return line;
    }
    return -1;
}

KeyCode ListDialog::Next()
{
    const int last = list_->count - 1;
    for (;;) {
        if (!parked_)
            Park(true);
        const KeyCode key = RxByte();
        // Where the key takes the highlight, and the first line shown.
        int n = h_;
        int first = slice_.first;
        switch (key) {
        case ' ':
        case kKeyEnter:
        case kKeyEscape:
        case kKeyHangup: return key;
        case kKeyLineFeed: return kKeyEnter;
        case kKeyCtrlZ: return kKeyEscape;
        case kKeyUp: n = h_ == 0 ? last : h_ - 1; break;
        case kKeyDown: n = h_ == last ? 0 : h_ + 1; break;
        case kKeyHome:
        case kKeySeqHome:
        case kKeySeqInsert:
        case kKeySeqDelete: n = 0; break;
        case kKeyEnd:
        case kKeySeqEnd: n = last; break;
        // The lines move by a page and the highlight with them, as far as
        // either end allows.
        case kKeyPageUp:
        case kKeySeqPageUp:
        case kKeyPageDown:
        case kKeySeqPageDown: {
            const int by = key == kKeyPageUp || key == kKeySeqPageUp ? -slice_.shown : slice_.shown;
            n = Clamp(h_ + by, last);
            first = Clamp(first + by, slice_.count - slice_.shown);
            break;
        }
        default:
            if (const int hot = HotLine(key); hot >= 0)
                n = hot;
        }
        MoveTo(n, first);
    }
}

void ListDialog::Close()
{
    WinClose(win_);
    win_ = nullptr;
}

}  // namespace dialog
