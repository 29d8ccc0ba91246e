// korvel-box's command line from any words: the parser never fails but with
// whiptail's statuses and a one-line reason, a request it accepts holds the
// lists its words made, and the text functions keep to their widths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "boxes.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The words: the input split at NUL bytes; the first byte a width.
    if (size == 0)
        return 0;
    const int width = data[0] % 90;
    std::vector<std::string> args(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    box::Request r;
    const box::Parsed p = box::Parse(args, &r);
    if (!p.ok) {
        if (p.status != 1 && p.status != 255)
            std::abort();
        if (p.why.empty() || p.why.find('\n') != std::string::npos)
            std::abort();
        return 0;
    }
    if (p.status != 0)
        std::abort();
    const bool list = r.kind == box::Kind::kMenu || r.kind == box::Kind::kCheckList || r.kind == box::Kind::kRadioList;
    if (!r.help && !r.version && list && r.items.empty())
        std::abort();
    if (r.height < 0 || r.width < 0 || r.list_height < 0 || r.percent < 0)
        std::abort();

    for (const std::string& line : box::Wrap(box::Unescape(r.text), width))
        if (static_cast<int>(line.size()) > (width < 1 ? 1 : width) || line.find('\n') != std::string::npos)
            std::abort();
    std::vector<bool> ticked;
    for (const box::Item& it : r.items)
        ticked.push_back(it.on);
    const std::string answer = box::CheckAnswer(r.items, ticked, r.separate_output);
    if (!ticked.empty() && answer.size() > 0 && r.separate_output && answer.back() != '\n')
        std::abort();
    const int n = static_cast<int>(r.items.size());
    for (int key = 0; key < 256; key += 7) {
        const int to = box::LetterJump(r.items, n > 0 ? key % n : 0, key);
        if (to < -1 || to >= n)
            std::abort();
    }
    return 0;
}
