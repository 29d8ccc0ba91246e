/* The lists, the gauge and the text viewer on a blue desktop, on the console
 * or on COM1 (--line), for the end-to-end tests and the byte benchmark. What
 * a dialog returned is printed after KorvelLinuxStop (on a connection too).
 *   check N [ROWS]  a check list of N lines "svcNN  Service NN" at (10, 1),
 *             ROWS of them shown at most, lines 3 and 5 ticked; prints the
 *             result and the lines ticked
 *   radio N   a radio list of N lines "NNNN baud", line 2 chosen; prints the
 *             result and the line chosen
 *   gauge     a gauge at 0 %, one step of 1 % for each key, closed by a key
 *             after 100 %; prints the percentage at the end
 *   view N    a text viewer of N lines "Line NNNN ..." (every seventh one
 *             longer than the box), at (2, 1), 76 by 22; prints the result
 *   follow FILE  a text viewer of FILE, open at its end, that takes in every
 *             100 ms what was appended to FILE (a tail -f)
 * --nodesk   no desktop sent first: the terminal keeps what it showed. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <korvel/korvel.h>

enum { kMaxLines = 2000 };

static char texts[kMaxLines][48];
static const char* lines[kMaxLines];
static char* text;
static size_t text_len;
static size_t text_cap;
static TextView view;
static FILE* followed;

static void Append(const char* bytes, size_t n)
{
    if (text_len + n + 1 > text_cap) {
        size_t cap = (text_len + n + 1) * 2;
        char* grown = realloc(text, cap);
        if (grown == NULL)
            return;
        text = grown;
        text_cap = cap;
    }
    memcpy(text + text_len, bytes, n);
    text_len += n;
    text[text_len] = '\0';
}

/* The idle hook of `follow`: what FILE has gained since, into the text. */
static void Follow(void)
{
    char chunk[4096];
    size_t n;
    size_t before = text_len;
    clearerr(followed);
    while ((n = fread(chunk, 1, sizeof chunk, followed)) > 0)
        Append(chunk, n);
    if (text_len != before) {
        view.text = text;
        WinTextViewerUpdate();
    }
}

static int Count(const char* arg, int fallback)
{
    int n = arg != NULL ? atoi(arg) : fallback;
    return n < 1 ? 1 : (n > kMaxLines ? kMaxLines : n);
}

int main(int argc, char** argv)
{
    int line = 0, desk = 1, a = 1;
    for (; a < argc && argv[a][0] == '-'; ++a) {
        if (strcmp(argv[a], "--line") == 0)
            line = 1;
        else if (strcmp(argv[a], "--nodesk") == 0)
            desk = 0;
    }
    const char* kind = a < argc ? argv[a] : "";
    const char* arg = a + 1 < argc ? argv[a + 1] : NULL;
    if (strcmp(kind, "check") != 0 && strcmp(kind, "radio") != 0 && strcmp(kind, "gauge") != 0 &&
        strcmp(kind, "view") != 0 && !(strcmp(kind, "follow") == 0 && arg != NULL)) {
        fprintf(stderr, "usage: dialogs_probe [--line] [--nodesk] check N [ROWS]|radio N|gauge|view N|follow FILE\n");
        return 2;
    }
    if (strcmp(kind, "follow") == 0 && (followed = fopen(arg, "rb")) == NULL) {
        perror(arg);
        return 1;
    }

    KorvelLinuxStartFromEnv();
    SetCOM(line ? kPortCom1 : kPortConsole, kDivisor9600);
    Colormode = 1;
    mMallocInit();
    Screen* desktop = CreateScreen((Cell)(0x4700 | ' '));
    if (desktop == NULL)
        return 1;
    if (desk) {
        /* The clear paints the desktop: only its other cells (none) are sent. */
        TxClrscr(0x47);
        TxScreen(desktop, 0);
    } else {
        SetActiveScreen(desktop);
    }

    char result[256] = "";
    if (strcmp(kind, "check") == 0 || strcmp(kind, "radio") == 0) {
        int n = Count(arg, 20);
        int check = kind[0] == 'c';
        for (int i = 0; i < n; ++i) {
            if (check)
                snprintf(texts[i], sizeof texts[i], "svc%02d  Service %02d", i, i);
            else
                snprintf(texts[i], sizeof texts[i], "%d baud", 300 << (i % 16));
            lines[i] = texts[i];
        }
        int rows = a + 2 < argc ? atoi(argv[a + 2]) : 0;
        ListBox list = {10, 1, check ? "[ Services ]" : "[ Speed ]", (int16_t)n, lines, (int16_t)rows};
        if (check) {
            static uint8_t ticked[kMaxLines];
            ticked[3 % n] = 1;
            ticked[5 % n] = 1;
            int16_t r = WinCheckList(&list, ticked);
            int at = snprintf(result, sizeof result, "result %d:", r);
            for (int i = 0; i < n && at < (int)sizeof result - 8; ++i)
                if (ticked[i])
                    at += snprintf(result + at, sizeof result - (size_t)at, " %d", i);
        } else {
            int16_t chosen = (int16_t)(2 % n);
            int16_t r = WinRadioList(&list, &chosen);
            snprintf(result, sizeof result, "result %d: chosen %d", r, chosen);
        }
    } else if (strcmp(kind, "gauge") == 0) {
        GaugeBox gauge;
        if (WinGaugeOpen(&gauge, 10, 9, 60, "[ Firmware ]", "Writing the image") == 0) {
            /* The keys move the cursor nowhere: what a step sends is the
             * gauge's alone. */
            for (int p = 1; p <= 100; ++p) {
                if (RxByte() == kKeyEscape)
                    break;
                WinGaugeSet(&gauge, (int16_t)p);
            }
            RxByte();
            snprintf(result, sizeof result, "gauge at %d%%", gauge.percent);
            WinGaugeClose(&gauge);
        }
    } else {
        if (followed != NULL) {
            Follow();
            Append("", 0);
            view = (TextView){2, 1, 76, 22, "[ Log ]", text, NULL, NULL, NULL, 1};
            KorvelOnIdle(100, Follow);
        } else {
            int n = Count(arg, 200);
            for (int i = 0; i < n; ++i) {
                char l[160];
                int k = snprintf(l, sizeof l, "Line %04d %s\n", i,
                                 i % 7 == 0 ? "is longer than the box: it goes on past its right edge, and on, "
                                              "to be read with Left and Right"
                                            : "of the text");
                Append(l, (size_t)k);
            }
            view = (TextView){2, 1, 76, 22, "[ Text ]", text, NULL, NULL, NULL, 0};
        }
        int16_t r = WinTextViewer(&view);
        KorvelOnIdle(0, NULL);
        snprintf(result, sizeof result, "result %d", r);
    }

    Colormode = 0;
    if (desk)
        TxClrscr(7);
    GoToXY(1, 3);
    KorvelLinuxStop();
    KorvelLinuxPrintf("%s\n", result);
    free(text);
    return 0;
}
