/* SPDX-License-Identifier: MIT */
/* A korvel program in C with a live status line: a clock that goes on while
 * the menu waits for a key, painted by the idle hook; on Quit the terminal
 * is given back and the program goes on with ordinary printf. */
#include <stdio.h>
#include <time.h>

#include <korvel/korvel.h>

static Window* status;
static time_t shown = (time_t)-1;
static int16_t picked = -1;

static void PaintStatus(void)
{
    char text[96];
    char when[16] = "--:--:--";
    time_t now = time(NULL);
    struct tm* tm = localtime(&now);
    if (tm != NULL)
        strftime(when, sizeof when, "%H:%M:%S", tm);
    snprintf(text, sizeof text, " %-68s %s ", picked < 0 ? "Nothing picked" : "Picked a line", when);
    WinPairXY(status, 0, 0, 0x47, text);
    shown = now;
}

/* The idle hook: the status line is sent only when the second changed, and
 * the cursor goes back where the menu left it. */
static void Tick(void)
{
    if (time(NULL) == shown)
        return;
    PaintStatus();
    WinTx(status);
    GoToXY(CursorX, CursorY);
}

static int16_t Pick(void)
{
    picked = gUserChoice;
    return 0;
}

static MenuItem items[] = {
    {" Alpha     ", 1, Pick},
    {" Bravo     ", 1, Pick},
    {" Charlie   ", 1, Pick},
    {" Quit      ", 1, NULL},
};

/* White on blue: the hot letters, bold, show bright white. */
Menu mainmenu = {5, 5, "[ Clock ]", 4, items, NULL, 0x47, 2 | kStyleShadow, NULL};

/* After each menu drawing, while StatusWin is set. */
void StatusLineFunction(void)
{
    PaintStatus();
    WinTx(status);
}

int main(void)
{
    KorvelLinuxStartFromEnv();
    SetCOM(kPortConsole, kDivisor9600);
    /* Colour from the start; ^B still switches it off and on. */
    Colormode = 1;
    mMallocInit();
    Screen* desktop = CreateScreen((Cell)(0x70 << 8 | ' '));
    status = WinOpen(desktop, 0, 23, 79, 23);
    if (status == NULL)
        return 1;
    WinClear(status, "", ' ', 0x47, 0);
    StatusWin = status;
    PaintStatus();
    TxClrscr(0x70);
    TxScreen(desktop, 1);
    WinTx(status);

    KorvelOnIdle(200, Tick);
    MenuOpen(&mainmenu);
    KorvelOnIdle(0, NULL);

    StatusWin = NULL;
    WinFastClose(status);
    /* The last clear in black and white leaves the terminal's own colours. */
    Colormode = 0;
    TxClrscr(7);
    mFreeAll();
    KorvelLinuxStop();
    printf("Clock stopped.\nBye.\n");
    return 0;
}
