/* SPDX-License-Identifier: MIT */
#include <cstring>

#include "dialog_look.h"
#include "field_edit.h"
#include "korvel/dialogs.h"

namespace {

// Window rows and the column where prompt and field start.
constexpr int16_t kPromptRow = 1;
constexpr int16_t kFieldRow = 2;
constexpr int16_t kTextCol = 2;

// A text of at most the screen's width, or -1.
int16_t ShortLength(const char* text)
{
    // The scan stops one past the limit, so a longer text is not read to its end: kScreenCols
    // characters pass, one more gives -1.
    size_t n = 0;
    while (n <= kScreenCols && text[n] != '\0')
        ++n;
    return n > kScreenCols ? -1 : static_cast<int16_t>(n);
}

}  // namespace

// Edits a working copy and writes it to text only on Enter, so a cancel or a hangup leaves the
// caller's text as it was.
int16_t WinInputBox(int16_t x, int16_t y, const char* title, const char* prompt, char* text, uint16_t size,
                    int16_t width, uint8_t flags)
{
    Screen* screen = GetActiveScreen();
    if (screen == nullptr || text == nullptr || size == 0 || width < 1 || width > kScreenCols)
        return -1;
    const int16_t prompt_len = prompt == nullptr ? 0 : ShortLength(prompt);
    if (prompt_len < 0)
        return -1;
    // One blank column goes on either side of the longer row. With x 10, width 20 and a
    // 12-character prompt, inner is 22: the field takes columns 12 to 31, the frame ends at 33 and
    // the shadow lies at 34.
    const int16_t inner = static_cast<int16_t>((prompt_len > width ? prompt_len : width) + 2);
    const auto right = static_cast<int16_t>(x + inner + 2);
    const auto bottom = static_cast<int16_t>(y + 4);
    if (x < 0 || y < 0 || right >= kScreenCols || bottom >= kScreenRows)
        return -1;

    // The result is the length: at most what an int16_t holds.
    const auto room = static_cast<uint16_t>(size - 1 > INT16_MAX ? INT16_MAX : size - 1);
    // room leaves out the NUL, hence the extra byte. A size of 1 gives room 0, and only an empty
    // text can be entered.
    char* work = static_cast<char*>(mmalloc(static_cast<uint16_t>(room + 1)));
    if (work == nullptr) {
        os_printf("\r\nMalloc Failed ... WinInputBox()");
        return -1;
    }
    Window* win = WinOpen(screen, x, y, right, bottom);
    if (win == nullptr) {
        mfree(work);
        return -1;
    }
    field::Field f;
    // Copies at most room characters of text, so a longer one is cut in the working copy.
    field::Start(f, work, room, text, width,
                 (flags & kInputPassword) != 0 ? field::Mode::kHidden : field::Mode::kPlain);

    WinClear(win, title == nullptr ? "" : title, ' ', dialog::kBoxAttr, dialog::kBoxStyle);
    if (prompt_len > 0)
        WinTextXY(win, kTextCol, kPromptRow, prompt);
    field::Paint(f, win, kTextCol, kFieldRow, dialog::kFieldFocus);
    WinTx(win);

    field::Reader keys;
    int16_t result;
    for (;;) {
        field::Park(win, field::CursorColumn(f, kTextCol), kFieldRow);
        const KeyCode key = keys.Next();
        if (key == kKeyHangup) {
            result = kResultHangup;
            break;
        }
        if (field::IsCancel(key)) {
            result = kResultCancel;
            break;
        }
        if (field::IsEnter(key)) {
            // The extra byte carries the NUL; f.len never passes room, which is at most size - 1,
            // so the copy fits.
            std::memcpy(text, work, f.len + 1u);
            result = static_cast<int16_t>(f.len);
            break;
        }
        if (field::Key(f, key))
            field::RepaintRow(win, kFieldRow, [&](Window* w, int16_t row) {
                field::Paint(f, w, kTextCol, row, dialog::kFieldFocus);
            });
    }
    // All three ways out of the loop end here, so the window and the buffer are released once.
    WinClose(win);
    mfree(work);
    return result;
}
