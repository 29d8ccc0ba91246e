// A check list or a radio list of any lines (any count, lengths and bytes,
// null texts among them), at any place, with any rows, first states and
// keys, on the console or a line: nothing is read or written past a buffer
// (each its exact size, under ASan), the list always closes with the screen
// and the heap as they were, the result is in its range and agrees with what
// it wrote, and nothing of the caller's changes unless it accepts.
#include "dialog_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const auto count = static_cast<int16_t>(in.Byte() % 70) - 2;
    ListBox list{};
    list.x = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
    list.y = static_cast<int16_t>(static_cast<int8_t>(in.Byte()) % 30);
    list.rows = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
    list.count = (mode & 8) != 0 ? static_cast<int16_t>(INT16_MIN + count) : count;
    // Each text in a block of its exact length, its NUL the last byte.
    std::vector<std::vector<char>> texts(count > 0 ? static_cast<size_t>(count) : 0);
    std::vector<const char*> lines;
    for (auto& t : texts) {
        const uint8_t len = in.Byte();
        const std::string s = in.Bytes(len % 90);
        t.assign(s.begin(), s.end());
        std::replace(t.begin(), t.end(), '\0', ' ');
        t.push_back('\0');
        lines.push_back(len == 255 ? nullptr : t.data());
    }
    list.lines = lines.empty() || (mode & 16) != 0 ? nullptr : lines.data();
    const std::string title = in.Bytes(in.Byte() % 40);
    list.title = (mode & 32) != 0 ? title.c_str() : nullptr;
    std::vector<uint8_t> ticked(texts.size());
    for (uint8_t& t : ticked)
        t = in.Byte() % 3;
    const std::vector<uint8_t> ticked_were = ticked;
    const auto chosen_was = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
    int16_t chosen = chosen_was;
    const std::string keys = in.Rest();
    const bool radio = (mode & 4) != 0;

    int16_t r;
    {
        fuzz::Desk desk((mode & 1) != 0, (mode & 2) != 0, keys);
        r = radio ? WinRadioList(&list, &chosen) : WinCheckList(&list, ticked.empty() ? nullptr : ticked.data());
        desk.CheckRestored();
        if (r == -1)
            fuzz::Check(desk.SentNothing());
    }
    if (r < 0) {
        fuzz::Check(r == -1 || r == kResultCancel || r == kResultHangup);
        fuzz::Check(ticked == ticked_were && chosen == chosen_was);
        return 0;
    }
    if (radio) {
        fuzz::Check(r < list.count && chosen == r && ticked == ticked_were);
        return 0;
    }
    int n = 0;
    for (size_t i = 0; i < ticked.size(); ++i) {
        fuzz::Check(ticked[i] <= 1);
        n += ticked[i];
    }
    fuzz::Check(r == n && r <= list.count);
    return 0;
}
