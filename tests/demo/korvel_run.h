// Runs the whole demonstration program on the fakes: dialogue answers, then
// keys. Every byte it sends goes into a terminal emulator, and at every wait
// for a key the emulated terminal is compared with the program's Screen
// buffer, cell by cell.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "terminal.h"
#include "korvel/types.h"

namespace e2e {

// Keys as the console keyboard delivers them; cursor keys are a 0 byte and
// the PC scan code.
using Keys = std::vector<int>;
Keys operator+(Keys a, const Keys& b);
Keys Text(std::string_view s);
inline const Keys kUp{0, 72};
inline const Keys kDown{0, 80};
inline const Keys kRight{0, 77};
inline const Keys kLeft{0, 75};
inline const Keys kEnter{kKeyEnter};
inline const Keys kEscape{kKeyEscape};
inline const Keys kCtrlZ{kKeyCtrlZ};
inline const Keys kCtrlB{kKeyCtrlB};
inline const Keys kCtrlL{kKeyCtrlL};

// Places where the terminal rightly shows something else than the buffer.
enum class Lag {
    // In a display-only menu after a refresh key, the buffer holds the menu's
    // window cleared until the next key, while the terminal shows the lines
    // the refresh sent before the clear.
    kDisplayOnlyAfterRefresh,
    // The sub-menu is redrawn after an action, but only the highlighted line
    // is re-sent: a ^B inside a box or menu run from another line leaves the
    // terminal showing the old Color Mode value until that line is sent.
    kSubMenuColourValue,
    kCount
};

class KorvelRun {
public:
    // Where the program's terminal is: the console, or a remote terminal on
    // COM1 (the dialogue answers are then 2 and 1).
    enum class Line { kConsole, kCom1 };
    explicit KorvelRun(Line line = Line::kConsole);

    fake::FakePlatform fake;
    Terminal term;
    const Line line;

    // What the program sent to its terminal.
    const std::string& Sent() const { return line == Line::kConsole ? fake.console : fake.transmitted; }
    // Keys as the terminal sends them. On the line a cursor key is ESC [ and
    // a letter, and each key arrives kKeyGapUs after the one before, so that
    // a lone Escape is never read as the start of a sequence.
    void Type(const Keys& keys);
    // Keys given that the program has not yet taken.
    bool TypedAhead() const { return line == Line::kConsole ? !fake.keys.empty() : fake.receiving(); }
    static constexpr uint64_t kKeyGapUs = 20000;

    // One step: a check made at a wait for a key, then the keys to press.
    // Steps are taken in order whenever the keyboard has run dry.
    KorvelRun& At(std::function<void()> check, const Keys& keys);
    KorvelRun& Press(const Keys& keys);

    // The program's result; the dialogue answers are given first.
    int16_t Run(std::initializer_list<std::optional<int16_t>> answers);

    // Whether the terminal was compared at each wait; on by default.
    bool compare = true;
    // Extra work at every wait, after the comparison (the random walk).
    std::function<void()> at_wait;

    // Figures gathered at the waits.
    std::vector<size_t> wait_bytes;  // console bytes sent before each wait
    int waits = 0;
    int mismatched_waits = 0;
    std::string first_mismatch;
    int lag_seen[static_cast<int>(Lag::kCount)] = {};
    Keys pressed;  // every key taken, in order (on the line: every byte given)

    // The bytes sent between two waits, 0 for the start.
    std::string BytesBetween(size_t from_wait, size_t to_wait) const;
    // Screen rows as text; the terminal's and the buffer's.
    std::string TermRows(int top, int bottom, int left = 0, int right = kTermCols - 1) const;
    std::string BufferRows(int top, int bottom, int left = 0, int right = kTermCols - 1) const;
    Look TermAt(int row, int col) const { return term.At(row, col); }
    Cell BufferAt(int row, int col) const;

private:
    void OnKeyWait();
    void Compare();

    struct Step {
        std::function<void()> check;
        Keys keys;
    };
    std::vector<Step> steps_;
    size_t next_step_ = 0;
    size_t fed_ = 0;
    bool after_prefix_ = false;  // the last key taken was the 0 of a cursor key
    uint64_t next_arrival_us_ = 0;
};

// Runs a scenario in a child process, so that each one starts from the
// program's initial state (its own globals, the library's, the allocation
// table). Failures inside are reported by the child as they happen.
void InFreshProcess(const std::function<void()>& scenario);

}  // namespace e2e
