/* A program that ends its own way when its session ends: a main menu with a
 * sub-menu whose action ignores what the sub-menu returned, and a line that
 * asks Yes or No. When the main menu returns, the program's own end runs:
 * a line in the log named by its first argument (what the menu returned,
 * and how the session ended), then KorvelLinuxStop and the values printed
 * with KorvelLinuxPrintf. The second argument is "console" or "line"; a
 * third, "intr", asks for ^C to end the session instead of the program, and
 * "small" makes the allocation table too small for the Yes/No box. */
#include <stdio.h>
#include <string.h>

#include <korvel/korvel.h>

static MenuItem colours[] = {{" Red   ", 1, NULL}, {" Green ", 1, NULL}, {" Blue  ", 1, NULL}};
static Menu colour_menu = {30, 8, "", 3, colours, NULL, 0x47, 1, NULL};

static int16_t OpenColours(void)
{
    MenuOpen(&colour_menu);
    return 0;
}
static int16_t Ask(void)
{
    WinYesNoBox(1, 20, 10, " Save the settings? ");
    return 0;
}
static int16_t Leave(void) { return 1; }

static MenuItem items[] = {{" Colours ", 1, OpenColours}, {" Ask     ", 1, Ask}, {" Exit    ", 1, Leave}};
Menu mainmenu = {5, 5, "", 3, items, NULL, 0x47, 1, NULL};

void StatusLineFunction(void) {}

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    KorvelLinuxSettings s;
    char why[256];
    KorvelLinuxDefaults(&s);
    if (KorvelLinuxFromEnv(&s, why, sizeof why) != KORVEL_OK)
        KorvelLinuxFail(KORVEL_ERR_SETTING, why);
    if (argc > 3 && strcmp(argv[3], "intr") == 0)
        s.interrupt = KORVEL_INTERRUPT_SESSION;
    /* Room for the desktop, the main menu and one window more: the Yes/No
     * box does not fit. */
    if (argc > 3 && strcmp(argv[3], "small") == 0 && mMallocSlots(4) != 0)
        return 4;
    if (KorvelLinuxStart(&s, why, sizeof why) != KORVEL_OK)
        KorvelLinuxFail(KORVEL_ERR_SETTING, why);

    SetCOM(strcmp(argv[2], "line") == 0 ? kPortCom1 : kPortConsole, kDivisor9600);
    mMallocInit();
    Screen* desktop = CreateScreen(0x4700 | ' ');
    if (desktop == NULL)
        return 3;
    TxClrscr(0x47);
    TxScreen(desktop, 1);
    int16_t result = MenuOpen(&mainmenu);
    TxClrscr(7);
    mFreeAll();

    int ended = KorvelLinuxEnded(why, sizeof why);
    FILE* log = fopen(argv[1], "w");
    if (log != NULL) {
        fprintf(log, "menu %d ended %d why %s\n", result, ended, why);
        fclose(log);
    }
    KorvelLinuxStop();
    KorvelLinuxPrintf("device=probe\nmenu=%d\n", result);
    if (why[0] != '\0')
        fprintf(stderr, "%s\n", why);
    return ended >= 0 ? ended : 0;
}
