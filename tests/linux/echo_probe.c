/* A field to type into while an idle hook draws a counter in the top right
 * corner every 100 ms, in another look and leaving the cursor there. What
 * was typed is printed after KorvelLinuxStop: "line: TEXT". On the console,
 * or with --line on COM1. */
#include <stdio.h>
#include <string.h>

#include <korvel/korvel.h>

static Screen* desk;
static unsigned ticks;

static void Tick(void)
{
    char text[16];
    snprintf(text, sizeof text, "tick %-5u", ++ticks % 100000u);
    for (int i = 0; text[i] != '\0'; ++i)
        desk[68 + i] = (Cell)(0xC7 << 8 | (uint8_t)text[i]);
    TxRect(desk, 68, 0, 79, 0);
}

int main(int argc, char** argv)
{
    int line_mode = argc == 2 && strcmp(argv[1], "--line") == 0;
    if (argc > 1 && !line_mode) {
        fprintf(stderr, "usage: echo_probe [--line]\n");
        return 2;
    }
    KorvelLinuxStartFromEnv();
    SetCOM(line_mode ? kPortCom1 : kPortConsole, kDivisor9600);
    Colormode = 1;
    mMallocInit();
    desk = CreateScreen((Cell)(0x17 << 8 | ' '));
    const char* label = "Name:";
    for (int i = 0; label[i] != '\0'; ++i)
        desk[5 * 80 + 3 + i] = (Cell)(0x17 << 8 | (uint8_t)label[i]);
    for (int col = 10; col < 30; ++col)
        desk[5 * 80 + col] = (Cell)(0x1E << 8 | ' ');
    TxClrscr(0x17);
    TxScreen(desk, 1);
    TxRect(desk, 10, 5, 29, 5);
    GoToXY(11, 6);
    KorvelOnIdle(100, Tick);
    char line[22] = {21};
    char* text = RxString(line);
    KorvelOnIdle(0, NULL);
    Colormode = 0;
    TxClrscr(7);
    mFreeAll();
    KorvelLinuxStop();
    printf("line: %s\n", text);
    return 0;
}
