#include "keys.h"
#include "korvel/rxtx.h"

namespace {

using namespace keys;

bool IsCancel(KeyCode k) { return k == kEscape || k == kCtrlZ; }
bool IsEnter(KeyCode k) { return k == kEnter || k == kLineFeed; }
bool IsExtended(KeyCode k) { return k > 0xFF; }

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
    char* Finish() { return Finish(count_); }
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

}  // namespace

// Extended keys after the first are ignored: their low byte (the letter of a
// cursor sequence) is not what the user typed.
char* RxString(char* line)
{
    LineBuffer buf(line);
    KeyCode key = RxChar();
    if (IsCancel(key) || IsExtended(key))
        return buf.Cancel();
    for (;;) {
        if (IsEnter(key))
            return buf.Finish();
        if (key == kBackspace || key == kDelete) {
            if (!buf.Empty()) {
                buf.Pop();
                TxChar(8);
                TxChar(32);
                TxChar(8);
            }
        } else if (!IsExtended(key) && !buf.Full()) {
            buf.Push(key);
            TxChar(static_cast<uint8_t>(key));
        }
        key = RxChar();
        if (IsCancel(key))
            return buf.Cancel();
    }
}

char* RxPassword(char* line)
{
    LineBuffer buf(line);
    KeyCode key = RxChar();
    if (IsCancel(key) || IsExtended(key))
        return buf.Cancel();
    for (;;) {
        if (IsEnter(key))
            // A count of 1 with empty text tells an empty password from a cancel.
            return buf.Finish(buf.Empty() ? 1 : buf.Count());
        if (!IsExtended(key) && !buf.Full()) {
            buf.Push(key);
            TxChar('*');
        }
        key = RxChar();
        if (IsCancel(key))
            return buf.Cancel();
    }
}
