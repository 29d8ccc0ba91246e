/* Screens for the pictures of the documents, drawn by the library itself:
 *   scenes attributes  every colour attribute and bold and reverse, in colour,
 *                      and a row of them in black and white
 *   scenes long_menu   a menu of 100 lines, longer than the screen
 *   scenes utf8        a menu whose texts are UTF-8 in this source
 * Each waits for keys as any program does; Escape (or any key on the
 * attribute table) ends it. */
#include <stdio.h>
#include <string.h>

#include <korvel/korvel.h>

/* Draws one of three fixed pictures, chosen by the single argument, on a desktop that main creates
   once the platform and the allocation table are ready. The attribute table is composed in the
   Screen and then sent in one go, while the two menu scenes send the bare desktop first and let
   MenuOpen do the drawing and key handling. The menu texts live in static arrays that are filled
   just before the menu opens. */
void StatusLineFunction(void) {}

static const char* const kNames[8] = {"blk", "red", "grn", "yel", "blu", "mag", "cyn", "wht"};

static void Attributes(Screen* s)
{
    char text[96];
    snprintf(text, sizeof text, "%-80s", " Attribute bits: 0-2 foreground, 3 bold, 4-6 background, 7 reverse");
    TextXY(s, 0, 0, 0x70, text);
    TextXY(s, 9, 2, 0x07, "foreground 0-7");
    TextXY(s, 41, 2, 0x07, "foreground 0-7 with bold (bit 3)");
    for (int fg = 0; fg < 16; ++fg)
        TextXY(s, (int16_t)(8 + 4 * fg), 3, 0x07, kNames[fg & 7]);
    for (int bg = 0; bg < 8; ++bg) {
        snprintf(text, sizeof text, "bg %s", kNames[bg]);
        TextXY(s, 1, (int16_t)(4 + bg), 0x07, text);
        for (int fg = 0; fg < 16; ++fg) {
            uint8_t attr = (uint8_t)(bg << 4 | fg);
            snprintf(text, sizeof text, " %02X ", attr);
            TextXY(s, (int16_t)(7 + 4 * fg), (int16_t)(4 + bg), attr, text);
        }
    }
    TextXY(s, 1, 13, 0x07, "With bit 7: reverse video, the terminal's own colours swapped");
    for (int fg = 0; fg < 16; ++fg) {
        uint8_t attr = (uint8_t)(0x80 | fg);
        snprintf(text, sizeof text, " %02X ", attr);
        TextXY(s, (int16_t)(7 + 4 * fg), 14, attr, text);
    }
    TextXY(s, 1, 20, 0x07, "Colours in the ANSI order: 0 black, 1 red, 2 green, 3 yellow (brown), 4 blue,");
    TextXY(s, 1, 21, 0x07, "5 magenta, 6 cyan, 7 white. A hot letter is its line's attribute with bold");
    TextXY(s, 1, 22, 0x07, "flipped: on white on blue, 0x47, it is 0x4F; on black on cyan, 0x60, the dark");
    TextXY(s, 1, 23, 0x07, "grey of 0x68. ^B switches between colour and black and white everywhere.");
    TxClrscr(0x07);
    TxScreen(s, 1);
    /* Drawn after the rest and sent in black and white: its heading shows
     * once the whole screen is there. */
    TextXY(s, 1, 16, 0x07, "With Colormode 0, black and white, only bold and reverse show:");
    TextXY(s, 1, 17, 0x07, "bg blu");
    TextXY(s, 1, 18, 0x07, "bit 7");
    for (int fg = 0; fg < 16; ++fg) {
        uint8_t attr = (uint8_t)(0x40 | fg);
        snprintf(text, sizeof text, " %02X ", attr);
        TextXY(s, (int16_t)(7 + 4 * fg), 17, attr, text);
        attr = (uint8_t)(0x80 | fg);
        snprintf(text, sizeof text, " %02X ", attr);
        TextXY(s, (int16_t)(7 + 4 * fg), 18, attr, text);
    }
    Colormode = 0;
    TxRect(s, 0, 16, 79, 18);
    Colormode = 1;
    GoToXY(1, 24);
    RxChar();
}

enum { kLongLines = 100 };
static char long_texts[kLongLines][20];
static MenuItem long_items[kLongLines];

static void LongMenu(void)
{
    for (int i = 0; i < kLongLines; ++i) {
        snprintf(long_texts[i], sizeof long_texts[i], " Line %-3d         ", i + 1);
        long_items[i].text = long_texts[i];
        long_items[i].hotkey = 1;
        long_items[i].action = NULL;
    }
    Menu menu = {30, 1, "[ 100 lines ]", kLongLines, long_items, NULL, 0x47, 2 | kStyleShadow, NULL};
    MenuOpen(&menu);
}

/* Texts as an editor in a UTF-8 locale writes them. */
static const char* const kUtf8Texts[] = {
    " José         ", " Ñoño         ", " Grüße        ", " Smörgåsbord  ", " Crème brûlée ", " Ça va?       ",
};
enum { kUtf8Lines = sizeof kUtf8Texts / sizeof kUtf8Texts[0] };
static char utf8_texts[kUtf8Lines][32];
static char utf8_title[32];
static MenuItem utf8_items[kUtf8Lines];

static void Utf8Menu(void)
{
    for (int i = 0; i < kUtf8Lines; ++i) {
        StrUtf8ToCp437(utf8_texts[i], sizeof utf8_texts[i], kUtf8Texts[i]);
        utf8_items[i].text = utf8_texts[i];
        utf8_items[i].hotkey = 1;
        utf8_items[i].action = NULL;
    }
    StrUtf8ToCp437(utf8_title, sizeof utf8_title, "[ Grüße ]");
    Menu menu = {30, 6, utf8_title, kUtf8Lines, utf8_items, NULL, 0x47, 2 | kStyleShadow, NULL};
    MenuOpen(&menu);
}

int main(int argc, char** argv)
{
    if (argc != 2 || (strcmp(argv[1], "attributes") != 0 && strcmp(argv[1], "long_menu") != 0 &&
                      strcmp(argv[1], "utf8") != 0)) {
        fprintf(stderr, "Usage: scenes attributes|long_menu|utf8\n");
        return 2;
    }
    KorvelLinuxStartFromEnv();
    SetCOM(kPortConsole, kDivisor9600);
    Colormode = 1;
    mMallocInit();
    Screen* desktop = CreateScreen((Cell)(strcmp(argv[1], "attributes") == 0 ? 0x0700 | ' ' : 0x7000 | ' '));
    if (desktop == NULL)
        return 1;
    if (strcmp(argv[1], "attributes") == 0) {
        Attributes(desktop);
    } else {
        TxClrscr(0x70);
        TxScreen(desktop, 1);
        if (strcmp(argv[1], "long_menu") == 0)
            LongMenu();
        else
            Utf8Menu();
    }
    Colormode = 0;
    TxClrscr(7);
    mFreeAll();
    return 0;
}
