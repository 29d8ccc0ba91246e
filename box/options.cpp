/* SPDX-License-Identifier: MIT */
#include "options.h"

#include <array>
#include <cctype>
#include <string_view>

namespace box {

namespace {

// Turns the argument list into a Request in one pass, then checks the positional words once the
// box is known. Long option names are looked up in three tables; in two of them a member pointer
// names the Request field to fill, so most new options need only a table row. Plain words are
// collected during the pass and read as numbers and items afterwards, because options such as
// --noitem may come after them. The Request is built locally and reaches the caller only on
// success.
struct BoxOption {
    std::string_view name;
    Kind kind;
    const char* words;  // what follows the text, for the messages
};

// Names are held without their dashes. The third column is spliced into "the ... are missing", so
// it must read well there.
constexpr std::array kBoxes = {
    BoxOption{"msgbox", Kind::kMsgBox, "height and width"},
    BoxOption{"yesno", Kind::kYesNo, "height and width"},
    BoxOption{"infobox", Kind::kInfoBox, "height and width"},
    BoxOption{"inputbox", Kind::kInputBox, "height and width"},
    BoxOption{"passwordbox", Kind::kPasswordBox, "height and width"},
    BoxOption{"textbox", Kind::kTextBox, "height and width"},
    BoxOption{"menu", Kind::kMenu, "height, width and list height"},
    BoxOption{"checklist", Kind::kCheckList, "height, width and list height"},
    BoxOption{"radiolist", Kind::kRadioList, "height, width and list height"},
    BoxOption{"gauge", Kind::kGauge, "height, width and percentage"},
};

// Options that take a word, and where it goes.
struct WordOption {
    std::string_view name;
    std::string Request::*field;
};

// Each name must be unique across the three tables: Parse scans them all for every option, and a
// name in two of them would act twice.
constexpr std::array kWordOptions = {
    WordOption{"title", &Request::title},
    WordOption{"backtitle", &Request::backtitle},
    WordOption{"yes-button", &Request::yes_button},
    WordOption{"no-button", &Request::no_button},
    WordOption{"ok-button", &Request::ok_button},
    WordOption{"cancel-button", &Request::cancel_button},
    WordOption{"default-item", &Request::default_item},
};

struct FlagOption {
    std::string_view name;
    bool Request::*field;
};

// The two spellings fb and fullbuttons set the same field. The short forms -h and -v are handled
// in Parse.
constexpr std::array kFlags = {
    FlagOption{"defaultno", &Request::default_no},
    FlagOption{"nocancel", &Request::no_cancel},
    FlagOption{"noitem", &Request::no_item},
    FlagOption{"notags", &Request::no_tags},
    FlagOption{"separate-output", &Request::separate_output},
    FlagOption{"scrolltext", &Request::scroll_text},
    FlagOption{"topleft", &Request::top_left},
    FlagOption{"clear", &Request::clear},
    FlagOption{"fb", &Request::full_buttons},
    FlagOption{"fullbuttons", &Request::full_buttons},
    FlagOption{"help", &Request::help},
    FlagOption{"version", &Request::version},
};

// Heights, widths and percentages: decimal digits only; large values are
// fitted to the screen later, so they are held at a bound here.
bool Number(const std::string& word, int* out)
{
    // An empty word would otherwise pass the loop and count as 0, which means automatic for a
    // height.
    if (word.empty())
        return false;
    long n = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
        // Clamping after each digit keeps n from overflowing: the largest value before the clamp
        // is 100000 * 10 + 9. The loop goes on, so a stray letter after many digits is still
        // refused.
        if (n > 100000)
            n = 100000;
    }
    *out = static_cast<int>(n);
    return true;
}

// The reason names the script's words: a control character in one is shown
// as '?', so that the reason stays one line.
Parsed Fail(int status, std::string why)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, compare
    // below 0x20 and turn into '?', spoiling UTF-8 names.
    for (char& c : why)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return Parsed{false, status, std::move(why)};
}

}  // namespace

bool IsOn(const std::string& word)
{
    std::string w;
    // tolower is defined only for unsigned char values and EOF, hence the cast.
    for (char c : word)
        w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return w == "on" || w == "yes" || w == "1";
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end, or before another character, is kept as it is. There is no
        // escape for the backslash: two of them and an n give one backslash and a newline.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

Parsed Parse(const std::vector<std::string>& args, Request* out)
{
    Request r;
    std::vector<std::string> words;  // what is not an option, in order
    const BoxOption* chosen = nullptr;
    bool two_boxes = false;
    bool options_end = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty word count as plain words. A negative number such as -5 does
        // not: it ends as an unknown option unless "--" came before it.
        if (options_end || a.size() < 2 || a[0] != '-') {
            words.push_back(a);
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        if (a == "-h") {
            r.help = true;
            continue;
        }
        if (a == "-v") {
            r.version = true;
            continue;
        }
        if (a[1] != '-')
            return Fail(kStatusCancel, a + ": unknown option");
        // --name or --name=value
        std::string name = a.substr(2);
        std::string value;
        bool has_value = false;
        // Only the first '=' splits, so --title=a=b sets the title to "a=b".
        if (size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            // Kept apart from the value because --title= gives an empty one on purpose and must
            // not swallow the next argument.
            has_value = true;
        }
        // Takes the next argument whatever it looks like, so --title --clear makes "--clear" the
        // title. It moves i on, so the loop doesn't see that word again.
        auto take = [&](std::string* into) {
            if (has_value) {
                *into = value;
                return true;
            }
            if (i + 1 >= args.size())
                return false;
            *into = args[++i];
            return true;
        };
        bool known = false;
        for (const BoxOption& b : kBoxes) {
            if (name != b.name)
                continue;
            known = true;
            std::string text;
            if (!take(&text))
                return Fail(kStatusCancel, "--" + name + ": missing argument");
            // Only noted here and refused after the loop, so that a later --help still wins.
            if (chosen != nullptr)
                two_boxes = true;
            chosen = &b;
            r.text = text;
        }
        for (const WordOption& w : kWordOptions) {
            if (name != w.name)
                continue;
            known = true;
            if (!take(&(r.*w.field)))
                return Fail(kStatusCancel, "--" + name + ": missing argument");
            // Lets an empty default item be told from none given.
            if (name == "default-item")
                r.has_default_item = true;
        }
        for (const FlagOption& f : kFlags) {
            if (name == f.name) {
                known = true;
                r.*f.field = true;
            }
        }
        if (name == "output-fd") {
            known = true;
            std::string fd;
            if (!take(&fd))
                return Fail(kStatusCancel, "--output-fd: missing argument");
            // Number's bound of 100000 lies above 65535, so a clamped descriptor is still refused.
            if (!Number(fd, &r.output_fd) || r.output_fd > 65535)
                return Fail(kStatusCancel, fd + ": invalid numeric value");
        }
        if (!known)
            return Fail(kStatusCancel, "--" + name + ": unknown option");
    }
    // Comes before the checks on the box, so --help works alone or beside an incomplete box.
    // Errors found in the loop still come first.
    if (r.help || r.version) {
        *out = r;
        return Parsed{true, 0, ""};
    }
    if (chosen == nullptr)
        return Fail(kStatusEscape, "no box given (--msgbox, --menu, ...; --help lists them)");
    if (two_boxes)
        return Fail(kStatusEscape, "only one box at a time");
    r.kind = chosen->kind;
    const std::string box = "--" + std::string(chosen->name);
    const bool is_list = r.kind == Kind::kMenu || r.kind == Kind::kCheckList || r.kind == Kind::kRadioList;
    // The box's text was taken with its option, so only the numbers are counted here.
    const size_t needed = is_list || r.kind == Kind::kGauge ? 3 : 2;
    if (words.size() < needed)
        return Fail(kStatusEscape, box + ": the " + chosen->words + " are missing");
    if (!Number(words[0], &r.height))
        return Fail(kStatusEscape, box + ": the height is not a number: " + words[0]);
    if (!Number(words[1], &r.width))
        return Fail(kStatusEscape, box + ": the width is not a number: " + words[1]);
    if (r.kind == Kind::kGauge && !Number(words[2], &r.percent))
        return Fail(kStatusEscape, box + ": the percentage is not a number: " + words[2]);
    if (is_list && !Number(words[2], &r.list_height))
        return Fail(kStatusEscape, box + ": the list height is not a number: " + words[2]);
    if ((r.kind == Kind::kInputBox || r.kind == Kind::kPasswordBox) && words.size() > 2)
        r.init = words[2];
    if (is_list) {
        // With --noitem a check or radio list's lines are tag and status.
        const size_t per = r.kind == Kind::kMenu || r.no_item ? 2 : 3;
        const bool status_word = r.kind != Kind::kMenu;
        const size_t n = words.size() - 3;
        if (n == 0)
            return Fail(kStatusEscape, box + ": no items");
        // Seven words left for a check list of three per line leave one over and are refused.
        if (n % per != 0)
            return Fail(kStatusEscape, box + ": " + std::to_string(n) + " words for the items, not a multiple of " +
                                           std::to_string(per) +
                                           (!status_word ? " (tag item)" : per == 2 ? " (tag status)" : " (tag item status)"));
        for (size_t k = 3; k < words.size(); k += per) {
            // For "10 40 4 a Apple on", k is 3: tag "a", text "Apple", status words[5]. With
            // --noitem a check list has its status at k + 1 and an empty text; a menu keeps its
            // text and is never on.
            Item item{words[k], per == 3 || !status_word ? words[k + 1] : "",
                      status_word && IsOn(words[k + per - 1])};
            r.items.push_back(std::move(item));
        }
    }
    *out = std::move(r);
    return Parsed{true, 0, ""};
}

}  // namespace box
