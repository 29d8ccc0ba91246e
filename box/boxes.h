/* SPDX-License-Identifier: MIT */
// The boxes of korvel-box, drawn by the library on the console it was
// started on.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "options.h"

namespace box {

// What the script gets: the exit status and the answer for the output
// descriptor (empty: nothing is written).
struct Outcome {
    int status = kStatusOk;
    std::string answer;
};

// Runs the box of the request on the started platform; for --textbox,
// file is the file's text, and --gauge reads its percentages from input.
// colour: draw in colour (else in black and white: reverse and bold only).
Outcome Run(const Request& r, const std::string& file, std::FILE* input, bool colour);

// Lines of text (code page 437) wrapped at width columns: at the newlines,
// and between words where a line is longer; a word longer than the width
// is cut. Tabs count as a space.
std::vector<std::string> Wrap(const std::string& text, int width);

// The answer of a check list: the tags ticked, in list order, each in
// double quotes with a space between ("a" "b c"), or each on a line of its
// own with separate.
std::string CheckAnswer(const std::vector<Item>& items, const std::vector<bool>& ticked, bool separate);

// The line a letter moves a menu's highlight to: from a line whose tag
// starts with it, the next one that does (none: it stays); from another,
// the first one that does; -1 when none does. ASCII letters in either case.
int LetterJump(const std::vector<Item>& items, int current, int key);

}  // namespace box
