/* Two sessions of the Linux platform in one program, with ordinary stdio
 * between and after them: the first in UTF-8 and pass mode, the second in
 * the ASCII set (line drawing) and lean mode. Each draws a line with a code
 * page 437 letter and waits for a key; after each, lines typed in the
 * terminal's cooked mode are read back with fgets (two after the first, so
 * that the second session waits until its screen has been looked at). */
#include <stdio.h>
#include <string.h>

#include <korvel/korvel.h>

static int Echo(void)
{
    char line[64] = "";
    if (fgets(line, sizeof line, stdin) == NULL)
        return 0;
    line[strcspn(line, "\n")] = '\0';
    printf("got %s\n", line);
    return 1;
}

static void Session(int32_t charset, int32_t wire, const char* draw)
{
    KorvelLinuxSettings s;
    char why[256];
    KorvelLinuxDefaults(&s);
    s.charset = charset;
    s.wire = wire;
    if (KorvelLinuxStart(&s, why, sizeof why) != KORVEL_OK)
        KorvelLinuxFail(KORVEL_ERR_SETTING, why);
    SetCOM(kPortConsole, kDivisor9600);
    TxString(draw);
    RxChar();
    KorvelLinuxStop();
}

int main(void)
{
    KorvelLinuxStop(); /* not started: nothing */
    Session(KORVEL_CHARSET_UTF8, KORVEL_WIRE_PASS, "\x1B[m\x1B[2J\x1B[1;1Hone \x82");
    KorvelLinuxStop(); /* twice: harmless */
    printf("after one\nsecond line\n");
    if (!Echo() || !Echo())
        return 2;
    Session(KORVEL_CHARSET_ASCII, KORVEL_WIRE_LEAN, "\x1B[5;1Htwo \x82 \xC4\xC4\xC4 \x1B[6;1H");
    printf("after two: qx\n");
    return Echo() ? 0 : 2;
}
