// The input box with any position, width, buffer, initial text and keys:
// nothing is written past the buffer (its exact size, under ASan), the box
// always closes with the screen and the heap as they were, the result is in
// its range, and the buffer changes only on accept, to a text of the
// result's length.
#include "dialog_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const auto x = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
    const auto y = static_cast<int16_t>(in.Byte() % 26);
    const auto width = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
    const auto buffer_size = static_cast<uint16_t>(in.Word() % 600);
    const std::string initial = in.Bytes(in.Byte());
    const std::string prompt(in.Byte() % 90, 'p');
    const std::string keys = in.Rest();

    std::vector<char> buffer(buffer_size);
    std::copy_n(initial.begin(), std::min(initial.size(), buffer.size()), buffer.begin());
    const std::vector<char> was = buffer;

    int16_t r;
    {
        fuzz::Desk desk((mode & 1) != 0, (mode & 2) != 0, keys);
        r = WinInputBox(x, y, (mode & 4) != 0 ? "[ Title ]" : "", prompt.c_str(),
                        buffer.empty() ? nullptr : buffer.data(), buffer_size, width, (mode & 8) != 0 ? kInputPassword : 0);
        desk.CheckRestored();
        if (r == -1)
            fuzz::Check(desk.SentNothing());
    }
    if (r < 0) {
        fuzz::Check(r == -1 || r == kResultCancel || r == kResultHangup);
        fuzz::Check(buffer == was);
        return 0;
    }
    fuzz::Check(r < buffer_size);
    fuzz::Check(buffer[static_cast<size_t>(r)] == '\0' && std::strlen(buffer.data()) == static_cast<size_t>(r));
    for (size_t i = static_cast<size_t>(r) + 1; i < buffer.size(); ++i)
        fuzz::Check(buffer[i] == was[i]);
    return 0;
}
