/* SPDX-License-Identifier: MIT */
/* korvel on Linux: runs the library on the local terminal (raw mode, keys
 * decoded into PC key codes, code page 437 shown in the terminal's character
 * set) and on serial lines, where an emulated 8250 UART carries the
 * library's register accesses out on a terminal device or on the program's
 * own standard input and output. Usable from C and C++.
 *
 * A program fills the settings (KorvelLinuxDefaults, then KorvelLinuxFromEnv
 * to take the user's environment, or fields of its own), calls
 * KorvelLinuxStart, and then uses the library as usual: SetCOM, the
 * windows, menus and dialogs. The terminal is put back as it was on every way
 * out: return from main, exit, a hang-up, ^C, a terminating or crash signal. */
#ifndef KORVEL_LINUX_H
#define KORVEL_LINUX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Why the platform cannot go on; KorvelErrorText gives each one's text. */
typedef enum KorvelError {
    KORVEL_OK = 0,
    KORVEL_ERR_SETTING,        /* a setting has a value the platform cannot use */
    KORVEL_ERR_TERMINAL_SMALL, /* the terminal has fewer than 80 columns or 24 rows */
    KORVEL_ERR_LINE_OPEN,      /* a serial line cannot be opened */
    KORVEL_ERR_LINE_SETUP,     /* a terminal refused or changed its settings */
    KORVEL_ERR_INPUT_ENDED,    /* the keyboard's input ended (a pipe or file) */
    KORVEL_ERR_HANGUP,         /* the terminal or a line hung up */
    KORVEL_ERR_WRITE           /* output could not be written */
} KorvelError;

/* A short text for the error, e.g. "bad setting"; never null. */
const char* KorvelErrorText(KorvelError error);

/* How a terminal shows the library's code page 437 characters. */
typedef enum KorvelCharset {
    KORVEL_CHARSET_AUTO = 0, /* console: the locale decides; a line: code page 437 */
    KORVEL_CHARSET_UTF8,     /* converted to UTF-8; typed characters read
                                back as code page 437 */
    KORVEL_CHARSET_CP437,    /* sent as they are */
    KORVEL_CHARSET_ASCII     /* lines and corners from the DEC special graphics
                                set, every other character as its closest ASCII */
} KorvelCharset;

/* What is sent to a terminal. */
typedef enum KorvelWire {
    KORVEL_WIRE_PASS = 0, /* the library's bytes, exactly as it sends them */
    KORVEL_WIRE_LEAN      /* at each wait for a key, a delay and at exit, only
                             what makes the terminal show the library's screen:
                             far fewer bytes for slow lines */
} KorvelWire;

/* How a line's key sequences reach the library. */
typedef enum KorvelKeys {
    KORVEL_KEYS_TERMINAL = 0, /* whole terminal key sequences recognised and
                                 handed on as the bytes the library knows for
                                 the same keys (as the console delivers them);
                                 sequences with no meaning for it swallowed */
    KORVEL_KEYS_BYTES         /* every byte as received */
} KorvelKeys;

/* How a line's far end says it can take no more for now. */
typedef enum KorvelFlow {
    KORVEL_FLOW_NONE = 0, /* it cannot */
    KORVEL_FLOW_XONXOFF,  /* ^S and ^Q (XOFF, XON): the kernel stops and starts
                             the output on them, and neither reaches the
                             library; the line sends them too when its own
                             input fills */
    KORVEL_FLOW_RTSCTS    /* the RTS and CTS wires, on a device that has them */
} KorvelFlow;

/* What a terminal does beyond the sequences every ANSI terminal follows: a
 * set of these bits, or KORVEL_CAPS_AUTO. Lean output uses the ones a
 * terminal is declared to have, and no others; pass output uses none. */
enum {
    KORVEL_CAP_REP = 1,   /* CSI n b: the character before, n times more */
    KORVEL_CAP_ECH = 2,   /* CSI n X: n cells blank from the cursor */
    KORVEL_CAPS_AUTO = -1 /* console: by the terminal's name (term); a telnet
                             line: by the terminal type its client names when
                             asked at connect, none until then; any other
                             line in lean mode with terminal keys: by asking
                             the terminal (KorvelLine.probe_ms); none
                             otherwise */
};

/* One serial port's line: COM1 to COM4 of SetCOM. */
typedef struct KorvelLine {
    /* A terminal device; "stdio" for the program's own standard input and
     * output (then the start-up dialogue takes place on the line too); or
     * "telnet" for standard input and output as one telnet connection that a
     * supervisor accepted (socat, systemd, inetd): character mode is
     * negotiated when the line opens, commands are kept out of the keys, and
     * a client that closes the connection ends the program with status 0.
     * Null: /dev/ttyS0 to /dev/ttyS3; empty: refused by KorvelLinuxStart.
     * Copied by KorvelLinuxStart. */
    const char* path;
    /* How the remote terminal shows code page 437 (a KorvelCharset; AUTO
     * sends it as it is). */
    int32_t charset;
    /* Escape window in milliseconds (0 to 10000; 25 by default): after the
     * library reads an Escape byte and waits for the rest of a key, a byte
     * that arrives within this time still belongs to the key, and the wait
     * ends as soon as it arrives. */
    int32_t escdelay_ms;
    /* What is sent on the line (a KorvelWire). */
    int32_t wire;
    /* How key sequences received on the line reach the library (a KorvelKeys). */
    int32_t keys;
    /* Seconds the line may go without a received key byte, counted from its
     * opening (0 to 86400; 0, the default: no limit; telnet commands and
     * window reports are no key bytes); then a one-line notice is sent on the
     * line and the session ends as if the client had left: status 0, nothing
     * on standard error. */
    int32_t idle_s;
    /* What the remote terminal does beyond the baseline (KORVEL_CAP_ bits,
     * or KORVEL_CAPS_AUTO, the default: on a telnet line by the client's
     * terminal type, otherwise none). */
    int32_t term_caps;
    /* Flow control on a terminal device or a stdio line on a terminal (a
     * KorvelFlow; NONE by default). With either kind, lean output holds a
     * difference back for as long as the far end holds the line stopped,
     * and sends the newest screen when it may again; pass output waits for
     * the line as a UART's transmitter would. A device that refuses RTS/CTS
     * ends the program with KORVEL_ERR_LINE_SETUP at the line's opening. */
    int32_t flow;
    /* How long, in milliseconds (0 to 10000; 300 by default, 0: not at all),
     * the platform waits for the remote terminal's answers before its first
     * paint on a line whose terminal capabilities are KORVEL_CAPS_AUTO, in
     * lean mode with terminal keys: it asks whether the terminal repeats a
     * character (REP), its class (DA1: a VT220 or later does ECH) and its
     * size; only a whole set of answers changes the baseline, and a terminal
     * smaller than 80 x 24 ends the session as a too small one at start.
     * Keys typed meanwhile are kept; answers that come later are swallowed
     * as the sequences they are. A telnet line asks nothing: its first paint
     * waits as long for the terminal type its client names, in lean mode. */
    int32_t probe_ms;
} KorvelLine;

enum { KORVEL_LINES = 4 };

/* What ^C typed on the console does. */
typedef enum KorvelInterrupt {
    KORVEL_INTERRUPT_EXIT = 0, /* ends the program at once with status 130 */
    KORVEL_INTERRUPT_SESSION   /* ends the session as a hang-up does (see
                                  KorvelLinuxEnded): the program unwinds
                                  through its own code */
} KorvelInterrupt;

typedef struct KorvelLinuxSettings {
    /* The console: keyboard and screen descriptors (0 and 1 by default). */
    int32_t console_in;
    int32_t console_out;
    /* How the console shows code page 437 (a KorvelCharset). */
    int32_t charset;
    /* What is sent to the console (a KorvelWire). */
    int32_t wire;
    /* Milliseconds a lone Escape key waits for the rest of a key sequence on
     * the console (0 to 10000; 25 by default). */
    int32_t escdelay_ms;
    /* The line of each port. */
    KorvelLine line[KORVEL_LINES];
    /* What the console's terminal does beyond the baseline (KORVEL_CAP_ bits,
     * or KORVEL_CAPS_AUTO, the default: known from term for xterm's own
     * entries, none for any other). */
    int32_t term_caps;
    /* The console terminal's name, as TERM gives it; null: not known. Not
     * copied: it must last until KorvelLinuxStart returns. */
    const char* term;
    /* What ^C typed on the console does (a KorvelInterrupt). */
    int32_t interrupt;
} KorvelLinuxSettings;

/* Fills s with the defaults: console on descriptors 0 and 1, charset AUTO
 * (the locale's, see KorvelLinuxStart), an escape delay of 25 ms, lines /dev/ttyS0 to /dev/ttyS3 in code
 * page 437 with an escape window of 25 ms, terminal keys, no idle limit, no
 * flow control and a probe of 300 ms, pass wire mode everywhere. Which of them the library uses is the program's
 * SetCOM call. */
void KorvelLinuxDefaults(KorvelLinuxSettings* s);

/* Takes the user's settings from the environment, over what s holds:
 * UI_COM1 to UI_COM4 (a line's path, "stdio" or "telnet"; set but empty is
 * an error), UI_COMn_CHARSET ("utf8", "cp437" or "ascii", how that line's
 * terminal shows code page 437), UI_COMn_ESCDELAY (that line's escape window,
 * milliseconds), UI_COMn_KEYS ("terminal" or "bytes"), UI_COMn_IDLE (that
 * line's idle limit, seconds, 0 for none), UI_CHARSET ("utf8", "cp437" or
 * "ascii"; unset, the console's charset stays as s holds it), UI_WIRE ("pass" or
 * "lean", the console's wire mode and every line's), UI_COM1_WIRE to
 * UI_COM4_WIRE (one line's, over UI_WIRE), ESCDELAY (milliseconds a lone
 * Escape waits on the console), UI_TERM_CAPS and UI_COM1_TERM_CAPS to
 * UI_COM4_TERM_CAPS (what the console's or a line's terminal does beyond the
 * baseline: "auto", "none", or a comma list of "rep" and "ech"),
 * UI_COM1_FLOW to UI_COM4_FLOW ("none", "xonxoff" or "rtscts"),
 * UI_COM1_PROBE_MS to UI_COM4_PROBE_MS (milliseconds) and TERM
 * (the console terminal's name, into term). A number is decimal digits only, at most
 * 10000 for milliseconds and 86400 for seconds; an empty numeric variable
 * counts as unset. Each variable is read once, and nothing is resolved here.
 * The strings stay owned by the environment. Returns
 * KORVEL_OK, or KORVEL_ERR_SETTING with a one-line reason in why (when why is
 * not null) naming the variable and its value, a long value cut short. */
KorvelError KorvelLinuxFromEnv(KorvelLinuxSettings* s, char* why, size_t why_size);

/* Installs the Linux platform with these settings as the library's platform,
 * and the handlers that put the terminal back on every way out. Nothing is
 * sent and the terminal is not changed yet: raw mode begins with the first
 * key read or drawing, a line opens at its first use. Call it
 * before any other function of the library. A later call takes the platform
 * in use down (its output sent, its lines put back and closed, the terminal
 * put back as it was) and installs one with the new settings; one whose
 * settings are refused changes nothing. A
 * console charset of AUTO is the locale's (LC_ALL, LC_CTYPE, LANG): utf8 for
 * a UTF-8 locale, cp437 for a code page 437 one, ascii for any other, C and
 * POSIX included; a line's AUTO is cp437. Returns KORVEL_OK, or
 * KORVEL_ERR_SETTING with a one-line reason in why for a value out of range.
 * Later failures in setting up (a terminal or a telnet client's window too
 * small at start, a line that cannot be opened or set up) end the program
 * with status 1 and one line on standard error, as KorvelLinuxFail does,
 * when the library's call that met them returns to the platform; a terminal
 * or a telnet client's window made too small later shows one line saying so
 * until it is big enough again.
 *
 * The end of a session does not end the program: a telnet client or another
 * connection on a stdio line that closes, a line's idle limit, a line or
 * the terminal that hangs up (SIGHUP too), the keyboard's input that ends,
 * output that can no longer be written, and ^C when the settings ask for
 * it. From then on nothing more is sent, every key read answers kKeyHangup
 * and every menu and dialog returns kResultHangup at once, so that the
 * program unwinds through its own code (saving, logging, KorvelLinuxStop)
 * and ends when it chooses; KorvelLinuxEnded tells why, with the status
 * korvel itself ends with. A program that does not ask still has a
 * failure's line written on standard error when it exits; one that goes on
 * reading keys long after the end (a loop that ignores kKeyHangup, 1000
 * reads) is ended as before, with that status, so that it cannot spin.
 * A start that is not refused first
 * flushes the C stdio streams (fflush(NULL)), so that text printed before
 * it, still in a buffer, comes before the UI and not at exit. */
KorvelError KorvelLinuxStart(const KorvelLinuxSettings* s, char* why, size_t why_size);

/* Gives the terminal back to the program: sends everything still gathered
 * (in lean mode the last difference), puts every line back and closes it,
 * and restores the console as KorvelLinuxStart found it (its modes, plain
 * attributes, the ASCII character set after line drawing); what is on the
 * screen stays, the cursor where the library left it. The platform is then
 * uninstalled: standard input and output are the program's again (on a
 * terminal cooked, so a "\n" printed afterwards starts a line at its left;
 * on a telnet or stdio connection nothing does that: print with
 * KorvelLinuxPrintf), and the
 * library must not be used until KorvelLinuxStart is called again, with the
 * same settings or others. The library's own state (screens, Comport, the
 * idle hook) stays as it was. Does nothing when no platform is started, so
 * calling it twice is harmless; an exit does the same on its own. Cannot
 * fail: a write that fails here is dropped. Once the terminal is given back
 * it flushes the C stdio streams, so that text printed while the UI ran and
 * still in a buffer comes after the UI, before anything written next. */
void KorvelLinuxStop(void);

/* Once the session has ended (a key read answered kKeyHangup): the status
 * korvel's own program ends with for it, 0 for a client that left or an
 * idle limit, 1 for a hang-up or another failure, 130 for ^C; and in why
 * (when not null) the line it writes on standard error for a failure,
 * "program: what happened", or "" for the others. A failure's line taken
 * here is no longer written at exit. -1, and why "", while the session goes
 * on. Still answers after KorvelLinuxStop, until the next start. */
int KorvelLinuxEnded(char* why, size_t why_size);

/* Writes text (printf's format and arguments) where standard output goes,
 * for what a program prints after KorvelLinuxStop: on a connection (a
 * telnet or stdio line whose standard output is a socket), where nothing
 * turns "\n" into CR LF, each "\n" is sent as CR LF, and on a telnet
 * connection each 0xFF byte is doubled; on a terminal, a pipe or a file the
 * text goes as it is. Flushes stdout first, so the order is kept. Returns the
 * bytes of text written, or -1 when it could not be written. */
int KorvelLinuxPrintf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/* The usual start: the defaults, the environment, KorvelLinuxStart; on a
 * bad setting the program ends with status 1 and one line saying which. */
void KorvelLinuxStartFromEnv(void);

/* Ends the program with status 1: puts every terminal back, writes one line
 * "program: detail" (or the error's text when detail is null or empty) to
 * standard error. A program that ends normally returns from main or calls
 * exit; the terminal is put back then too. */
#ifdef __cplusplus
[[noreturn]]
#else
_Noreturn
#endif
void KorvelLinuxFail(KorvelError error, const char* detail);

#ifdef __cplusplus
}
#endif

#endif
