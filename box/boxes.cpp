/* SPDX-License-Identifier: MIT */
#include "boxes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "korvel/korvel.h"

namespace box {

namespace {

// The look: a blue desktop with the back title, boxes in the colours of the
// library's own dialogs.
constexpr uint8_t kDesktopAttr = 0x47;  // white on blue
constexpr uint8_t kBackTitleAttr = 0x4F;
constexpr uint8_t kBoxAttr = 0x6F;      // bold white on cyan
constexpr uint8_t kBoxStyle = 1 | kStyleShadow;
constexpr uint8_t kLineOn = 0xE0;       // the highlighted line or button: reverse
constexpr uint8_t kButtonOff = 0x60;    // black on cyan
constexpr uint8_t kFieldAttr = 0x70;    // black on white
constexpr uint8_t kFieldFocus = 0x47;
constexpr int kMaxWidth = kScreenCols - 1;  // the shadow takes a column
constexpr int kShownRows = 24;              // rows 0 to 23 reach the terminal
constexpr int kMaxHeight = kShownRows - 1;  // and a row of shadow
// Takes off the two frame columns and a blank column inside either side; Layout uses the same 4
// when it wraps text.
constexpr int kTextWidthAuto = kMaxWidth - 4;
constexpr KeyCode kDeleteKey = 0x5B53;       // the console's Delete (scan code 83)
constexpr size_t kFieldRoom = 1024;          // characters an input box holds

// Works on UTF-8 input, where a character takes one byte or more and its code page 437 form one
// byte, so a buffer of the input's size plus the final NUL is enough. The result is cut to the
// length the converter returns.
std::string Cp437(const std::string& utf8)
{
    std::string out(utf8.size() + 1, '\0');
    const uint32_t n = StrUtf8ToCp437(out.data(), static_cast<uint32_t>(out.size()), utf8.c_str());
    out.resize(std::min<size_t>(n, utf8.size()));
    return out;
}

// A code page 437 character needs at most three bytes in UTF-8, hence the factor of 3, plus one
// byte for the final NUL that the resize drops again.
std::string Utf8(const std::string& cp437)
{
    std::string out(cp437.size() * 3 + 1, '\0');
    const uint32_t n = StrCp437ToUtf8(out.data(), static_cast<uint32_t>(out.size()), cp437.c_str());
    out.resize(std::min<size_t>(n, out.size() - 1));
    return out;
}

// A title on a frame, with a space on either side.
std::string Title(const std::string& utf8) { return utf8.empty() ? "" : " " + Cp437(utf8) + " "; }

// Counts bytes, which equals screen columns for code page 437 text. A UTF-8 string has to go
// through Cp437 first, or the layout comes out too wide.
int Width(const std::string& s) { return static_cast<int>(s.size()); }

// Gives back exactly width columns: short text gets blanks, which also wipe what an earlier paint
// left there, and long text is cut. A negative width counts as 0.
std::string Pad(std::string s, int width)
{
    if (Width(s) < width)
        s.append(static_cast<size_t>(width - Width(s)), ' ');
    else
        s.resize(static_cast<size_t>(std::max(width, 0)));
    return s;
}

bool IsList(Kind k) { return k == Kind::kMenu || k == Kind::kCheckList || k == Kind::kRadioList; }
bool IsEntry(Kind k) { return k == Kind::kInputBox || k == Kind::kPasswordBox; }

// One box on the screen: its frame, text and buttons, the list or field it
// holds, and the focus among them.
class Dialog {
public:
    // Keeps a reference to the request, not a copy, so the request has to outlive the dialog.
    Dialog(const Request& r, Screen* screen) : r_(r), screen_(screen) {}

    Outcome Run();

private:
    void Layout();
    void Paint();
    void PaintList();
    void PaintField();
    void PaintButtons();
    void Send();
    void Park();
    bool ListKey(KeyCode k);
    bool FieldKey(KeyCode k);
    Outcome Accept(int button);

    int Buttons() const { return static_cast<int>(labels_.size()); }
    bool HasWidget() const { return IsList(r_.kind) || IsEntry(r_.kind); }
    // The focus goes round: the text (with --scrolltext), the list or the
    // field, the buttons.
    int Widget() const { return text_stop_; }
    bool WidgetFocused() const { return HasWidget() && focus_ == Widget(); }
    // Focus numbers run without gaps. With scrolling text, a menu and two buttons, 0 is the text,
    // 1 the menu, 2 and 3 the buttons, and Focusables() is 4; without scrolling text they all move
    // down by one.
    int FirstButton() const { return text_stop_ + (HasWidget() ? 1 : 0); }
    int Focusables() const { return FirstButton() + Buttons(); }
    int ButtonOf(int focus) const { return focus - FirstButton(); }
    void PaintText();

    const Request& r_;
    Screen* screen_;
    Window* win_ = nullptr;
    // The cells as the terminal last got them; Send compares the screen with this copy to find
    // what changed.
    std::array<Cell, kScreenCells> sent_{};
    // The box's corner on the screen and its size. The window runs to left_ + w_ and top_ + h_
    // inclusive, the extra column and row being the shadow. The other positions kept here count
    // from the window's corner, so Park adds left_ and top_ to them.
    int left_ = 0, top_ = 0, w_ = 0, h_ = 0;
    int text_top_ = 1;
    std::vector<std::string> lines_;  // the text, wrapped
    int text_rows_ = 0, text_first_ = 0;  // the rows it has, the first line shown
    int text_stop_ = 0;  // 1: the text takes the focus first, to scroll
    std::vector<std::string> labels_;
    std::vector<int> button_col_;
    int focus_ = 0;

    // Lists.
    std::vector<std::string> rows_;   // each line as shown
    std::vector<bool> ticked_;
    // The line with the highlight, the first line in view, the number of rows in view, then where
    // the list sits in the window. ListKey keeps current_ between first_ and first_ + shown_ - 1.
    int current_ = 0, first_ = 0, shown_ = 0, list_top_ = 0, list_col_ = 0, list_w_ = 0;
    int radio_ = -1;  // the line a radio list has marked

    // The input field: code page 437 text, the cursor, the first column shown.
    std::string field_;
    int cursor_ = 0, scroll_ = 0, field_row_ = 0, field_w_ = 0;
};

// Works out sizes and positions once, before the window is opened. It appends to rows_ and
// button_col_, so a second call on the same dialog would double them.
void Dialog::Layout()
{
    const Kind k = r_.kind;
    text_top_ = (k == Kind::kMsgBox || k == Kind::kYesNo || k == Kind::kInfoBox) ? 2 : 1;
    if (k == Kind::kYesNo) {
        labels_ = {r_.yes_button, r_.no_button};
    } else if (k != Kind::kInfoBox) {
        labels_ = {r_.ok_button};
        if (k != Kind::kMsgBox && !r_.no_cancel)
            labels_.push_back(r_.cancel_button);
    }
    // The angle brackets become part of the label, so the widths and columns worked out below
    // already count them.
    for (std::string& l : labels_)
        l = "<" + Cp437(l) + ">";
    int buttons_w = 0;
    for (const std::string& l : labels_)
        buttons_w += Width(l) + 2;

    // The list's lines: tag and item in columns, a mark before them.
    if (IsList(k)) {
        int tag_w = 0;
        // Measured on the converted tags, so that the items line up in one column: with tags "a"
        // and "abc" the first is padded to three columns.
        for (const Item& it : r_.items)
            tag_w = std::max(tag_w, Width(Cp437(it.tag)));
        const char* gap = k == Kind::kMenu ? " " : "  ";
        for (const Item& it : r_.items) {
            std::string row;
            if (k == Kind::kCheckList)
                row = "[ ] ";
            else if (k == Kind::kRadioList)
                row = "( ) ";
            // When both no_tags and no_item are set, no_tags wins and the item's text is shown.
            if (r_.no_tags)
                row += Cp437(it.text);
            else if (r_.no_item)
                row += Cp437(it.tag);
            else
                row += Pad(Cp437(it.tag), tag_w) + gap + Cp437(it.text);
            rows_.push_back(row);
            list_w_ = std::max(list_w_, Width(row));
        }
        ticked_.assign(r_.items.size(), false);
        // If several items of a radio list are on, the last one ends up marked, since a later one
        // overwrites radio_.
        for (size_t i = 0; i < r_.items.size(); ++i) {
            ticked_[i] = r_.items[i].on;
            if (k == Kind::kRadioList && r_.items[i].on)
                radio_ = static_cast<int>(i);
        }
    }

    const std::string text = Cp437(Unescape(r_.text));
    const int title_w = Width(Cp437(r_.title));
    // A width that was asked for is held between 8 and kMaxWidth, which leaves at least 4 columns
    // for the text. Without one, the text is first wrapped at the widest setting to see how long
    // its lines get, and is wrapped again below to the width chosen.
    if (r_.width > 0) {
        w_ = std::min(std::max(r_.width, 8), kMaxWidth);
    } else {
        int widest = 0;
        for (const std::string& l : Wrap(text, kTextWidthAuto))
            widest = std::max(widest, Width(l));
        // The widest part decides. Text 30 wide, buttons "<Yes>" and "<No>" (7 + 6 = 13) and a
        // title 5 wide give the largest of 34, 17, 8, 11 and 20, so 34.
        w_ = std::max({widest + 4, buttons_w + 4, list_w_ + 8, title_w + 6, 20});
        if (IsEntry(k))
            w_ = std::max(w_, 40);
        w_ = std::min(w_, kMaxWidth);
    }
    lines_ = Wrap(text, w_ - 4);

    // Rows below the text: the list or the field, then the buttons.
    // A blank row after the list or the field (two after a list), the
    // buttons, a blank row, the bottom border.
    const int below = (Buttons() > 0 ? 3 : 1) + (HasWidget() ? 1 : 0) + (IsList(k) ? 1 : 0);
    int want_list = 0;
    if (IsList(k)) {
        want_list = static_cast<int>(rows_.size());
        // The requested list height is an upper limit: a shorter list does not grow to fill it.
        if (r_.list_height > 0)
            want_list = std::min(want_list, r_.list_height);
    } else if (IsEntry(k)) {
        want_list = 1;
    }
    // A menu of 5 items with 3 lines of text and two buttons has 5 rows below the list, so the
    // height is 1 + 3 + 1 + 5 + 5 = 15. The text then sits in rows 1 to 3, the list in 5 to 9 and
    // the buttons in row 12, with the bottom border in row 14.
    if (r_.height > 0)
        h_ = std::min(std::max(r_.height, 3), kMaxHeight);
    else
        h_ = std::min(text_top_ + static_cast<int>(lines_.size()) + (HasWidget() ? 1 + want_list : 0) + below,
                      kMaxHeight);
    // A list or field keeps at least one row; the text gives way to it.
    if (HasWidget()) {
        // The two single rows taken off are the blank one between text and widget and the one row
        // kept for the widget itself.
        const int room_for_text = std::max(h_ - text_top_ - 1 - below - 1, 0);
        text_rows_ = std::min(static_cast<int>(lines_.size()), room_for_text);
        list_top_ = text_top_ + text_rows_ + 1;
        const int room = std::max(h_ - below - list_top_, 1);
        shown_ = std::min(std::max(want_list, 1), room);
        if (IsList(k) && r_.list_height == 0)
            shown_ = std::min(static_cast<int>(rows_.size()), room);
        // In a box too short for everything the widget moves up over the blank row. A menu box 7
        // high has no text rows and would start its list in row 2, but 7 - 5 - 1 = 1 pulls it to
        // row 1, clear of the buttons in row 4.
        list_top_ = std::min(list_top_, std::max(h_ - below - shown_, 1));
    } else {
        const int room = std::max(h_ - text_top_ - (Buttons() > 0 ? 3 : 1), 0);
        text_rows_ = std::min(static_cast<int>(lines_.size()), room);
    }
    if (r_.top_left) {
        left_ = 0;
        top_ = 0;
    } else {
        // The extra 1 is the shadow, so the box is centred together with it.
        left_ = (kScreenCols - w_ - 1) / 2;
        top_ = (kShownRows - h_ - 1) / 2;
    }

    // Buttons spread along their row.
    const int inner = w_ - 2;
    int sum = 0;
    for (const std::string& l : labels_)
        sum += Width(l);
    // The free columns are shared out before, between and after the buttons. With 32 columns
    // inside and labels 5 and 4 wide the gap is (32 - 9) / 3 = 7, which puts the buttons at
    // columns 8 and 20.
    const int gap = Buttons() > 0 ? std::max((inner - sum) / (Buttons() + 1), 1) : 0;
    int col = 1 + gap;
    for (const std::string& l : labels_) {
        button_col_.push_back(col);
        col += Width(l) + gap;
    }

    if (IsList(k)) {
        // The four columns held back leave room for the arrow that PaintList draws one column past
        // the list, inside the frame. Longer lines are cut when painted.
        list_w_ = std::min(list_w_, inner - 4);
        list_col_ = 1 + std::max((inner - list_w_) / 2, 1);
        // The first item with a matching tag is taken; with no match the highlight stays on the
        // first line.
        if (k == Kind::kMenu && r_.has_default_item) {
            for (size_t i = 0; i < r_.items.size(); ++i)
                if (r_.items[i].tag == r_.default_item) {
                    current_ = static_cast<int>(i);
                    break;
                }
        }
        first_ = std::max(0, std::min(current_ - shown_ + 1, static_cast<int>(rows_.size()) - shown_));
        first_ = std::min(first_, current_);
    }
    if (IsEntry(k)) {
        field_ = Cp437(r_.init);
        if (field_.size() > kFieldRoom)
            field_.resize(kFieldRoom);
        cursor_ = Width(field_);
        field_row_ = list_top_;
        field_w_ = w_ - 4;
    }
    text_stop_ = r_.scroll_text ? 1 : 0;
    // A yes/no box has two labels, so the second button exists. Otherwise the focus starts at 0:
    // the text, the widget or the first button, whichever comes first.
    if (k == Kind::kYesNo && r_.default_no)
        focus_ = FirstButton() + 1;
}

void Dialog::PaintList()
{
    const bool focused = WidgetFocused();
    for (int i = 0; i < shown_; ++i) {
        const int line = first_ + i;
        std::string row = line < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(line)] : "";
        // The tick goes into a copy of the line, between the brackets at index 1; rows_ itself
        // keeps the empty mark, so unticking needs no cleanup.
        if (line < static_cast<int>(rows_.size()) && r_.kind == Kind::kCheckList && ticked_[static_cast<size_t>(line)])
            row[1] = '*';
        if (line < static_cast<int>(rows_.size()) && r_.kind == Kind::kRadioList && radio_ == line)
            row[1] = '*';
        // A menu's line is highlighted whole; a list's only in its mark, as
        // whiptail shows them, so that a move costs two cells.
        const bool on = line == current_ && focused;
        const bool whole = r_.kind == Kind::kMenu;
        WinPairXY(win_, static_cast<int16_t>(list_col_), static_cast<int16_t>(list_top_ + i),
                  on && whole ? kLineOn : kBoxAttr, Pad(row, list_w_).c_str());
        // Has to come after the whole line is painted, as it recolours a single cell of it.
        if (on && !whole)
            WinPairXY(win_, static_cast<int16_t>(list_col_ + 1), static_cast<int16_t>(list_top_ + i), kLineOn,
                      row.substr(1, 1).c_str());
        // Marks of lines out of view, beside the list.
        const char* mark = " ";
        // The blank erases an arrow left from before. When just one row is shown and there are
        // lines on both sides, the upward arrow wins.
        if (i == 0 && first_ > 0)
            mark = "\x18";
        else if (i == shown_ - 1 && first_ + shown_ < static_cast<int>(rows_.size()))
            mark = "\x19";
        WinPairXY(win_, static_cast<int16_t>(list_col_ + list_w_ + 1), static_cast<int16_t>(list_top_ + i), kBoxAttr,
                  mark);
    }
}

void Dialog::PaintField()
{
    // Moves the view as little as needed to keep the cursor in it. In a field 36 wide, cursor 36
    // with scroll 0 gives scroll 1, which leaves the last column free for the cursor after the
    // text.
    if (cursor_ < scroll_)
        scroll_ = cursor_;
    if (cursor_ - scroll_ > field_w_ - 1)
        scroll_ = cursor_ - field_w_ + 1;
    std::string shown = field_.substr(std::min<size_t>(static_cast<size_t>(scroll_), field_.size()));
    // The stars replace the visible copy, so field_ still holds what was typed.
    if (r_.kind == Kind::kPasswordBox)
        shown.assign(shown.size(), '*');
    WinPairXY(win_, 2, static_cast<int16_t>(field_row_), WidgetFocused() ? kFieldFocus : kFieldAttr,
              Pad(shown, field_w_).c_str());
}

void Dialog::PaintButtons()
{
    // Third row from the bottom of the frame, above a blank row and the border. Park relies on the
    // same figure, and Layout reserves these 3 rows in its sums.
    const int16_t row = static_cast<int16_t>(h_ - 3);
    for (int b = 0; b < Buttons(); ++b) {
        const bool on = focus_ == FirstButton() + b;
        WinPairXY(win_, static_cast<int16_t>(button_col_[static_cast<size_t>(b)]), row, on ? kLineOn : kButtonOff,
                  labels_[static_cast<size_t>(b)].c_str());
    }
}

// Kept out of Paint because the text changes just when it is scrolled; Run calls this for the
// first drawing and after a key on the text.
void Dialog::PaintText()
{
    for (int i = 0; i < text_rows_; ++i) {
        const size_t line = static_cast<size_t>(text_first_ + i);
        WinPairXY(win_, 2, static_cast<int16_t>(text_top_ + i), kBoxAttr,
                  Pad(line < lines_.size() ? lines_[line] : "", w_ - 4).c_str());
    }
}

// Draws into the screen's cells; the terminal gets them from WinTx the first time and from Send
// after that.
void Dialog::Paint()
{
    if (IsList(r_.kind))
        PaintList();
    if (IsEntry(r_.kind))
        PaintField();
    PaintButtons();
}

// Sends the cells of the box that changed since the last time, a run per row.
void Dialog::Send()
{
    for (int row = top_; row <= top_ + h_ && row < kShownRows; ++row) {
        int from = -1, to = -1;
        for (int col = left_; col <= left_ + w_ && col < kScreenCols; ++col) {
            const size_t i = static_cast<size_t>(row * kScreenCols + col);
            if (screen_[i] != sent_[i]) {
                // The run reaches from the first changed cell to the last, with unchanged ones in
                // between sent along: changes at columns 10 and 14 send 10 to 14. A row without
                // changes sends nothing.
                if (from < 0)
                    from = col;
                to = col;
                sent_[i] = screen_[i];
            }
        }
        if (from >= 0)
            TxRect(screen_, static_cast<int16_t>(from), static_cast<int16_t>(row), static_cast<int16_t>(to),
                   static_cast<int16_t>(row));
    }
}

// The terminal's cursor waits where the keys act, as whiptail's does.
void Dialog::Park()
{
    int col = left_ + 1, row = top_ + h_ - 3;
    if (text_stop_ != 0 && focus_ == 0) {
        row = top_ + text_top_;
    } else if (WidgetFocused() && IsList(r_.kind)) {
        col = left_ + list_col_ + (r_.kind == Kind::kMenu ? 0 : 1);
        row = top_ + list_top_ + current_ - first_;
    } else if (WidgetFocused() && IsEntry(r_.kind)) {
        // Uses the scroll_ that PaintField has just set, so the field must be painted before the
        // cursor is parked.
        col = left_ + 2 + cursor_ - scroll_;
        row = top_ + field_row_;
    } else if (Buttons() > 0) {
        col = left_ + button_col_[static_cast<size_t>(ButtonOf(focus_))] + 1;
    }
    // GoToXY counts columns and rows from 1, the cells of the screen from 0.
    GoToXY(static_cast<int16_t>(col + 1), static_cast<int16_t>(row + 1));
}

// Cases set a target line in to, and the limits and the scrolling are applied once at the end. The
// result tells whether the key meant something to the list.
bool Dialog::ListKey(KeyCode k)
{
    const int n = static_cast<int>(rows_.size());
    int to = current_;
    switch (k) {
    case kKeyUp: to = current_ - 1; break;
    case kKeyDown: to = current_ + 1; break;
    case kKeyPageUp: to = current_ - (shown_ - 1); break;  // whiptail's: one line less than Page Down
    case kKeyPageDown: to = current_ + shown_; break;
    case kKeyHome: to = 0; break;
    case kKeyEnd: to = n - 1; break;
    // Handled here for menus too, where it does nothing, so a blank never reaches the letter jump.
    case ' ':
        if (r_.kind == Kind::kCheckList)
            ticked_[static_cast<size_t>(current_)] = !ticked_[static_cast<size_t>(current_)];
        else if (r_.kind == Kind::kRadioList)
            radio_ = current_;
        break;
    default:
        // The test for below 128 must come first: isprint is defined for character values, and key
        // codes such as kDeleteKey lie far above them.
        if (r_.kind == Kind::kMenu && k < 128 && std::isprint(k) != 0) {
            const int j = LetterJump(r_.items, current_, k);
            if (j >= 0)
                to = j;
            break;
        }
        return false;
    }
    // The highlight stops at either end and does not go round.
    current_ = std::clamp(to, 0, n - 1);
    if (current_ < first_)
        first_ = current_;
    if (current_ >= first_ + shown_)
        first_ = current_ - shown_ + 1;
    return true;
}

bool Dialog::FieldKey(KeyCode k)
{
    const int n = Width(field_);
    switch (k) {
    case kKeyLeft: cursor_ = std::max(cursor_ - 1, 0); return true;
    case kKeyRight: cursor_ = std::min(cursor_ + 1, n); return true;
    case kKeyHome: cursor_ = 0; return true;
    case kKeyEnd: cursor_ = n; return true;
    // Both of these take away the character before the cursor and step back; kDeleteKey takes the
    // one at the cursor, which then stays where it is.
    case kKeyBackspace:
    case kKeyDelete:
        if (cursor_ > 0) {
            field_.erase(static_cast<size_t>(cursor_ - 1), 1);
            --cursor_;
        }
        return true;
    case kDeleteKey:
        if (cursor_ < n)
            field_.erase(static_cast<size_t>(cursor_), 1);
        return true;
    default:
        // Codes from 32 to 255 go in as single code page 437 characters, at the cursor. When the
        // field is full the key still counts as handled but changes nothing.
        if (k >= 32 && k <= 255 && k != kKeyDelete) {
            if (field_.size() < kFieldRoom) {
                field_.insert(static_cast<size_t>(cursor_), 1, static_cast<char>(k));
                ++cursor_;
            }
            return true;
        }
        return false;
    }
}

// The answer of the box for its button (0 the first: OK or Yes).
Outcome Dialog::Accept(int button)
{
    // Any button but the first means cancel, which covers the No of a yes/no box.
    if (button != 0)
        return Outcome{kStatusCancel, ""};
    Outcome out;
    switch (r_.kind) {
    case Kind::kMenu: out.answer = r_.items[static_cast<size_t>(current_)].tag; break;
    case Kind::kCheckList: out.answer = CheckAnswer(r_.items, ticked_, r_.separate_output); break;
    case Kind::kRadioList:
        // The answer is the marked line, not the highlighted one, and stays empty if none was
        // marked. A menu answers with its highlighted line instead.
        if (radio_ >= 0)
            out.answer = r_.items[static_cast<size_t>(radio_)].tag;
        break;
    case Kind::kInputBox:
    // The field is edited in code page 437, so it is turned back into UTF-8 for the caller.
    case Kind::kPasswordBox: out.answer = Utf8(field_); break;
    default: break;
    }
    return out;
}

// Lays out, opens and draws the box, then takes keys until one of them ends it. Each turn parks
// the cursor, reads a key, changes the state, repaints and sends the difference.
Outcome Dialog::Run()
{
    Layout();
    win_ = WinOpen(screen_, static_cast<int16_t>(left_), static_cast<int16_t>(top_),
                   static_cast<int16_t>(left_ + w_), static_cast<int16_t>(top_ + h_));
    // A window that cannot be opened is reported just like the Escape key.
    if (win_ == nullptr)
        return Outcome{kStatusEscape, ""};
    WinClear(win_, Title(r_.title).c_str(), ' ', kBoxAttr, kBoxStyle);
    PaintText();
    Paint();
    WinTx(win_);
    // WinTx has put the whole box out, so the copy starts equal to the terminal and the first Send
    // carries no more than the first key changed.
    std::copy(screen_, screen_ + kScreenCells, sent_.begin());
    // An info box waits for no key: it is drawn and the call returns.
    if (r_.kind == Kind::kInfoBox)
        return Outcome{};
    for (;;) {
        Park();
        const KeyCode k = RxByte();
        if (k == kKeyHangup)
            return Outcome{kStatusEscape, ""};
        if (k == kKeyEscape)
            return Outcome{kStatusEscape, ""};
        // At least 1, since the kinds that get this far have one button or more, so the remainders
        // below never divide by 0.
        const int count = Focusables();
        if (k == kKeyTab) {
            focus_ = (focus_ + 1) % count;
        } else if (k == kKeyShiftTab) {
            // Adding count first keeps the value from going negative: from 0 with 4 stops it gives
            // 3.
            focus_ = (focus_ + count - 1) % count;
        } else if (text_stop_ != 0 && focus_ == 0) {
            // The text: the arrows scroll it; Enter and Space do nothing.
            const int last = std::max(static_cast<int>(lines_.size()) - text_rows_, 0);
            // Scrolling ends when the last line reaches the bottom row. With 20 lines and 8 rows,
            // last is 12, and Page Down goes from 0 to 8 to 12.
            if (k == kKeyDown || k == kKeyPageDown)
                text_first_ = std::min(text_first_ + (k == kKeyDown ? 1 : text_rows_), last);
            else if (k == kKeyUp || k == kKeyPageUp)
                text_first_ = std::max(text_first_ - (k == kKeyUp ? 1 : text_rows_), 0);
            PaintText();
        } else if (WidgetFocused()) {
            // Enter in a list or field acts as the first button, so there is no need to move to
            // OK.
            if (k == kKeyEnter || k == kKeyLineFeed)
                return Accept(0);
            if (IsEntry(r_.kind) && k == kKeyDown)
                focus_ = FirstButton();
            else if (IsList(r_.kind))
                ListKey(k);
            else
                FieldKey(k);
        } else {
            // A button has the focus.
            if (k == kKeyEnter || k == kKeyLineFeed || k == ' ')
                return Accept(ButtonOf(focus_));
            // The arrows stop at the ends, unlike Tab. Going back from the first button leads to
            // the list or field, if the box has one.
            if (k == kKeyLeft || k == kKeyUp)
                focus_ = std::max(focus_ - 1, 0);
            else if (k == kKeyRight || k == kKeyDown)
                focus_ = std::min(focus_ + 1, count - 1);
        }
        Paint();
        Send();
    }
}

}  // namespace

// Splits the text at newlines, then fills lines word by word up to width. Leading spaces of a
// paragraph are dropped, and so are spaces where a line breaks.
std::vector<std::string> Wrap(const std::string& text, int width)
{
    std::vector<std::string> out;
    // With a width of 0 the loop that cuts long words would remove nothing and never end.
    if (width < 1)
        width = 1;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        std::replace(para.begin(), para.end(), '\t', ' ');
        std::string line;
        size_t i = 0;
        bool any = false;
        while (i < para.size()) {
            size_t j = para.find(' ', i);
            if (j == std::string::npos)
                j = para.size();
            std::string word = para.substr(i, j - i);
            i = j + 1;
            // Two spaces in a row give an empty word. For "a  b" the line becomes "a ", and the
            // usual separator before "b" restores the second space.
            if (word.empty() && !line.empty()) {
                line += ' ';  // runs of spaces are kept where they fit
                continue;
            }
            // A word wider than a line is cut into full pieces, after the line so far is put out:
            // at width 4, "abcdefghij" gives "abcd", "efgh" and "ij", and the last piece goes on
            // as a normal word.
            while (Width(word) > width) {
                if (!line.empty()) {
                    while (line.back() == ' ')
                        line.pop_back();
                    out.push_back(line);
                    line.clear();
                }
                out.push_back(word.substr(0, static_cast<size_t>(width)));
                word.erase(0, static_cast<size_t>(width));
            }
            if (line.empty()) {
                line = word;
            } else if (Width(line) + 1 + Width(word) <= width) {
                line += ' ';
                line += word;
            } else {
                while (!line.empty() && line.back() == ' ')
                    line.pop_back();
                out.push_back(line);
                line = word;
            }
            any = true;
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        // An empty paragraph that ends in a newline is kept as a blank line.
        if (any || nl != std::string::npos || !line.empty())
            out.push_back(line);
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    // Blank lines at the end are dropped, so an empty text yields no lines at all.
    while (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

// With the tags a and c ticked the answer is "a" "c" on one line, quotes included. With separate
// set, each tag is followed by a newline and has no quotes.
std::string CheckAnswer(const std::vector<Item>& items, const std::vector<bool>& ticked, bool separate)
{
    std::string out;
    for (size_t i = 0; i < items.size() && i < ticked.size(); ++i) {
        if (!ticked[i])
            continue;
        if (separate) {
            out += items[i].tag + "\n";
        } else {
            if (!out.empty())
                out += ' ';
            out += '"' + items[i].tag + '"';
        }
    }
    return out;
}

// From an item that already starts with the letter it goes to the next one further down, or stays
// if there is none; from elsewhere it takes the first in the list. With Add, Apply and Quit, the
// key a goes from Quit to Add, then to Apply, and stays there.
int LetterJump(const std::vector<Item>& items, int current, int key)
{
    if (key < 0 || key > 127)
        return -1;
    const int want = std::toupper(key);
    // Looks at the tag, even when the box shows just the items' texts. The cast matters because
    // toupper is not defined for negative char values.
    auto starts = [&](size_t i) {
        return !items[i].tag.empty() && std::toupper(static_cast<unsigned char>(items[i].tag[0])) == want;
    };
    const size_t n = items.size();
    if (current >= 0 && static_cast<size_t>(current) < n && starts(static_cast<size_t>(current))) {
        for (size_t i = static_cast<size_t>(current) + 1; i < n; ++i)
            if (starts(i))
                return static_cast<int>(i);
        return current;
    }
    for (size_t i = 0; i < n; ++i)
        if (starts(i))
            return static_cast<int>(i);
    return -1;
}

namespace {

// --gauge: the library's gauge, moved by the lines of input.
Outcome Gauge(const Request& r, std::FILE* input)
{
    // The gauge's text is a single line, so newlines become spaces.
    auto one_line = [](const std::string& text) {
        std::string s = Cp437(Unescape(text));
        std::replace(s.begin(), s.end(), '\n', ' ');
        return s;
    };
    int w = r.width > 0 ? std::min(std::max(r.width, 12), kMaxWidth) : 0;
    std::string text = one_line(r.text);
    // A width of 0 stands for one not given; it then follows the text, from 40 columns up to
    // kMaxWidth.
    if (w == 0)
        w = std::clamp(Width(text) + 4, 40, kMaxWidth);
    const int x = r.top_left ? 0 : (kScreenCols - w - 1) / 2;
    const int y = r.top_left ? 0 : (kShownRows - 5) / 2;
    GaugeBox g{};
    if (WinGaugeOpen(&g, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w + 1),
                     Title(r.title).c_str(), text.c_str()) != 0)
        return Outcome{kStatusEscape, ""};
    WinGaugeSet(&g, static_cast<int16_t>(std::min(r.percent, 100)));
    auto number = [](const std::string& s, int* out) {
        size_t i = 0;
        while (i < s.size() && s[i] == ' ')
            ++i;
        if (i == s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        long n = 0;
        // Holding the value at 1000 keeps long digit strings from overflowing and lets the result
        // fit an int16_t: "99999" goes 9, 99, 999, 1000, 1000. What follows the digits is ignored,
        // so "42%" gives 42.
        for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
            n = std::min(n * 10 + (s[i] - '0'), 1000L);
        *out = static_cast<int>(n);
        return true;
    };
    auto read_line = [&](std::string* line) {
        line->clear();
        // An int, so that EOF stays distinct from a byte of value 255.
        int c;
        while ((c = std::fgetc(input)) != EOF && c != '\n')
            *line += static_cast<char>(c);
        if (!line->empty() && line->back() == '\r')
            line->pop_back();
        // A last line without a newline still counts; the end is reported once nothing is left to
        // return.
        return c != EOF || !line->empty();
    };
    std::string line;
    while (read_line(&line)) {
        int p = 0;
        // Between two lines of XXX comes a block: its first line is the percentage, the rest is
        // new text joined with spaces. The end of the input closes an open block as well.
        if (line == "XXX") {
            std::string block;
            bool have_percent = false;
            while (read_line(&line) && line != "XXX") {
                // The first line is used up as the percentage even when it holds no number; the
                // gauge then keeps its value.
                if (!have_percent) {
                    have_percent = true;
                    if (number(line, &p))
                        WinGaugeSet(&g, static_cast<int16_t>(p));
                    continue;
                }
                if (!block.empty())
                    block += ' ';
                block += line;
            }
            // The text is set once, when the block is complete. Outside a block, a line that does
            // not start with a number has no effect.
            WinGaugeText(&g, one_line(block).c_str());
        } else if (number(line, &p)) {
            WinGaugeSet(&g, static_cast<int16_t>(p));
        }
    }
    return Outcome{};
}

// --textbox: the library's text viewer over the file.
Outcome TextBox(const Request& r, const std::string& file)
{
    const std::string text = Cp437(file);
    int w = r.width, h = r.height;
    // The text is measured if either size is missing, but a size that was given is kept.
    if (w <= 0 || h <= 0) {
        int widest = 0, lines = 0;
        size_t start = 0;
        while (start < text.size()) {
            size_t nl = text.find('\n', start);
            if (nl == std::string::npos)
                nl = text.size();
            widest = std::max(widest, static_cast<int>(nl - start));
            ++lines;
            start = nl + 1;
        }
        if (w <= 0)
            w = widest + 4;
        // For 10 lines this gives 16, and the viewer gets 16 - 3 = 13 rows: 10 of text, 2 of frame
        // and 1 of shadow.
        if (h <= 0)
            h = lines + 6;
    }
    w = std::clamp(w, 11, kMaxWidth);
    h = std::clamp(h, 7, kMaxHeight);
    // As many rows of text as whiptail shows in a box of that height (it
    // keeps a blank row above and three rows for its button below): the
    // viewer's frame around them, and its shadow.
    const int view_h = h - 3;
    const int x = r.top_left ? 0 : (kScreenCols - w - 1) / 2;
    const int y = r.top_left ? 0 : (kShownRows - view_h) / 2;
    // Held in a variable because the view stores a bare pointer to it, which must stay valid until
    // the viewer returns.
    const std::string title = Title(r.title);
    TextView view{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w + 1),
                  static_cast<int16_t>(view_h), title.c_str(), text.c_str(), nullptr, nullptr, nullptr, 0};
    const int16_t result = WinTextViewer(&view);
    return Outcome{result == 0 ? kStatusOk : kStatusEscape, ""};
}

}  // namespace

// Sets up the console, draws the desktop with the back title, hands over to the gauge, the viewer
// or a dialog by kind, and then gives the terminal back. The file argument is the contents to
// show, not a path.
Outcome Run(const Request& r, const std::string& file, std::FILE* input, bool colour)
{
    SetCOM(kPortConsole, kDivisor9600);
    Colormode = colour ? 1 : 0;
    mMallocInit();
    // A cell holds the attribute in its high byte and the character in its low one, here a blank.
    Screen* desktop = CreateScreen(static_cast<Cell>(kDesktopAttr << 8 | ' '));
    if (desktop == nullptr)
        return Outcome{kStatusEscape, ""};
    TextXY(desktop, 0, 0, kBackTitleAttr, Cp437(r.backtitle).c_str());
    TxClrscr(kDesktopAttr);
    TxScreen(desktop, 0);

    Outcome out;
    if (r.kind == Kind::kGauge) {
        out = Gauge(r, input);
    } else if (r.kind == Kind::kTextBox) {
        out = TextBox(r, file);
    } else {
        // The dialog draws on the desktop itself, so its unchanged surroundings are already in
        // place around the box.
        Dialog d(r, desktop);
        out = d.Run();
    }
    if (r.clear) {
        Colormode = 0;  // the terminal's own colours
        TxClrscr(7);
    } else {
        // As whiptail leaves it: what was drawn stays, the cursor on the last row.
        Colormode = 0;
        // Resets the attributes before the last row is erased, since a terminal may fill erased
        // cells with the current background.
        TxString("\x1B[m");
        GoToXY(1, kShownRows);
        TxString("\x1B[K");
    }
    return out;
}

}  // namespace box
