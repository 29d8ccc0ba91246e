// What a terminal of 24 rows shows (libvterm), as text: the far end of a line
// in the tests that serve one.
#pragma once

#include <vterm.h>

#include <string>

namespace test {

class VtermScreen {
public:
    // `utf8` off: the bytes are characters as they are (code page 437 on the
    // wire, compared as ASCII).
    explicit VtermScreen(int cols = 80, bool utf8 = true) : vt_(vterm_new(24, cols)), cols_(cols)
    {
        vterm_set_utf8(vt_, utf8 ? 1 : 0);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~VtermScreen() { vterm_free(vt_); }
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    // Row r, trailing blanks aside.
    std::string Row(int r) const
    {
        std::string s;
        for (int c = 0; c < cols_; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
            s += cell.chars[0] == 0 ? ' ' : static_cast<char>(cell.chars[0]);
        }
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // What the terminal answered (cursor reports, device attributes) since
    // this was last asked.
    std::string Answers()
    {
        std::string s;
        char buf[256];
        for (size_t n; (n = vterm_output_read(vt_, buf, sizeof buf)) > 0;)
            s.append(buf, n);
        return s;
    }
    // The rows, one a line.
    std::string Text() const
    {
        std::string s;
        for (int r = 0; r < 24; ++r)
            s += Row(r) + "\n";
        return s;
    }

private:
    VTerm* vt_;
    int cols_;
    VTermScreen* screen_;
};

}  // namespace test
