/* SPDX-License-Identifier: MIT */
#include <cstring>

#include "dialog_look.h"
#include "dialog_list.h"
#include "dialog_send.h"
#include "korvel/dialogs.h"
#include "korvel/userint.h"

namespace {

using dialog::kBoxAttr;

constexpr int kMinWidth = 12;
constexpr int kMinHeight = 4;
constexpr int32_t kMaxColumn = 32767;  // nothing of a line past it is shown
constexpr int kSideStep = 8;
constexpr int kTab = 8;
constexpr int kPercentCells = 6;  // " 100% " on the bottom border

struct Viewer {
    TextView* view;
    Window* win;
    int32_t count;
    int32_t first;   // the line on the first row
    int32_t col;     // the column shown first
    int rows;        // lines shown
    int cols;        // columns of text shown
    // A place in view->text: where line at_line starts, so that moving by a
    // line does not scan the text from its start.
    const char* text;
    int32_t at_line;
    const char* at;
    Viewer* outer;

    int32_t MaxFirst() const { return count > rows ? count - rows : 0; }
    bool EndInView() const { return first + rows >= count; }
};

Viewer* g_viewers = nullptr;  // the innermost open viewer, linked outwards

class Scope {
public:
    explicit Scope(Viewer& v) : v_(v)
    {
        v_.outer = g_viewers;
        g_viewers = &v_;
    }
    ~Scope() { g_viewers = v_.outer; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Viewer& v_;
};

// Lines of a text: each ends at a '\n', and the last one may end at the NUL.
int32_t CountLines(const char* text)
{
    int32_t n = 0;
    const char* p = text;
    for (; *p != '\0'; ++p)
        if (*p == '\n' && n < INT32_MAX)
            ++n;
    return p != text && p[-1] != '\n' && n < INT32_MAX ? n + 1 : n;
}

const char* LineEnd(const char* p)
{
    while (*p != '\0' && *p != '\n')
        ++p;
    return p;
}

// Reads the source again: the program may have changed it.
void Recount(Viewer& v)
{
    TextView* view = v.view;
    if (view->text != nullptr) {
        v.text = view->text;
        v.count = CountLines(view->text);
        v.at_line = 0;
        v.at = view->text;
    } else {
        const int32_t n = view->count(view->context);
        v.count = n > 0 ? n : 0;
    }
}

// Where line i starts; it ends at a '\n' or the NUL.
const char* LineOf(Viewer& v, int32_t i)
{
    if (v.view->text == nullptr) {
        const char* s = v.view->line(i, v.view->context);
        return s != nullptr ? s : "";
    }
    // From the start when that is nearer than the place kept.
    if (i < v.at_line - i) {
        v.at_line = 0;
        v.at = v.text;
    }
    while (v.at_line < i && *v.at != '\0') {
        const char* e = LineEnd(v.at);
        v.at = *e == '\n' ? e + 1 : e;
        ++v.at_line;
    }
    while (v.at_line > i) {
        // Back over the '\n' that ends the line before, to its start.
        const char* p = v.at - 1;
        while (p > v.text && p[-1] != '\n')
            --p;
        v.at = p;
        --v.at_line;
    }
    return v.at;
}

// The columns from `from` that the line shows, tabs expanded, a '\r' before
// its '\n' left out and other control characters as '?'; the width of the
// line, counted to kMaxColumn at most.
int32_t Render(const char* s, int32_t from, int cols, char* out)
{
    std::memset(out, ' ', static_cast<size_t>(cols));
    out[cols] = '\0';
    int32_t column = 0;
    for (const char* p = s; *p != '\0' && *p != '\n' && column < kMaxColumn; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\r' && p[1] == '\n')
            break;
        const int32_t next = c == '\t' ? (column / kTab + 1) * kTab : column + 1;
        if (c != '\t' && column >= from && column - from < cols)
            out[column - from] = c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
        column = next;
    }
    return column < kMaxColumn ? column : kMaxColumn;
}

int16_t Percent(const Viewer& v)
{
    if (v.count == 0)
        return 100;
    const int32_t last = v.first + v.rows < v.count ? v.first + v.rows : v.count;
    // Without a product that passes 32 bits.
    const int32_t p = v.count > 20000000 ? last / (v.count / 100) : last * 100 / v.count;
    return static_cast<int16_t>(p < 100 ? p : 100);
}

// " 42% " on the bottom border, before its right corner.
void DrawPercent(Viewer& v)
{
    char text[kPercentCells + 1];
    dialog::PutPercent(text, Percent(v));
    const auto col = static_cast<int16_t>(listview::FrameRight(v.win) - kPercentCells - 1);
    WinPairXY(v.win, col, listview::FrameBottom(v.win), kBoxAttr, text);
}

void DrawRow(Viewer& v, int r)
{
    char out[kScreenCols + 1];
    const int32_t i = v.first + r;
    if (i < v.count) {
        Render(LineOf(v, i), v.col, v.cols, out);
    } else {
        std::memset(out, ' ', static_cast<size_t>(v.cols));
        out[v.cols] = '\0';
    }
    WinPairXY(v.win, 2, static_cast<int16_t>(r + 1), kBoxAttr, out);
}

// Draws every row and the position, and sends what changed.
void Redraw(Viewer& v)
{
    for (int r = 0; r < v.rows; ++r) {
        dialog::RowCells kept;
        dialog::Keep(v.win, static_cast<int16_t>(r + 1), 2, static_cast<int16_t>(v.cols + 1), &kept);
        DrawRow(v, r);
        dialog::SendChanged(v.win, kept);
    }
    dialog::RowCells kept;
    const int16_t bottom = listview::FrameBottom(v.win);
    dialog::Keep(v.win, bottom, 1, static_cast<int16_t>(listview::FrameRight(v.win) - 1), &kept);
    DrawPercent(v);
    dialog::SendChanged(v.win, kept);
}

// The widest of the lines shown, as far as kMaxColumn.
int32_t Widest(Viewer& v)
{
    char out[kScreenCols + 1];
    int32_t widest = 0;
    for (int r = 0; r < v.rows && v.first + r < v.count; ++r) {
        const int32_t w = Render(LineOf(v, v.first + r), 0, 0, out);
        widest = w > widest ? w : widest;
    }
    return widest;
}

void Park() { GoToXY(1, 24); }

int32_t Clamp(int32_t n, int32_t most) { return n < 0 ? 0 : (n > most ? most : n); }

}  // namespace

int16_t WinTextViewer(TextView* view)
{
    Screen* screen = GetActiveScreen();
    if (screen == nullptr || view == nullptr || (view->text == nullptr && (view->count == nullptr || view->line == nullptr)))
        return -1;
    if (view->width < kMinWidth || view->height < kMinHeight || view->width > kScreenCols || view->height > kScreenRows)
        return -1;
    Window* win = WinOpen(screen, view->x, view->y, static_cast<int16_t>(view->x + view->width - 1),
                          static_cast<int16_t>(view->y + view->height - 1));
    if (win == nullptr)
        return -1;
    Viewer v{view, win, 0, 0, 0, view->height - 3, view->width - 5, nullptr, 0, nullptr, nullptr};
    Scope scope(v);
    Recount(v);
    if (view->at_end != 0)
        v.first = v.MaxFirst();
    WinClear(win, view->title != nullptr ? view->title : "", ' ', kBoxAttr, dialog::kBoxStyle);
    for (int r = 0; r < v.rows; ++r)
        DrawRow(v, r);
    DrawPercent(v);
    WinTx(win);

    bool parked = false;
    for (;;) {
        // Once after what a key sent: keys that change nothing send nothing.
        if (!parked)
            Park();
        parked = true;
        const KeyCode key = RxByte();
        const int32_t first = v.first;
        const int32_t col = v.col;
        if (key == kKeyEnter || key == kKeyLineFeed || key == kKeyEscape || key == kKeyCtrlZ || key == kKeyHangup) {
            WinClose(win);
            return key == kKeyEnter || key == kKeyLineFeed ? 0 : dialog::EndResult(key);
        }
        int32_t f = first;
        int32_t c = col;
        switch (key) {
        case kKeyUp: f = first - 1; break;
        case kKeyDown: f = first + 1; break;
        case kKeyPageUp:
        case kKeySeqPageUp: f = first - v.rows; break;
        case kKeyPageDown:
        case kKeySeqPageDown: f = first + v.rows; break;
        case kKeyEnd:
        case kKeySeqEnd: f = v.count;
            [[fallthrough]];
        case kKeyHome:
        case kKeySeqHome:
            f = key == kKeyHome || key == kKeySeqHome ? 0 : f;
            c = 0;
            break;
        case kKeyLeft: c = col - kSideStep; break;
        case kKeyRight:
            if (Widest(v) > col + v.cols)
                c = col + kSideStep;
            break;
        default: break;
        }
        v.first = Clamp(f, v.MaxFirst());
        v.col = Clamp(c, kMaxColumn - v.cols);
        if (v.first != first || v.col != col) {
            Redraw(v);
            parked = false;
        }
    }
}

int16_t WinTextViewerUpdate(void)
{
    Viewer* v = g_viewers;
    if (v == nullptr)
        return -1;
    const bool followed = v->EndInView();
    Recount(*v);
    if (followed || v->first > v->MaxFirst())
        v->first = v->MaxFirst();
    Redraw(*v);
    return 0;
}
