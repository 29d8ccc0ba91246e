/* SPDX-License-Identifier: MIT */
#include <cstring>

#include "dialog_look.h"
#include "field_edit.h"
#include "korvel/dialogs.h"

namespace {

// Shows a boxed form of text, password, number and choice fields with two buttons, and runs it
// until it is accepted, cancelled or hung up. WinForm checks the arguments, has the form measured
// and allocates one block for the edited texts; Run deals that block out to the fields and then
// handles keys. Changes stay in the working copies until every field passes its check, and only
// then reach the caller's fields. Measuring must come first, because painting relies on the widths
// it stores.
constexpr int16_t kMaxFields = 20;
constexpr char kOk[] = " OK ";
constexpr char kCancel[] = " Cancel ";
constexpr int16_t kOkWidth = sizeof kOk - 1;
constexpr int16_t kCancelWidth = sizeof kCancel - 1;
constexpr int16_t kButtonGap = 2;
// 4 + 2 + 8 = 14 columns, so the inside of the box is at least 16 wide.
constexpr int16_t kButtonsWidth = kOkWidth + kButtonGap + kCancelWidth;
// The columns inside the frame: at least the buttons with a space each side.
constexpr int16_t kLeastInner = kButtonsWidth + 2;
constexpr int16_t kLabelCol = 2;
// A choice shows its text between these.
constexpr char kChoiceLeft = '<';
constexpr char kChoiceRight = '>';

// The length of a text no longer than the screen's width, or -1.
int16_t ShortLength(const char* text)
{
    if (text == nullptr)
        return -1;
    size_t n = 0;
    // Stops one past the screen's width, so an overlong text is refused without being read to its
    // end.
    while (n <= kScreenCols && text[n] != '\0')
        ++n;
    return n > kScreenCols ? -1 : static_cast<int16_t>(n);
}

const char* ChoiceText(const FormField& f, int16_t i)
{
    // A null choice counts as an empty text, whereas a null label makes the form unusable.
    const char* t = f.choices[i];
    return t == nullptr ? "" : t;
}

// What a field takes of the working block, in bytes.
uint32_t WorkBytes(const FormField& f)
{
    // Run advances through the block by these same amounts, so the two must change together. A
    // choice needs only an index and takes nothing.
    switch (f.kind) {
    case kFieldText:
    case kFieldPassword: return f.size;
    case kFieldNumber: return field::kNumberRoom + 1;
    default: return 0;
    }
}

// The columns of a field, or -1 for a field that cannot be used.
int16_t FieldWidth(const FormField& f)
{
    switch (f.kind) {
    case kFieldText:
    case kFieldPassword:
        // Size 0 must be refused here, since Run takes size - 1 as the room for characters.
        if (f.text == nullptr || f.size == 0 || f.width < 1)
            return -1;
        return f.width;
    case kFieldNumber: {
        if (f.min > f.max || f.width < 0)
            return -1;
        if (f.width > 0)
            return f.width;
        char a[field::kNumberRoom + 1], b[field::kNumberRoom + 1];
        // With no width given, the longer limit decides: -5 to 100 gives 3 + 1 = 4 columns.
        const auto la = static_cast<int16_t>(std::strlen(field::FormatNumber(a, f.min)));
        const auto lb = static_cast<int16_t>(std::strlen(field::FormatNumber(b, f.max)));
        return static_cast<int16_t>((la > lb ? la : lb) + 1);  // and the cursor after the last digit
    }
    case kFieldChoice: {
        if (f.choices == nullptr || f.count < 1)
            return -1;
        int16_t longest = 0;
        for (int16_t i = 0; i < f.count; ++i) {
            const int16_t n = ShortLength(ChoiceText(f, i));
            if (n < 0)
                return -1;
            longest = n > longest ? n : longest;
        }
        // Two more for the markers; sizing by the longest choice keeps the width the same
        // whichever is shown.
        return static_cast<int16_t>(longest + 2);
    }
    default: return -1;
    }
}

// What a number field says when its value is out of range: "Enter a number
// from MIN to MAX". out holds kRangeMessageMax + 1 bytes.
constexpr int kRangeMessageMax = 20 + 11 + 4 + 11;
int16_t RangeMessage(char* out, const FormField& f)
{
    static constexpr char kStart[] = "Enter a number from ";
    static constexpr char kTo[] = " to ";
    // Copying the NUL too lets strlen find where the next piece goes. Limits 1 and 10 give 27
    // characters.
    std::memcpy(out, kStart, sizeof kStart);
    field::FormatNumber(out + std::strlen(out), f.min);
    std::memcpy(out + std::strlen(out), kTo, sizeof kTo);
    field::FormatNumber(out + std::strlen(out), f.max);
    return static_cast<int16_t>(std::strlen(out));
}

// One run of a form. The focus counts through the fields from 0, then OK at n_ and Cancel at n_ +
// 1. Field i sits on window row i + 1, with the message row and the button row below the last
// field. The caller's fields and the work block are borrowed, so both must outlive Run.
class Form {
public:
    Form(FormField* fields, int16_t count) : fields_(fields), n_(count) {}

    // Sizes the box and checks every field; false for a form that cannot be
    // shown.
    bool Measure(int16_t x, int16_t y);
    int16_t Run(const char* title, char* work);

private:
    int16_t Ok() const { return n_; }
    int16_t Cancel() const { return static_cast<int16_t>(n_ + 1); }
    int16_t MessageRow() const { return static_cast<int16_t>(n_ + 1); }
    int16_t ButtonRow() const { return static_cast<int16_t>(n_ + 2); }
    // An inner width of 16 puts OK at column 2 and Cancel at column 8.
    int16_t OkCol() const { return static_cast<int16_t>(1 + (inner_ - kButtonsWidth) / 2); }
    int16_t CancelCol() const { return static_cast<int16_t>(OkCol() + kOkWidth + kButtonGap); }
    bool IsChoice(int16_t i) const { return fields_[i].kind == kFieldChoice; }

    void PaintRow(int16_t row);
    void PaintChoice(int16_t i, int16_t row, uint8_t attr);
    void Refresh();
    void ParkCursor();
    // The text a check sees for field i.
    const char* TextOf(int16_t i) const;
    bool Check(int16_t i);
    void Refuse(const char* message);
    void MoveTo(int16_t target);
    bool Accept();
    void StepChoice(int16_t i, int16_t by);

    FormField* fields_;
    int16_t n_;
    int16_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    int16_t label_width_ = 0;
    int16_t inner_ = 0;
    int16_t widths_[kMaxFields] = {};
    // Not started for a choice, whose state is its index in choice_.
    field::Field edits_[kMaxFields];
    int16_t choice_[kMaxFields] = {};
    Window* win_ = nullptr;
    int16_t focus_ = 0;
    char message_[kScreenCols + 1] = {};
};

bool Form::Measure(int16_t x, int16_t y)
{
    int16_t widest = 0;
    int16_t message = 0;
    for (int16_t i = 0; i < n_; ++i) {
        const int16_t label = ShortLength(fields_[i].label);
        const int16_t width = FieldWidth(fields_[i]);
        // The cap on width also keeps a choice within the kScreenCols + 1 cells that PaintChoice
        // sets aside.
        if (label < 0 || width < 0 || width > kScreenCols)
            return false;
        label_width_ = label > label_width_ ? label : label_width_;
        widest = width > widest ? width : widest;
        widths_[i] = width;
        if (fields_[i].kind == kFieldNumber) {
            char text[kRangeMessageMax + 1];
            const int16_t n = RangeMessage(text, fields_[i]);
            message = n > message ? n : message;
        }
    }
    // A space before, between and after; a number's range message fits whole.
    int inner = label_width_ + widest + 3;
    inner = inner > message + 2 ? inner : message + 2;
    inner_ = static_cast<int16_t>(inner > kLeastInner ? inner : kLeastInner);
    // Worked out in int, so that a large x or y cannot wrap before the comparison.
    const int right = x + inner_ + 2;  // the frame's two sides and the shadow
    // With y = 0 and 3 fields: frame on row 0, fields on 1 to 3, message on 4, buttons on 5, frame
    // on 6 and shadow on 7.
    const int bottom = y + n_ + 4;
    if (x < 0 || y < 0 || right >= kScreenCols || bottom >= kScreenRows)
        return false;
    left_ = x;
    top_ = y;
    right_ = static_cast<int16_t>(right);
    bottom_ = static_cast<int16_t>(bottom);
    return true;
}

int16_t FieldCol(int16_t label_width) { return static_cast<int16_t>(kLabelCol + label_width + 1); }

void Form::PaintChoice(int16_t i, int16_t row, uint8_t attr)
{
    const int16_t col = FieldCol(label_width_);
    char cells[kScreenCols + 1];
    const int16_t w = widths_[i];
    std::memset(cells, ' ', static_cast<size_t>(w));
    cells[0] = kChoiceLeft;
    cells[w - 1] = kChoiceRight;
    const char* text = ChoiceText(fields_[i], choice_[i]);
    for (int16_t k = 0; text[k] != '\0' && k < w - 2; ++k)
        cells[k + 1] = text[k];
    cells[w] = '\0';
    WinPairXY(win_, col, row, attr, cells);
}

// Paints one window row from the current state. The first drawing and later repaints both come
// here, so focus, text and message must be set before the call.
void Form::PaintRow(int16_t row)
{
    if (row >= 1 && row <= n_) {
        const auto i = static_cast<int16_t>(row - 1);
        const uint8_t attr = focus_ == i ? dialog::kFieldFocus : dialog::kFieldAttr;
        if (IsChoice(i))
            PaintChoice(i, row, attr);
        else
            field::Paint(edits_[i], win_, FieldCol(label_width_), row, attr, focus_ == i);
    } else if (row == MessageRow()) {
        char blank[kScreenCols + 1];
        // The row is blanked first, or the tail of a longer message would show behind a shorter
        // one.
        std::memset(blank, ' ', static_cast<size_t>(inner_));
        blank[inner_] = '\0';
        WinPairXY(win_, 1, row, win_->attr, blank);
        if (message_[0] != '\0')
            WinPairXY(win_, kLabelCol, row, dialog::kRefusedAttr, message_);
    } else if (row == ButtonRow()) {
        WinPairXY(win_, OkCol(), row, focus_ == Ok() ? dialog::kButtonOn : dialog::kButtonOff, kOk);
        WinPairXY(win_, CancelCol(), row, focus_ == Cancel() ? dialog::kButtonOn : dialog::kButtonOff, kCancel);
    }
}

void Form::Refresh()
{
    // A change of focus alters two rows and often the message as well, so all rows are repainted.
    for (int16_t row = 1; row <= ButtonRow(); ++row)
        field::RepaintRow(win_, row, [&](Window*, int16_t r) { PaintRow(r); });
}

void Form::ParkCursor()
{
    int16_t col = static_cast<int16_t>(FieldCol(label_width_) + 1);  // a choice's first letter
    int16_t row = static_cast<int16_t>(focus_ + 1);
    if (focus_ >= n_) {
        // One past the button's start, because its label begins with a space.
        col = static_cast<int16_t>((focus_ == Ok() ? OkCol() : CancelCol()) + 1);
        row = ButtonRow();
    } else if (!IsChoice(focus_)) {
        col = field::CursorColumn(edits_[focus_], FieldCol(label_width_));
    }
    field::Park(win_, col, row);
}

const char* Form::TextOf(int16_t i) const
{
    return IsChoice(i) ? ChoiceText(fields_[i], choice_[i]) : edits_[i].text;
}

void Form::Refuse(const char* message)
{
    size_t n = 0;
    // Starting at column 2, this leaves the last inner column blank. A longer message from the
    // caller's check is cut; the range message fits, as Measure allowed for it.
    const auto room = static_cast<size_t>(inner_ - kLabelCol);
    for (; message[n] != '\0' && n < room; ++n)
        message_[n] = message[n];
    message_[n] = '\0';
}

// Tests a number's range first, so the caller's check function sees only numbers that parse and
// lie within the limits. That function gets the working text, while the field passed with it still
// holds the old value. Null from it means accepted; anything else is copied as the message.
bool Form::Check(int16_t i)
{
    const FormField& f = fields_[i];
    if (f.kind == kFieldNumber) {
        int32_t v = 0;
        if (!field::ParseNumber(edits_[i].text, &v) || v < f.min || v > f.max) {
            char text[kRangeMessageMax + 1];
            RangeMessage(text, f);
            Refuse(text);
            return false;
        }
    }
    if (f.check != nullptr) {
        const char* refused = f.check(&f, TextOf(i));
        if (refused != nullptr) {
            Refuse(refused);
            return false;
        }
    }
    return true;
}

void Form::MoveTo(int16_t target)
{
    // A field can be left in either direction only when it passes its check. On refusal the focus
    // stays put; from a button nothing is checked.
    if (focus_ < n_ && !Check(focus_)) {
        Refresh();
        return;
    }
    const auto stops = static_cast<int16_t>(n_ + 2);
    // Adding stops keeps the remainder from going negative. With 3 fields there are 5 stops: -1
    // becomes 4, which is Cancel, and 5 becomes 0.
    focus_ = static_cast<int16_t>((target + stops) % stops);
    message_[0] = '\0';
    Refresh();
}

bool Form::Accept()
{
    // All fields are checked before any is stored, so a late refusal cannot leave the caller with
    // half a form. This also covers fields the user never visited; the first one refused takes the
    // focus.
    for (int16_t i = 0; i < n_; ++i)
        if (!Check(i)) {
            focus_ = i;
            Refresh();
            return false;
        }
    for (int16_t i = 0; i < n_; ++i) {
        FormField& f = fields_[i];
        switch (f.kind) {
        case kFieldText:
        // The edit was given size - 1 characters of room, so the text and its NUL fit the caller's
        // buffer.
        case kFieldPassword: std::memcpy(f.text, edits_[i].text, edits_[i].len + 1u); break;
        // The result needs no test: Check has just parsed the same text.
        case kFieldNumber: field::ParseNumber(edits_[i].text, &f.value); break;
        default: f.value = choice_[i]; break;
        }
    }
    return true;
}

void Form::StepChoice(int16_t i, int16_t by)
{
    const int16_t count = fields_[i].count;
    // Wraps at both ends: with 3 choices, a step left from 0 gives (0 - 1 + 3) % 3 = 2.
    choice_[i] = static_cast<int16_t>((choice_[i] + by + count) % count);
    Refresh();
}


// Returns 0 when accepted, -1 when the window cannot be opened, or else the cancel or hangup
// result. work must hold the sum of WorkBytes over the fields, and stays the caller's to free.
int16_t Form::Run(const char* title, char* work)
{
    for (int16_t i = 0; i < n_; ++i) {
        const FormField& f = fields_[i];
        switch (f.kind) {
        case kFieldText:
        case kFieldPassword: {
            const auto room = static_cast<uint16_t>(f.size - 1);
            field::Start(edits_[i], work, room, f.text, widths_[i],
                         f.kind == kFieldPassword ? field::Mode::kHidden : field::Mode::kPlain);
            work += f.size;
            break;
        }
        case kFieldNumber: {
            char initial[field::kNumberRoom + 1];
            field::Start(edits_[i], work, field::kNumberRoom, field::FormatNumber(initial, f.value), widths_[i],
                         field::Mode::kDigits);
            work += field::kNumberRoom + 1;
            break;
        }
        // An index outside the list starts at the first choice; the caller's value is replaced
        // only on acceptance.
        default: choice_[i] = f.value >= 0 && f.value < f.count ? static_cast<int16_t>(f.value) : 0; break;
        }
    }

    win_ = WinOpen(GetActiveScreen(), left_, top_, right_, bottom_);
    if (win_ == nullptr)
        return -1;
    WinClear(win_, title == nullptr ? "" : title, ' ', dialog::kBoxAttr, dialog::kBoxStyle);
    for (int16_t i = 0; i < n_; ++i)
        WinTextXY(win_, kLabelCol, static_cast<int16_t>(i + 1), fields_[i].label);
    for (int16_t row = 1; row <= ButtonRow(); ++row)
        PaintRow(row);
    WinTx(win_);

    field::Reader keys;
    int16_t result = 1;  // still open
    while (result == 1) {
        ParkCursor();
        const KeyCode key = keys.Next();
        const bool on_field = focus_ < n_;
        const bool on_choice = on_field && IsChoice(focus_);
        // The order of these tests matters: keys that end the form come before the editor, and the
        // editor comes before navigation, so a key it takes does not also move the focus.
        if (key == kKeyHangup) {
            result = kResultHangup;
        } else if (field::IsCancel(key)) {
            result = kResultCancel;
        } else if (on_field && !on_choice && field::Key(edits_[focus_], key)) {
            field::RepaintRow(win_, static_cast<int16_t>(focus_ + 1), [&](Window*, int16_t r) { PaintRow(r); });
        } else if (on_choice && (key == ' ' || key == kKeyRight || key == kKeyLeft)) {
            StepChoice(focus_, key == kKeyLeft ? -1 : 1);
        } else if (key == kKeyTab || key == kKeyDown || (on_field && focus_ < n_ - 1 && field::IsEnter(key))) {
            // Enter moves on from every field but the last; there it reaches the final branch and
            // submits the form.
            MoveTo(static_cast<int16_t>(focus_ + 1));
        } else if (key == kKeyShiftTab || key == kKeySeqShiftTab || key == kKeyUp) {
            MoveTo(static_cast<int16_t>(focus_ - 1));
        } else if (!on_field && (key == kKeyLeft || key == kKeyRight)) {
            MoveTo(key == kKeyLeft ? Ok() : Cancel());
        } else if (field::IsEnter(key) || (!on_field && key == ' ')) {
            // The last field or a button.
            if (focus_ == Cancel())
                result = kResultCancel;
            else if (Accept())
                result = 0;
        }
    }
    WinClose(win_);
    return result;
}

}  // namespace

// count is capped because the form's arrays hold kMaxFields entries. Bad arguments, a form that
// does not fit the screen and a failed allocation all give -1.
int16_t WinForm(int16_t x, int16_t y, const char* title, FormField* fields, int16_t count)
{
    if (GetActiveScreen() == nullptr || fields == nullptr || count < 1 || count > kMaxFields)
        return -1;
    Form form(fields, count);
    if (!form.Measure(x, y))
        return -1;
    uint32_t bytes = 0;
    for (int16_t i = 0; i < count; ++i)
        bytes += WorkBytes(fields[i]);
    // The size is passed on in 16 bits, so a larger total is refused rather than cut short.
    if (bytes > UINT16_MAX)
        return -1;
    // One block for the copies of every text, so that a cancel leaves the
    // caller's buffers as they were.
    char* work = nullptr;
    // A form of choices alone needs no block, and work stays null.
    if (bytes > 0) {
        work = static_cast<char*>(mmalloc(static_cast<uint16_t>(bytes)));
        if (work == nullptr) {
            os_printf("\r\nMalloc Failed ... WinForm()");
            return -1;
        }
    }
    const int16_t result = form.Run(title, work);
    if (work != nullptr)
        mfree(work);
    return result;
}
