/* A C program that defines neither mainmenu nor StatusLineFunction: it links
 * against the library's own, and runs a menu of its own on the Linux
 * platform, with a pipe as the keyboard and a file as the screen. Exits 0
 * when every check holds, else 1 after one line per failed check. */
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <korvel/korvel.h>

static int failures = 0;

static void Check(int ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "app_defaults: %s\n", what);
        ++failures;
    }
}

static MenuItem items[] = {
    {" One         ", 1, NULL},
    {" Two         ", 1, NULL},
};
static Menu menu = {10, 5, "[ Own ]", 2, items, NULL, 0x47, 2, NULL};

/* The program proper, in a child: the platform sends what is held back when
 * the program exits. */
static int Run(int keys[2], FILE* screen_file)
{
    /* Down and Enter for the first run, ^Z for the second; the pipe stays
     * open, so no key waits for the end of the input. */
    static const char typed[] = "\x1B[B\r\x1A";
    if (write(keys[1], typed, sizeof typed - 1) != (ssize_t)(sizeof typed - 1)) {
        perror("app_defaults");
        return 1;
    }

    KorvelLinuxSettings settings;
    char why[256];
    KorvelLinuxDefaults(&settings);
    settings.console_in = keys[0];
    settings.console_out = fileno(screen_file);
    settings.charset = KORVEL_CHARSET_CP437;
    if (KorvelLinuxStart(&settings, why, sizeof why) != KORVEL_OK) {
        fprintf(stderr, "app_defaults: %s\n", why);
        return 1;
    }
    SetCOM(kPortConsole, kDivisor9600);
    mMallocInit();
    Screen* desktop = CreateScreen((Cell)(0x17 << 8 | ' '));
    Check(desktop != NULL, "no screen");
    if (desktop == NULL)
        return 1;
    TxScreen(desktop, 1);

    Check(mainmenu.count == 0 && mainmenu.title != NULL && mainmenu.title[0] == '\0',
          "the library's mainmenu is not an empty menu with an empty title");
    Check(MenuOpen(&mainmenu) == -1, "MenuOpen on the library's mainmenu does not return -1");

    /* With a status window the menu calls the library's StatusLineFunction,
     * which leaves the window as it was. */
    StatusWin = WinOpen(desktop, 0, 23, 79, 23);
    Check(StatusWin != NULL, "no status window");
    WinClear(StatusWin, "", ' ', 0x46, 0);
    WinPairXY(StatusWin, 0, 0, 0x4E, "status");
    Cell status[kScreenCols];
    memcpy(status, desktop + 23 * kScreenCols, sizeof status);
    Check(MenuOpen(&menu) == 1, "Down and Enter did not choose line 1");
    Check(MenuOpen(&menu) == 26, "^Z did not close the menu with 26");
    Check(memcmp(status, desktop + 23 * kScreenCols, sizeof status) == 0, "the status window changed");
    WinClose(StatusWin);
    StatusWin = NULL;
    mfree(desktop);
    mFreeAll();
    return failures == 0 ? 0 : 1;
}

int main(void)
{
    int keys[2];
    FILE* screen_file = tmpfile();
    if (pipe(keys) != 0 || screen_file == NULL) {
        perror("app_defaults");
        return 1;
    }
    fflush(NULL);
    pid_t child = fork();
    if (child < 0) {
        perror("app_defaults");
        return 1;
    }
    if (child == 0)
        return Run(keys, screen_file);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "app_defaults: the program failed\n");
        return 1;
    }
    /* The menu reached the screen. */
    char shown[16384];
    rewind(screen_file);
    size_t n = fread(shown, 1, sizeof shown - 1, screen_file);
    shown[n] = '\0';
    Check(strstr(shown, "[ Own ]") != NULL && strstr(shown, "wo         ") != NULL, "the menu was not sent");
    return failures == 0 ? 0 : 1;
}
