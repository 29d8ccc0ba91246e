// A form of any fields (kinds, widths, buffers, ranges, choices, initial
// texts and values, checks) and any keys: nothing is written past a buffer
// (each its exact size, under ASan), the form always closes with the screen
// and the heap as they were, the result is in its range, nothing of the
// caller's changes unless it accepts, and what it accepts passed every check.
#include "dialog_fuzz.h"

namespace {

const char* const kChoices[] = {"one", "", "three", nullptr, "five five"};
const char kLabels[] = "LLLLLLLLLLLLLLLLLLLL";

// Refuses a text with a 'z' in it, or an empty one.
const char* NoZ(const FormField*, const char* text) { return std::strchr(text, 'z') != nullptr ? "no z" : nullptr; }
const char* NotEmpty(const FormField*, const char* text) { return text[0] == '\0' ? "" : nullptr; }

struct FieldPlan {
    FormField field;
    std::vector<char> buffer;
    std::vector<char> was;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const auto x = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
    const auto y = static_cast<int16_t>(in.Byte() % 26);
    const auto count = static_cast<int16_t>(in.Byte() % 23) - 1;
    std::vector<FieldPlan> plans(count > 0 ? static_cast<size_t>(count) : 0);
    for (FieldPlan& s : plans) {
        FormField& f = s.field;
        f.kind = static_cast<uint8_t>(in.Byte() % 5);
        f.label = kLabels + sizeof kLabels - 1 - in.Byte() % (sizeof kLabels);
        f.width = static_cast<int8_t>(in.Byte());
        s.buffer.resize(in.Byte() % 48);
        const std::string initial = in.Bytes(in.Byte() % 64);
        std::copy_n(initial.begin(), std::min(initial.size(), s.buffer.size()), s.buffer.begin());
        s.was = s.buffer;
        f.text = s.buffer.empty() ? nullptr : s.buffer.data();
        f.size = static_cast<uint16_t>(s.buffer.size());
        f.value = static_cast<int16_t>(in.Word());
        f.min = static_cast<int16_t>(in.Word());
        f.max = static_cast<int16_t>(in.Word());
        if ((in.Byte() & 1) != 0) {  // the widest range too
            f.min = INT32_MIN;
            f.max = INT32_MAX;
        }
        const uint8_t choices = in.Byte() % 6;
        f.choices = choices == 0 ? nullptr : kChoices;
        f.count = choices;
        const uint8_t check = in.Byte() % 3;
        f.check = check == 1 ? NoZ : check == 2 ? NotEmpty : nullptr;
    }
    std::vector<FormField> fields;
    for (const FieldPlan& s : plans)
        fields.push_back(s.field);
    const std::vector<FormField> fields_were = fields;
    const std::string keys = in.Rest();

    int16_t r;
    {
        fuzz::Desk desk((mode & 1) != 0, (mode & 2) != 0, keys);
        r = WinForm(x, y, (mode & 4) != 0 ? "[ Form ]" : "", fields.empty() ? nullptr : fields.data(), count);
        desk.CheckRestored();
        if (r == -1)
            fuzz::Check(desk.SentNothing());
    }
    fuzz::Check(r == 0 || r == -1 || r == kResultCancel || r == kResultHangup);
    for (size_t i = 0; i < plans.size(); ++i) {
        const FieldPlan& s = plans[i];
        const FormField& f = fields[i];
        const FormField& was = fields_were[i];
        if (r != 0) {
            fuzz::Check(s.buffer == s.was && f.value == was.value);
            continue;
        }
        switch (f.kind) {
        case kFieldText:
        case kFieldPassword: {
            const size_t len = strnlen(s.buffer.data(), s.buffer.size());
            fuzz::Check(len < s.buffer.size());
            for (size_t k = len + 1; k < s.buffer.size(); ++k)
                fuzz::Check(s.buffer[k] == s.was[k]);
            fuzz::Check(f.check == nullptr || f.check(&f, s.buffer.data()) == nullptr);
            fuzz::Check(f.value == was.value);
            break;
        }
        case kFieldNumber: fuzz::Check(f.value >= f.min && f.value <= f.max); break;
        case kFieldChoice: {
            fuzz::Check(f.value >= 0 && f.value < f.count);
            const char* text = f.choices[f.value] == nullptr ? "" : f.choices[f.value];
            fuzz::Check(f.check == nullptr || f.check(&f, text) == nullptr);
            break;
        }
        default: fuzz::Check(false);  // a form with an unknown kind never accepts
        }
        if (f.kind != kFieldText && f.kind != kFieldPassword)
            fuzz::Check(s.buffer == s.was);
    }
    return 0;
}
