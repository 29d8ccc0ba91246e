/* SPDX-License-Identifier: MIT */
/* A korvel program in C: a desktop with a title window, a menu with hot
 * letters, a line and a password read on the terminal, a message box, and a
 * clean exit that gives the terminal back as it was. */
#include <stdio.h>
#include <string.h>

#include <korvel/korvel.h>

enum { kNameChars = 20 };

/* RxString's buffer: capacity, count, then the text and its NUL. */
static char name[2 + kNameChars + 1];

/* A framed box with a title at row `row`; reads into line with read_line. */
static void AskInBox(const char* title, int16_t row, char* line, char* (*read_line)(char*))
{
    Window* box = WinOpen(GetActiveScreen(), 20, row, 45, (int16_t)(row + 2));
    if (box == NULL)
        return;
    WinClear(box, title, ' ', 0x6F, 1); /* a box as the library's choice boxes */
    WinTx(box);
    GoToXY(23, (int16_t)(row + 2)); /* terminal coordinates count from 1 */
    line[0] = kNameChars + 1;
    read_line(line);
    WinClose(box);
}

static int16_t AskName(void)
{
    AskInBox("[ Your name ]", 9, name, RxString);
    return 0;
}

static int16_t AskPassword(void)
{
    char password[2 + kNameChars + 1];
    char text[40];
    AskInBox("[ Password ]", 11, password, RxPassword);
    /* A count of 0 means cancelled; Enter alone gives 1 and an empty text. */
    if (password[1] == 0)
        snprintf(text, sizeof text, " No password: cancelled ");
    else
        snprintf(text, sizeof text, " A password of %d characters ", (int)strlen(password + 2));
    WinMessage(20, 12, "[ Password ]", text);
    return 0;
}

static int16_t SayHello(void)
{
    char text[48];
    snprintf(text, sizeof text, " Hello, %s! ", name[1] > 0 ? name + 2 : "stranger");
    WinMessage(20, 12, "[ Hello ]", text);
    return 0;
}

static MenuItem items[] = {
    {" Name...       ", 1, AskName},
    {" Password...   ", 1, AskPassword},
    {" Hello         ", 1, SayHello},
    {"\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", kItemUnselectable, NULL},
    {" Quit          ", 1, NULL}, /* no action: Enter returns its index */
};

/* The library runs this menu as the main one (Escape does not close it).
 * White on blue: the hot letters, bold, show bright white. */
Menu mainmenu = {5, 5, "[ C menu ]", 5, items, NULL, 0x47, 2 | kStyleShadow, NULL};

/* Called after each menu drawing while StatusWin is set; this program has
 * no status line. */
void StatusLineFunction(void) {}

int main(void)
{
    KorvelLinuxSettings settings;
    char why[256];
    KorvelLinuxDefaults(&settings);
    KorvelError e = KorvelLinuxFromEnv(&settings, why, sizeof why);
    if (e == KORVEL_OK)
        e = KorvelLinuxStart(&settings, why, sizeof why);
    if (e != KORVEL_OK)
        KorvelLinuxFail(e, why);

    SetCOM(kPortConsole, kDivisor9600);
    /* Colour from the start; ^B still switches it off and on. */
    Colormode = 1;
    mMallocInit();
    Screen* desktop = CreateScreen((Cell)(0x70 << 8 | ' '));
    Window* title = WinOpen(desktop, 0, 0, 79, 2);
    if (title == NULL)
        return 1;
    WinClear(title, "", ' ', 0x70, 1);
    WinPairXY(title, 2, 1, 0x74, "korvel in C: pick a line with its letter, then Enter");
    TxClrscr(0x70);
    TxScreen(desktop, 1);

    MenuOpen(&mainmenu);

    WinClose(title);
    /* The last clear in black and white leaves the terminal's own colours. */
    Colormode = 0;
    TxClrscr(7);
    mFreeAll();
    return 0;
}
