// korvel-box's command line and answers, without a terminal: what scripts
// rely on, as whiptail gives it.
#include <gtest/gtest.h>

#include "boxes.h"
#include "options.h"

namespace {

using box::Kind;
using box::Parse;
using box::Request;

box::Parsed Of(std::vector<std::string> args, Request* r)
{
    return Parse(args, r);
}

TEST(BoxOptions, BoxesAndTheirWords)
{
    Request r;
    ASSERT_TRUE(Of({"--title", "T", "--menu", "Pick", "10", "40", "5", "a", "Apple", "b", "Banana"}, &r).ok);
    EXPECT_EQ(r.kind, Kind::kMenu);
    EXPECT_EQ(r.title, "T");
    EXPECT_EQ(r.text, "Pick");
    EXPECT_EQ(r.height, 10);
    EXPECT_EQ(r.width, 40);
    EXPECT_EQ(r.list_height, 5);
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[1].tag, "b");
    EXPECT_EQ(r.items[1].text, "Banana");

    // Options after the box's words, and --name=value, as popt takes them.
    Request s;
    ASSERT_TRUE(Of({"--inputbox", "Name", "0", "0", "init", "--backtitle=Back", "--clear"}, &s).ok);
    EXPECT_EQ(s.kind, Kind::kInputBox);
    EXPECT_EQ(s.init, "init");
    EXPECT_EQ(s.backtitle, "Back");
    EXPECT_TRUE(s.clear);

    Request c;
    ASSERT_TRUE(Of({"--checklist", "t", "0", "0", "0", "a", "A", "ON", "b", "B", "Yes", "c", "C", "1", "d", "D",
                    "off", "e", "E", "onx"},
                   &c)
                    .ok);
    ASSERT_EQ(c.items.size(), 5u);
    EXPECT_TRUE(c.items[0].on && c.items[1].on && c.items[2].on);
    EXPECT_FALSE(c.items[3].on || c.items[4].on);

    // --noitem: a check list's lines are tag and status; a menu's still pairs.
    Request n;
    ASSERT_TRUE(Of({"--noitem", "--radiolist", "t", "0", "0", "0", "a", "on", "b", "off"}, &n).ok);
    ASSERT_EQ(n.items.size(), 2u);
    EXPECT_TRUE(n.items[0].on);
    EXPECT_EQ(n.items[1].tag, "b");
    Request m;
    ASSERT_TRUE(Of({"--noitem", "--menu", "t", "0", "0", "0", "a", "A", "b", "B"}, &m).ok);
    EXPECT_EQ(m.items.size(), 2u);

    Request o;
    ASSERT_TRUE(Of({"--output-fd", "1", "--gauge", "t", "6", "40", "30"}, &o).ok);
    EXPECT_EQ(o.output_fd, 1);
    EXPECT_EQ(o.percent, 30);
}

TEST(BoxOptions, BadArgumentsGiveWhiptailsStatus)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* why;  // a part of the message
    };
    const Case cases[] = {
        {{}, 255, "no box"},
        {{"--msgbox", "hi"}, 255, "height and width are missing"},
        {{"--msgbox", "hi", "5"}, 255, "missing"},
        {{"--msgbox", "hi", "x", "5"}, 255, "height is not a number: x"},
        {{"--msgbox", "hi", "5", "1x"}, 255, "width is not a number: 1x"},
        {{"--msgbox", "hi", "-1", "5"}, 1, "-1: unknown option"},
        {{"--bogus"}, 1, "--bogus: unknown option"},
        {{"--msgbox", "hi", "0", "0", "--title"}, 1, "--title: missing argument"},
        {{"--menu", "t", "0", "0", "0", "a"}, 255, "1 words for the items, not a multiple of 2"},
        {{"--menu", "t", "0", "0", "0"}, 255, "no items"},
        {{"--menu", "t", "0", "0", "x", "a", "b"}, 255, "list height is not a number"},
        {{"--checklist", "t", "0", "0", "0", "a", "b"}, 255, "not a multiple of 3"},
        {{"--gauge", "t", "6", "40"}, 255, "percentage are missing"},
        {{"--yesno", "a", "0", "0", "--msgbox", "b", "0", "0"}, 255, "one box"},
        {{"--output-fd", "x", "--msgbox", "a", "0", "0"}, 1, "x: invalid numeric value"},
    };
    for (const Case& c : cases) {
        Request r;
        const box::Parsed p = Of(c.args, &r);
        std::string all;
        for (const std::string& a : c.args)
            all += a + " ";
        EXPECT_FALSE(p.ok) << all;
        EXPECT_EQ(p.status, c.status) << all;
        EXPECT_NE(p.why.find(c.why), std::string::npos) << all << ": " << p.why;
        EXPECT_EQ(p.why.find('\n'), std::string::npos) << all;
    }
    // A reason that names a word with a newline in it stays one line.
    Request bad;
    const box::Parsed nl = Of({"--msgbox", "hi", "1\n2", "5"}, &bad);
    EXPECT_EQ(nl.why, "--msgbox: the height is not a number: 1?2");
    // --title takes the next word whatever it is, so no box is left.
    Request r;
    EXPECT_EQ(Of({"--title", "--msgbox", "hi", "0", "0"}, &r).status, 255);
}

TEST(BoxOptions, HelpAndVersionNeedNoBox)
{
    Request r;
    EXPECT_TRUE(Of({"-h"}, &r).ok);
    EXPECT_TRUE(r.help);
    Request v;
    EXPECT_TRUE(Of({"--version"}, &v).ok);
    EXPECT_TRUE(v.version);
}

TEST(BoxAnswers, CheckListQuotesNothingInside)
{
    const std::vector<box::Item> items = {{"a b", "", false}, {"x\"y", "", false}, {"c", "", false}};
    EXPECT_EQ(box::CheckAnswer(items, {true, true, false}, false), "\"a b\" \"x\"y\"");
    EXPECT_EQ(box::CheckAnswer(items, {true, false, true}, true), "a b\nc\n");
    EXPECT_EQ(box::CheckAnswer(items, {false, false, false}, false), "");
    EXPECT_EQ(box::CheckAnswer(items, {false, false, false}, true), "");
}

TEST(BoxAnswers, LetterJumpsAsWhiptailsMenu)
{
    const std::vector<box::Item> items = {{"b1", "", false}, {"a", "", false}, {"b2", "", false}, {"c", "", false}};
    EXPECT_EQ(box::LetterJump(items, 1, 'b'), 0);   // from a line that does not start with it: the first
    EXPECT_EQ(box::LetterJump(items, 3, 'B'), 0);   // either case
    EXPECT_EQ(box::LetterJump(items, 0, 'b'), 2);   // from one that does: the next
    EXPECT_EQ(box::LetterJump(items, 2, 'b'), 2);   // none after: it stays
    EXPECT_EQ(box::LetterJump(items, 0, 'z'), -1);
    EXPECT_EQ(box::LetterJump(items, 0, 0xE9), -1);
}

TEST(BoxText, WrapsAtWordsAndNewlines)
{
    EXPECT_EQ(box::Unescape("one\\ntwo"), "one\ntwo");
    using V = std::vector<std::string>;
    EXPECT_EQ(box::Wrap("the quick brown fox", 10), (V{"the quick", "brown fox"}));
    EXPECT_EQ(box::Wrap("one\n\ntwo", 10), (V{"one", "", "two"}));
    EXPECT_EQ(box::Wrap("abcdefghijkl", 5), (V{"abcde", "fghij", "kl"}));
    EXPECT_EQ(box::Wrap("a\tb", 10), (V{"a b"}));
    EXPECT_EQ(box::Wrap("", 10), V{});
    // Spaces between words are kept where they fit, never past the width.
    EXPECT_EQ(box::Wrap("ab   cdefghij", 4), (V{"ab", "cdef", "ghij"}));
    for (const std::string& line : box::Wrap("a    b  c d      efghijklmn   o", 3))
        EXPECT_LE(line.size(), 3u) << line;
}

}  // namespace
