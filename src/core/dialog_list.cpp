#include "dialog_list.h"

#include <cstring>

#include "dialog_look.h"
#include "keys.h"
#include "korvel/userint.h"

namespace dialog {

namespace {

// Columns of a line inside the frame: the pointer ('>' on the highlighted
// line), the mark's three cells, a space, the text and a space.
constexpr int16_t kPointerCol = 1;  // from the frame's left edge
constexpr int16_t kMarkCol = 2;     // the opening bracket
constexpr char kPointer[] = ">";
constexpr int16_t kTextCol = 6;
constexpr int16_t kAround = kTextCol;  // columns inside the frame besides the text
constexpr size_t kTitleMax = sizeof(Window{}.title) - 1;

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

bool IsFirstKey(KeyCode k)
{
    return k == kKeyHome || k == kKeySeqHome || k == kKeySeqInsert || k == kKeySeqDelete;
}
bool IsLastKey(KeyCode k) { return k == kKeyEnd || k == kKeySeqEnd; }
bool IsPageUp(KeyCode k) { return k == kKeyPageUp || k == kKeySeqPageUp; }
bool IsPageDown(KeyCode k) { return k == kKeyPageDown || k == kKeySeqPageDown; }

}  // namespace

bool ListDialog::Prepare(const ListBox* list)
{
    if (GetActiveScreen() == nullptr || list == nullptr || list->lines == nullptr || list->count < 1)
        return false;
    size_t longest = 0;
    for (int16_t i = 0; i < list->count; ++i) {
        if (list->lines[i] == nullptr)
            return false;
        const size_t n = std::strlen(list->lines[i]);
        longest = n > longest ? n : longest;
    }
    if (longest > kScreenCols)
        return false;
    // The frame's right edge: after the longest line, or further for the
    // whole title as far as the screen allows.
    int right = list->x + static_cast<int>(longest) + kAround + 1;
    size_t title = list->title != nullptr ? std::strlen(list->title) : 0;
    title = title < kTitleMax ? title : kTitleMax;
    const int for_title = list->x + static_cast<int>(title) + 3;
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
    right_ = static_cast<int16_t>(right);
    bottom_ = static_cast<int16_t>(bottom);
    slice_ = {0, shown, list->count};
    return true;
}

bool ListDialog::Open(const MarkLook& look, int16_t start, IsOn on, const void* marks)
{
    const ListBox* list = list_;
    win_ = WinOpen(GetActiveScreen(), list->x, list->y, static_cast<int16_t>(right_ + 1), bottom_);
    if (win_ == nullptr)
        return false;
    look_ = look;
    on_ = on;
    marks_ = marks;
    inner_ = static_cast<int16_t>(right_ - list->x - 1);
    h_ = start >= 0 && start < list->count ? start : 0;
    slice_.Show(h_, 0);
    WinClear(win_, list->title != nullptr ? list->title : "", ' ', kBoxAttr, kBoxStyle);
    for (int16_t i = slice_.first; i < slice_.first + slice_.shown; ++i)
        DrawLine(i);
    if (slice_.Cut())
        listview::DrawMarks(win_, slice_);
    WinTx(win_);
    parked_ = false;
    return true;
}

void ListDialog::DrawLine(int16_t line)
{
    char text[kScreenCols + 1];
    std::memset(text, ' ', static_cast<size_t>(inner_));
    text[inner_] = '\0';
    const size_t n = std::strlen(list_->lines[line]);
    std::memcpy(text + kTextCol - 1, list_->lines[line], n);
    const auto row = static_cast<int16_t>(slice_.Row(line) + 1);
    text[0] = line == h_ ? kPointer[0] : ' ';
    text[kMarkCol - 1] = look_.open;
    text[kMarkCol] = on_(marks_, line) ? look_.on : ' ';
    text[kMarkCol + 1] = look_.close;
    WinPairXY(win_, 1, row, kBoxAttr, text);
}

// Sends the pointer cells of lines from and to (in view, from above to), as
// one rectangle: between neighbours, the rows share the attribute.
void ListDialog::SendPointers(int16_t from, int16_t to)
{
    const auto c = static_cast<int16_t>(win_->left + kPointerCol);
    TxRect(win_->screen, c, static_cast<int16_t>(win_->top + slice_.Row(from) + 1), c,
           static_cast<int16_t>(win_->top + slice_.Row(to) + 1));
}

// The cursor after the highlighted line's pointer, where a terminal shows
// which line the keys act on; the sends that leave it there need no move.
void ListDialog::Park()
{
    GoToXY(static_cast<int16_t>(win_->left + kMarkCol + 1), static_cast<int16_t>(win_->top + slice_.Row(h_) + 2));
}

// A send left the cursor where Park puts it: a repaint puts it back there.
void ListDialog::Parked()
{
    CursorX = static_cast<int16_t>(win_->left + kMarkCol + 1);
    CursorY = static_cast<int16_t>(win_->top + slice_.Row(h_) + 2);
    parked_ = true;
}

void ListDialog::Changed(int16_t line)
{
    if (line < slice_.first || line >= slice_.first + slice_.shown)
        return;
    DrawLine(line);
    // Only the sign between the brackets changed.
    listview::SendCell(win_, kMarkCol + 1, static_cast<int16_t>(slice_.Row(line) + 1));
    parked_ = false;
}

void ListDialog::MoveTo(int16_t n, int16_t first)
{
    const int16_t was = h_;
    const listview::Slice before = slice_;
    if (first >= 0)
        slice_.first = first;
    if (n == h_ && slice_.first == before.first)
        return;
    h_ = n;
    slice_.Show(n, 0);
    if (slice_.first == before.first) {
        DrawLine(was);
        DrawLine(h_);
        if (h_ == was + 1) {
            SendPointers(was, h_);  // ends after the new pointer
            Parked();
        } else if (h_ == was - 1) {
            SendPointers(h_, was);
            parked_ = false;
        } else {
            SendPointers(was, was);
            SendPointers(h_, h_);
            Parked();
        }
        return;
    }
    for (int16_t i = slice_.first; i < slice_.first + slice_.shown; ++i)
        DrawLine(i);
    listview::DrawMarks(win_, slice_);
    listview::SendSlice(win_, slice_, before.MoreAbove(), before.MoreBelow());
    parked_ = false;
}

// The next line after the highlighted one, round the end, whose hot letter
// the key is; -1 for none.
int16_t ListDialog::HotLine(KeyCode key) const
{
    if (key > 0x7F)
        return -1;
    const int want = keys::AsciiUpper(key);
    for (int16_t i = 1; i <= list_->count; ++i) {
        const auto line = static_cast<int16_t>((h_ + i) % list_->count);
        if (HotOf(list_->lines[line]) == want)
            return line;
    }
    return -1;
}

KeyCode ListDialog::Next()
{
    const auto last = static_cast<int16_t>(list_->count - 1);
    for (;;) {
        if (!parked_)
            Park();
        parked_ = true;
        const KeyCode key = RxByte();
        switch (key) {
        case ' ':
        case kKeyEnter:
        case kKeyEscape:
        case kKeyHangup: return key;
        case kKeyLineFeed: return kKeyEnter;
        case kKeyCtrlZ: return kKeyEscape;
        case kKeyUp: MoveTo(h_ == 0 ? last : static_cast<int16_t>(h_ - 1)); break;
        case kKeyDown: MoveTo(h_ == last ? 0 : static_cast<int16_t>(h_ + 1)); break;
        default:
            if (IsFirstKey(key)) {
                MoveTo(0);
            } else if (IsLastKey(key)) {
                MoveTo(last);
            } else if (IsPageDown(key)) {
                // The lines move by a page and the highlight with them, as
                // far as the end allows.
                const int first = slice_.first + slice_.shown;
                const int max_first = slice_.count - slice_.shown;
                const int n = h_ + slice_.shown;
                MoveTo(static_cast<int16_t>(n < last ? n : last),
                       static_cast<int16_t>(first < max_first ? first : max_first));
            } else if (IsPageUp(key)) {
                const int first = slice_.first - slice_.shown;
                const int n = h_ - slice_.shown;
                MoveTo(static_cast<int16_t>(n > 0 ? n : 0), static_cast<int16_t>(first > 0 ? first : 0));
            } else if (const int16_t n = HotLine(key); n >= 0) {
                MoveTo(n);
            }
        }
    }
}

void ListDialog::Close()
{
    WinClose(win_);
    win_ = nullptr;
}

}  // namespace dialog
