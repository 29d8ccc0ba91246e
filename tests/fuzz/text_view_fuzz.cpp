// A text viewer of any text (any bytes: newlines, CR, tabs, controls, lines
// of any length) given as a buffer or by callbacks, in a box of any place and
// size, with any keys, while an idle hook appends to the text and updates
// the viewer: nothing is read past the text (a block of its
// exact size, under ASan), the viewer always closes with the screen and the
// heap as they were, and its result is one it may give.
#include "dialog_fuzz.h"

namespace {

// The text as the program holds it: the buffer, and its lines for the
// callbacks. The hook appends `more` to it a piece at a time.
struct Text {
    std::vector<char> buffer;  // the text and its NUL, exactly
    std::vector<std::string> lines;
    std::string more;
    size_t taken = 0;
    bool negative = false;

    void Set(const std::string& s)
    {
        buffer.assign(s.begin(), s.end());
        std::replace(buffer.begin(), buffer.end(), '\0', '\n');
        buffer.push_back('\0');
        lines.clear();
        std::string line;
        for (size_t i = 0; i + 1 < buffer.size(); ++i) {
            if (buffer[i] == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += buffer[i];
            }
        }
        if (!line.empty())
            lines.push_back(line);
    }
};

Text g_text;
TextView g_view;

int32_t Count(void* ctx)
{
    const Text& t = *static_cast<Text*>(ctx);
    return t.negative ? -static_cast<int32_t>(t.lines.size()) : static_cast<int32_t>(t.lines.size());
}

const char* Line(int32_t i, void* ctx)
{
    const Text& t = *static_cast<Text*>(ctx);
    fuzz::Check(i >= 0 && static_cast<size_t>(i) < t.lines.size());
    return t.lines[static_cast<size_t>(i)].empty() && i % 3 == 0 ? nullptr : t.lines[static_cast<size_t>(i)].c_str();
}

// The idle hook. Once it has appended everything it removes itself: with no
// key left, only a wait without a hook reaches the keyboard's Escape.
void Append()
{
    Text& t = g_text;
    if (t.taken >= t.more.size()) {
        KorvelOnIdle(0, nullptr);
        return;
    }
    const size_t n = std::min<size_t>(t.more.size() - t.taken, 1 + static_cast<uint8_t>(t.more[t.taken]) % 40);
    std::string s(t.buffer.begin(), t.buffer.end() - 1);
    s += t.more.substr(t.taken, n);
    t.taken += n;
    t.Set(s);
    if (g_view.text != nullptr)
        g_view.text = t.buffer.data();
    fuzz::Check(WinTextViewerUpdate() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    g_view = TextView{};
    g_view.x = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
    g_view.y = static_cast<int16_t>(static_cast<int8_t>(in.Byte()) % 30);
    g_view.width = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
    g_view.height = static_cast<int16_t>(static_cast<int8_t>(in.Byte()) % 30);
    g_view.at_end = static_cast<int16_t>(mode & 4);
    const std::string title = in.Bytes(in.Byte() % 40);
    g_view.title = (mode & 8) != 0 ? title.c_str() : nullptr;
    const uint8_t every = in.Byte();
    g_text = Text{};
    g_text.Set(in.Bytes(in.Word() % 4096));
    g_text.more = in.Bytes(in.Byte() * 4);
    g_text.negative = (mode & 32) != 0;
    if ((mode & 16) != 0) {
        g_view.count = Count;
        g_view.line = Line;
        g_view.context = &g_text;
        if ((mode & 64) != 0)
            g_view.line = nullptr;  // unusable
    } else {
        g_view.text = g_text.buffer.data();
    }
    const std::string keys = in.Rest();

    int16_t r;
    {
        fuzz::Desk desk((mode & 1) != 0, (mode & 2) != 0, keys);
        // On the desk's clock, which starts with it.
        if (every != 0)
            KorvelOnIdle(every, Append);
        r = WinTextViewer(&g_view);
        desk.CheckRestored();
        if (r == -1)
            fuzz::Check(desk.SentNothing());
    }
    KorvelOnIdle(0, nullptr);
    fuzz::Check(WinTextViewerUpdate() == -1);
    fuzz::Check(r == 0 || r == -1 || r == kResultCancel || r == kResultHangup);
    return 0;
}
