/* The functions of docs/guide.md's fragments, as guide_code.py compiled
 * them, called one at a time for guide_test.sh on a desktop in colour:
 * argv[1] names the part. After it the platform is stopped and one line says
 * what the part returned (and the text a line input gave). */
#include <stdio.h>
#include <string.h>

#include <korvel/korvel.h>

int16_t FileMenu(void);
int16_t ChooseDish(void);
void ShowInfo(void);
void ShowNote(void);
int16_t ReallyDelete(void);
int AskLine(const char* title, char* out, size_t out_size);
void OpenStatus(Screen* desktop);
void StartClock(Screen* desktop);
extern Menu options;
int PickServices(void);
int16_t PickSpeed(void);
int16_t WriteImage(int blocks);
int16_t FollowLog(void);

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const char* part = argv[1];
    KorvelLinuxStartFromEnv();
    SetCOM(kPortConsole, kDivisor9600);
    mMallocInit();
    Colormode = 1;
    Screen* desktop = CreateScreen((Cell)(0x70 << 8 | ' '));
    if (desktop == NULL)
        return 1;
    if (strcmp(part, "status") == 0)
        OpenStatus(desktop);
    if (strcmp(part, "clock") == 0)
        StartClock(desktop);
    TxClrscr(0x70);
    TxScreen(desktop, 1);

    int r = 0;
    char text[40] = "";
    if (strcmp(part, "file") == 0 || strcmp(part, "status") == 0 || strcmp(part, "clock") == 0)
        r = FileMenu();
    else if (strcmp(part, "dish") == 0)
        r = ChooseDish();
    else if (strcmp(part, "info") == 0)
        ShowInfo();
    else if (strcmp(part, "note") == 0)
        ShowNote();
    else if (strcmp(part, "delete") == 0)
        r = ReallyDelete();
    else if (strcmp(part, "options") == 0)
        r = MenuOpen(&options);
    else if (strcmp(part, "line") == 0)
        r = AskLine("[ Name ]", text, sizeof text);
    else if (strcmp(part, "services") == 0)
        r = PickServices();
    else if (strcmp(part, "speed") == 0)
        r = PickSpeed();
    else if (strcmp(part, "image") == 0)
        r = WriteImage(64);
    else if (strcmp(part, "log") == 0)
        r = FollowLog();
    else
        return 2;

    KorvelOnIdle(0, NULL);
    StatusWin = NULL;
    TxClrscr(7);
    mFreeAll();
    KorvelLinuxStop();
    printf("%s returned %d [%s]\n", part, r, text);
    return 0;
}
