/* SPDX-License-Identifier: MIT */
#include "korvel/rxtx.h"

namespace {

bool IsCancel(KeyCode k) { return k == kKeyEscape || k == kKeyCtrlZ || k == kKeyHangup; }
bool IsEnter(KeyCode k) { return k == kKeyEnter || k == kKeyLineFeed; }
bool IsExtended(KeyCode k) { return k > 0xFF; }
// A control byte stored would corrupt the caller's text, and echoed would act
// on the terminal (a form feed, a tab, a bell) instead of showing.
bool IsControl(KeyCode k) { return k < 0x20; }

// The line buffer: byte 0 the capacity N (signed), byte 1 the count, then
// the text and its NUL. At most N - 1 characters fit.
class LineBuffer {
public:
    explicit LineBuffer(char* line) : line_(line)
    {
        int capacity = static_cast<int8_t>(line[0]);
        max_ = capacity > 1 ? capacity - 1 : 0;
    }

    bool Full() const { return count_ >= max_; }
    bool Empty() const { return count_ == 0; }
    void Push(KeyCode k) { line_[2 + count_++] = static_cast<char>(k & 0xFF); }
    void Pop() { --count_; }

    char* Finish(int count)
    {
        line_[2 + count_] = '\0';
        line_[1] = static_cast<char>(count);
        return line_ + 2;
    }
    char* Cancel()
    {
        count_ = 0;
        return Finish(0);
    }
    int Count() const { return count_; }

private:
    char* line_;
    int max_ = 0;
    int count_ = 0;
};

// How one line-input function differs from the other.
struct LineRules {
    bool echo_keys;         // echo what was typed, else a '*' for each character
    bool empty_counts_one;  // an empty line is given a count of 1, to tell it from a cancel
};

// Extended keys after the first are ignored: their low byte (the letter of a
// cursor sequence) is not what the user typed. So are the control bytes the
// line does not act on.
char* ReadLine(char* line, const LineRules& rules)
{
    LineBuffer buf(line);
    KeyCode key = RxChar();
    if (IsCancel(key) || IsExtended(key))
        return buf.Cancel();
    for (;;) {
        if (IsEnter(key))
            return buf.Finish(rules.empty_counts_one && buf.Empty() ? 1 : buf.Count());
        // Both rub out the last echo, a character or its asterisk.
        if (key == kKeyBackspace || key == kKeyDelete) {
            if (!buf.Empty()) {
                buf.Pop();
                TxChar(kKeyBackspace);
                TxChar(' ');
                TxChar(kKeyBackspace);
            }
        } else if (!IsExtended(key) && !IsControl(key) && !buf.Full()) {
            buf.Push(key);
            TxChar(rules.echo_keys ? static_cast<uint8_t>(key) : '*');
        }
        key = RxChar();
        if (IsCancel(key))
            return buf.Cancel();
    }
}

}  // namespace

char* RxString(char* line)
{
    return ReadLine(line, {.echo_keys = true, .empty_counts_one = false});
}

char* RxPassword(char* line)
{
    return ReadLine(line, {.echo_keys = false, .empty_counts_one = true});
}
