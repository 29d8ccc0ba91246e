/* SPDX-License-Identifier: MIT */
// korvel-box's command line, as whiptail takes it: the options, one box and
// its words. A pure function of the arguments, so that it can be tested
// without a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace box {

enum class Kind { kNone, kMsgBox, kYesNo, kInfoBox, kInputBox, kPasswordBox, kTextBox, kMenu, kCheckList, kRadioList, kGauge };

// One line of a menu, a check list or a radio list, as the script gave it.
struct Item {
    std::string tag;
    std::string text;
    bool on = false;  // check and radio lists: the third word said on, yes or 1
};

struct Request {
    Kind kind = Kind::kNone;
    std::string text;       // the box's text (for --textbox the file's name)
    int height = 0;         // 0: automatic
    int width = 0;
    int list_height = 0;    // menus and lists: the rows of the list, 0: automatic
    std::string init;       // input and password boxes: the first text
    int percent = 0;        // the gauge's first percentage
    std::vector<Item> items;

    std::string title, backtitle;
    std::string yes_button = "Yes", no_button = "No", ok_button = "Ok", cancel_button = "Cancel";
    std::string default_item;
    bool has_default_item = false;
    bool default_no = false, no_cancel = false, no_item = false, no_tags = false;
    bool separate_output = false, scroll_text = false, top_left = false, clear = false, full_buttons = false;
    int output_fd = 2;
    bool help = false, version = false;
};

// Exit statuses, as scripts read them.
enum : int { kStatusOk = 0, kStatusCancel = 1, kStatusEscape = 255 };

// The outcome of parsing: ok, or the status and the one line to print
// (without the program's name and the newline).
struct Parsed {
    bool ok = false;
    int status = 0;
    std::string why;
};

Parsed Parse(const std::vector<std::string>& args, Request* out);

// "on", "yes" and "1", in any case, mark a list's line ON.
bool IsOn(const std::string& word);

// whiptail turns the two characters \n of a script's text into a newline.
std::string Unescape(const std::string& text);

}  // namespace box
