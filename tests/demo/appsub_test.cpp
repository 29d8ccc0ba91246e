// The demonstration's menu tables and the Pick List value text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "korvel.h"

namespace {

TEST(PickListValueText, NoneForZeroAndAnySixteenBitValueInFull)
{
    struct Case {
        int16_t value;
        const char* text;
    };
    for (Case c : {Case{0, "None"}, Case{3, "3"}, Case{-1, "-1"}, Case{32767, "32767"}, Case{-32768, "-32768"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_STREQ(PickListValueText(c.value).data(), c.text);
    }
}

// Every line of a menu is as wide as the menu's window is laid out for, and
// the hot letter of each choice is the one its line promises.
void ExpectLines(const Menu& menu, size_t width, const char* hot_letters)
{
    ASSERT_EQ(std::strlen(hot_letters), static_cast<size_t>(menu.count));
    for (int i = 0; i < menu.count; ++i) {
        SCOPED_TRACE(i);
        const MenuItem& item = menu.items[i];
        EXPECT_EQ(std::strlen(item.text), width);
        if (hot_letters[i] == '.')
            EXPECT_LT(item.hotkey, 0);
        else
            EXPECT_EQ(item.text[item.hotkey], hot_letters[i]);
    }
}

TEST(MenuTables, LineWidthsAndHotLetters)
{
    ExpectLines(mainmenu, 24, "123.S.D.x");
    ExpectLines(submenu, 32, "..SCP.C.D");
    ExpectLines(picklistmenu, 6, "N1234");
    ExpectLines(displaymenu, 32, ".....");
}

}  // namespace
