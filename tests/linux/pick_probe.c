/* A pick list of 100 lines, taller than the screen, on the console or on
 * COM1 (--line), over a desktop that is never sent whole, so that the
 * terminal keeps what it showed before outside the menu's window. Lines 0
 * to 83 take turns at ten words with the hot letters A to J, so each of
 * those letters leads to several lines; lines 84 to 99 have the letters K
 * to Z, one line each. The line chosen is printed after KorvelLinuxStop,
 * with the cursor first put on row 3.
 *   --idle MS  an idle hook every MS ms that counts its calls in the top
 *              right corner of the screen
 *   --stdio    stdio text left in stdout's buffer (no newline) before the
 *              start and while the menu runs, and a direct write of the
 *              descriptor after the stop, to show where each lands */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <korvel/korvel.h>

enum { kLines = 100, kCycled = 84 };

static const char* const kCycle[] = {"Alfa", "Bravo", "Charlie", "Delta", "Echo",
                                     "Foxtrot", "Golf", "Hotel", "India", "Juliett"};
static const char* const kOwn[] = {"Kilo", "Lima", "Mike", "November", "Oscar", "Papa", "Quebec", "Romeo",
                                   "Sierra", "Tango", "Uniform", "Victor", "Whiskey", "Xray", "Yankee", "Zulu"};

static char texts[kLines][16];
static MenuItem items[kLines];
static Screen* desktop;
static unsigned ticks;

/* The idle hook: its count, sent, and the cursor back where the menu put it. */
static void Tick(void)
{
    char text[16];
    snprintf(text, sizeof text, "ticks %5u", ++ticks);
    TextXY(desktop, 68, 0, 0x07, text);
    TxRect(desktop, 68, 0, 79, 0);
    GoToXY(CursorX, CursorY);
}

int main(int argc, char** argv)
{
    int line = 0, stdio_text = 0;
    long idle_ms = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--line") == 0)
            line = 1;
        else if (strcmp(argv[i], "--stdio") == 0)
            stdio_text = 1;
        else if (strcmp(argv[i], "--idle") == 0 && i + 1 < argc)
            idle_ms = strtol(argv[++i], NULL, 10);
        else {
            fprintf(stderr, "usage: pick_probe [--line] [--idle MS] [--stdio]\n");
            return 2;
        }
    }
    for (int i = 0; i < kLines; ++i) {
        const char* word = i < kCycled ? kCycle[i % 10] : kOwn[i - kCycled];
        snprintf(texts[i], sizeof texts[i], " %02d %-9s", i, word);
        items[i].text = texts[i];
        items[i].hotkey = 4;
        items[i].action = NULL;
    }
    Menu menu = {10, 1, "[ Pick ]", kLines, items, NULL, 0x07, 1, NULL};

    if (stdio_text)
        printf("before the UI;");
    KorvelLinuxStartFromEnv();
    SetCOM(line ? kPortCom1 : kPortConsole, kDivisor9600);
    mMallocInit();
    desktop = CreateScreen((Cell)(0x07 << 8 | ' '));
    if (desktop == NULL)
        return 1;
    SetActiveScreen(desktop);
    if (idle_ms > 0)
        KorvelOnIdle((uint16_t)idle_ms, Tick);
    int16_t chosen = MenuOpen(&menu);
    KorvelOnIdle(0, NULL);
    GoToXY(1, 3);
    if (stdio_text)
        printf("while the UI ran;");
    KorvelLinuxStop();
    if (stdio_text) {
        static const char given_back[] = " given back\n";
        if (write(STDOUT_FILENO, given_back, sizeof given_back - 1) < 0)
            return 1;
    }
    if (chosen >= 0 && chosen < kLines)
        printf("picked %d:%s\n", chosen, texts[chosen]);
    else
        printf("picked nothing (%d)\n", chosen);
    return 0;
}
