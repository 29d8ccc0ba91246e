/* SPDX-License-Identifier: MIT */
/* A device set-up tool in C, made of the library's dialogs: a form for the
 * network settings with checks, a check list of services, a radio list of
 * baud rates, an input box for the device's name, a firmware update with a
 * gauge, and a log viewer that follows the log as it grows.
 *
 *   devsetup [--line N] [LOG]
 *
 * runs on the terminal it was started from, or with --line N on COMN (1 to
 * 4; UI_COMN says what the line is, e.g. telnet). LOG is a file whose lines
 * are read as they are appended, into the log that the viewer shows beside
 * the tool's own lines. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <korvel/korvel.h>

/* The settings. */
static char host[64] = "router";
static char address[16] = "192.168.1.1";
static char password[33] = "";
static char device[24] = "lab-bench-3";
static int32_t port = 23;
static int32_t protocol = 0;
static int16_t baud = 2;
static uint8_t services[] = {1, 0, 1, 0, 1, 0};
static char firmware[16] = "2.0.4";

static const char* const kProtocols[] = {"telnet", "ssh", "raw TCP"};
static const char* const kBaudRates[] = {"2400", "4800", "9600", "19200", "57600", "115200"};
static const char* const kServices[] = {
    "SSH server", "Telnet server", "Web interface", "SNMP agent", "NTP client", "Remote syslog",
};
enum { kServiceCount = sizeof kServices / sizeof kServices[0] };

/* The log: the tool's own lines and those of LOG, oldest first; the oldest
 * go when it is full. */
enum { kLogLines = 500, kLogWidth = 100 };
static char log_lines[kLogLines][kLogWidth];
static int32_t log_count;
static FILE* log_file;
static long log_read; /* how far LOG has been read */

/* A line in code page 437, as the screen shows it and as the dialogs hand
 * back what was typed. */
static void Log(const char* text)
{
    if (log_count == kLogLines) {
        memmove(log_lines[0], log_lines[1], sizeof log_lines - sizeof log_lines[0]);
        --log_count;
    }
    snprintf(log_lines[log_count++], kLogWidth, "%s", text);
}

/* Takes in the whole lines appended to LOG since the last look. */
static int ReadLog(void)
{
    char line[kLogWidth * 4];
    char cp437[kLogWidth];
    int added = 0;
    if (log_file == NULL)
        return 0;
    clearerr(log_file);
    fseek(log_file, log_read, SEEK_SET);
    while (fgets(line, sizeof line, log_file) != NULL) {
        size_t n = strlen(line);
        if (n == 0 || line[n - 1] != '\n')
            break; /* not whole yet: read again later */
        line[n - 1] = '\0';
        /* The file holds UTF-8. */
        StrUtf8ToCp437(cp437, sizeof cp437, line);
        Log(cp437);
        log_read = ftell(log_file);
        ++added;
    }
    return added;
}

static int32_t LogCount(void* context)
{
    (void)context;
    return log_count;
}

static const char* LogLine(int32_t index, void* context)
{
    (void)context;
    return log_lines[index];
}

/* The idle hook: new lines of LOG, and an open viewer shows them. */
static void Idle(void)
{
    if (ReadLog() > 0)
        WinTextViewerUpdate();
}

static void PaintStatus(void)
{
    char text[160];
    int enabled = 0;
    for (int i = 0; i < kServiceCount; ++i)
        enabled += services[i] != 0;
    snprintf(text, sizeof text, " %.20s  %.20s:%ld (%s)  %s baud  %d services  firmware %.8s", device, host,
             (long)port, kProtocols[protocol], kBaudRates[baud], enabled, firmware);
    WinClear(StatusWin, "", ' ', 0x70, 0);
    WinTextXY(StatusWin, 0, 0, text);
}

void StatusLineFunction(void)
{
    PaintStatus();
    WinTx(StatusWin);
}

static const char* CheckHost(const FormField* field, const char* text)
{
    (void)field;
    if (text[0] == '\0')
        return "Enter a host name";
    for (const char* p = text; *p != '\0'; ++p)
        if (!(*p == '-' || *p == '.' || (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z') ||
              (*p >= 'A' && *p <= 'Z')))
            return "Letters, digits, '-' and '.' only";
    return NULL;
}

/* Four numbers from 0 to 255 with dots between. */
static const char* CheckAddress(const FormField* field, const char* text)
{
    (void)field;
    int parts = 0;
    const char* p = text;
    for (;;) {
        int value = 0, digits = 0;
        while (*p >= '0' && *p <= '9' && digits < 4) {
            value = value * 10 + (*p++ - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255)
            break;
        if (++parts == 4)
            return *p == '\0' ? NULL : "Enter it as 192.168.1.10";
        if (*p++ != '.')
            break;
    }
    return "Enter it as 192.168.1.10";
}

static const char* CheckPassword(const FormField* field, const char* text)
{
    (void)field;
    size_t n = strlen(text);
    return n > 0 && n < 6 ? "At least 6 characters, or none" : NULL;
}

static int16_t Network(void)
{
    FormField fields[] = {
        {kFieldText, "Host", 20, host, sizeof host, 0, 0, 0, NULL, 0, CheckHost, NULL},
        {kFieldText, "Address", 15, address, sizeof address, 0, 0, 0, NULL, 0, CheckAddress, NULL},
        {kFieldNumber, "Port", 0, NULL, 0, port, 1, 65535, NULL, 0, NULL, NULL},
        {kFieldPassword, "Password", 16, password, sizeof password, 0, 0, 0, NULL, 0, CheckPassword, NULL},
        {kFieldChoice, "Protocol", 0, NULL, 0, protocol, 0, 0, kProtocols, 3, NULL, NULL},
    };
    if (WinForm(22, 6, "[ Network ]", fields, 5) == 0) {
        char line[kLogWidth];
        port = fields[2].value;
        protocol = fields[4].value;
        snprintf(line, sizeof line, "network: %.40s at %s port %ld, %s", host, address, (long)port,
                 kProtocols[protocol]);
        Log(line);
    }
    return 0;
}

static int16_t Services(void)
{
    const ListBox list = {24, 7, "[ Services ]", kServiceCount, kServices, 0};
    int16_t enabled = WinCheckList(&list, services);
    if (enabled >= 0) {
        char line[kLogWidth];
        snprintf(line, sizeof line, "services: %d enabled", enabled);
        Log(line);
    }
    return 0;
}

static int16_t BaudRate(void)
{
    const ListBox list = {30, 7, "[ Baud ]", 6, kBaudRates, 0};
    if (WinRadioList(&list, &baud) >= 0) {
        char line[kLogWidth];
        snprintf(line, sizeof line, "console: %s baud", kBaudRates[baud]);
        Log(line);
    }
    return 0;
}

static int16_t DeviceName(void)
{
    if (WinInputBox(20, 9, "[ Device ]", "The name this device shows:", device, sizeof device, 30, 0) >= 0) {
        char line[kLogWidth];
        snprintf(line, sizeof line, "device: named %s", device);
        Log(line);
    }
    return 0;
}

/* The update itself stands in as time passing; Escape stops it. */
static int16_t Firmware(void)
{
    static const char kNext[] = "2.1.0";
    GaugeBox gauge;
    if (WinYesNoBox(1, 22, 9, " Install firmware 2.1.0 now? ") != 'Y')
        return 0;
    if (WinGaugeOpen(&gauge, 15, 9, 50, "[ Firmware ]", "Writing image 2.1.0 ...") != 0)
        return 0;
    int16_t percent = 0;
    for (; percent <= 100; ++percent) {
        WinGaugeSet(&gauge, percent);
        if (percent == 80)
            WinGaugeText(&gauge, "Verifying ...");
        if (percent < 100 && RxCharWithin(20) == kKeyEscape)
            break;
    }
    WinGaugeClose(&gauge);
    if (percent > 100) {
        snprintf(firmware, sizeof firmware, "%s", kNext);
        Log("firmware: 2.1.0 installed");
        WinMessage(25, 10, "[ Firmware ]", " Firmware 2.1.0 installed ");
    } else {
        Log("firmware: update stopped");
        WinMessage(25, 10, "[ Firmware ]", " Update stopped: 2.0.4 kept ");
    }
    return 0;
}

static int16_t ViewLog(void)
{
    TextView view = {2, 3, 76, 19, "[ Log ]", NULL, LogCount, LogLine, NULL, 1};
    ReadLog();
    WinTextViewer(&view);
    return 0;
}

static int16_t Quit(void) { return WinYesNoBox(0, 27, 12, " Leave the set-up? ") == 'Y' ? 1 : 0; }

static MenuItem items[] = {
    {" Network...         ", 1, Network},
    {" Services...        ", 1, Services},
    {" Baud rate...       ", 1, BaudRate},
    {" Device name...     ", 1, DeviceName},
    {" Firmware update... ", 1, Firmware},
    {" View log           ", 1, ViewLog},
    {"\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", kItemUnselectable, NULL},
    {" Quit               ", 1, Quit},
};

Menu mainmenu = {3, 3, "[ Device set-up ]", 8, items, NULL, 0x60, 2 | kStyleShadow, NULL};

int main(int argc, char** argv)
{
    int16_t where = kPortConsole;
    int arg = 1;
    if (arg < argc && strcmp(argv[arg], "--line") == 0) {
        if (arg + 1 >= argc || atoi(argv[arg + 1]) < 1 || atoi(argv[arg + 1]) > 4) {
            fprintf(stderr, "Usage: devsetup [--line N] [LOG]   (N 1 to 4)\n");
            return 2;
        }
        where = (int16_t)(atoi(argv[arg + 1]) - 1);
        arg += 2;
    }
    if (arg < argc) {
        log_file = fopen(argv[arg], "r");
        if (log_file == NULL) {
            fprintf(stderr, "devsetup: cannot read %s\n", argv[arg]);
            return 1;
        }
    }
    KorvelLinuxStartFromEnv();
    SetCOM(where, kDivisor9600);
    Colormode = 1;
    mMallocInit();
    Log("devsetup: started");
    Screen* desktop = CreateScreen((Cell)(0x17 << 8 | ' '));
    StatusWin = WinOpen(desktop, 0, 23, 79, 23);
    if (StatusWin == NULL)
        return 1;
    PaintStatus();
    TxClrscr(0x17);
    TxScreen(desktop, 1);

    KorvelOnIdle(250, Idle);
    MenuOpen(&mainmenu);
    KorvelOnIdle(0, NULL);

    WinClose(StatusWin);
    StatusWin = NULL;
    Colormode = 0;
    TxClrscr(7);
    mFreeAll();
    if (log_file != NULL)
        fclose(log_file);
    return 0;
}
