/* The lists, the gauge and the text viewer for the pictures of the guide, on
 * the white desktop of the examples:
 *   dialog_scenes check_list   services to start, two ticked
 *   dialog_scenes gauge        a firmware gauge at 58 %
 *   dialog_scenes text_viewer  a device's log, open at its end
 * Each waits for keys as any program does; Enter or Escape ends it. */
#include <stdio.h>
#include <string.h>

#include <korvel/korvel.h>

static const char* const kServices[] = {
    "sshd     Secure shell",   "telnetd  Remote login, in the clear", "httpd    Set-up pages on the web",
    "ntpd     Network time",   "snmpd    Monitoring",                 "syslogd  Log to a server",
    "dhcpd    Addresses for the lab",
};
enum { kServiceCount = sizeof kServices / sizeof kServices[0] };

static char text[8192];

static void Log(void)
{
    static const char* const kEvents[] = {
        "kernel: eth0 link up, 100 Mbit/s full duplex",
        "dhcp: lease 192.168.7.20 for 86400 s",
        "ntpd: clock set, offset -0.031 s",
        "sshd: listening on port 22",
        "httpd: set-up pages on port 80",
        "snmpd: community public, read only",
        "syslogd: forwarding to 192.168.7.1:514",
    };
    size_t at = 0;
    for (int i = 0; i < 30 && at < sizeof text - 100; ++i) {
        const int t = 30 * 60 + i * 37;  /* seconds after 12:00 */
        at += (size_t)snprintf(text + at, sizeof text - at, "12:%02d:%02d  %s\n", t / 60, t % 60, kEvents[i % 7]);
    }
}

int main(int argc, char** argv)
{
    const char* scene = argc == 2 ? argv[1] : "";
    if (strcmp(scene, "check_list") != 0 && strcmp(scene, "gauge") != 0 && strcmp(scene, "text_viewer") != 0) {
        fprintf(stderr, "Usage: dialog_scenes check_list|gauge|text_viewer\n");
        return 2;
    }
    KorvelLinuxStartFromEnv();
    SetCOM(kPortConsole, kDivisor9600);
    Colormode = 1;
    mMallocInit();
    Screen* desktop = CreateScreen((Cell)(0x7000 | ' '));
    if (desktop == NULL)
        return 1;
    TxClrscr(0x70);
    TxScreen(desktop, 1);

    if (strcmp(scene, "check_list") == 0) {
        uint8_t ticked[kServiceCount] = {1, 0, 1, 1};
        ListBox list = {18, 5, "[ Services to start ]", kServiceCount, kServices, 0};
        WinCheckList(&list, ticked);
    } else if (strcmp(scene, "gauge") == 0) {
        GaugeBox gauge;
        if (WinGaugeOpen(&gauge, 10, 9, 60, "[ Firmware 2.1.0 ]", "Writing block 37 of 64") == 0) {
            WinGaugeSet(&gauge, 58);
            GoToXY(1, 24);
            RxByte();
            WinGaugeClose(&gauge);
        }
    } else {
        Log();
        TextView view = {2, 2, 76, 20, "[ Device log ]", text, NULL, NULL, NULL, 1};
        WinTextViewer(&view);
    }
    Colormode = 0;
    TxClrscr(7);
    mFreeAll();
    return 0;
}
