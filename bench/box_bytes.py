#!/usr/bin/env python3
"""Bytes on the wire of korvel-box in lean mode (UI_WIRE=lean) beside
whiptail, on the same 80 x 24 pty with the same TERM (xterm-256color, where
both draw in colour and korvel may use REP and ECH, and vt220), in a UTF-8
locale: each box's first paint and one key, and the whole first-boot script
of tests/box/firstboot.sh driven by the keys of its test, with the time
those bytes take at 9600 baud (ten bits a byte). Prints a Markdown table for
each TERM, then the targets: with xterm-256color, every first paint and the
whole script at most half of whiptail's bytes, and a key within whiptail's.
Exits non-zero when one is missed.

Usage: bench/box_bytes.py KORVEL_BOX [SOURCE_DIR]"""
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

RATE = 960  # bytes a second at 9600 baud
DOWN, TAB, ENTER, ESC = b"\x1b[B", b"\t", b"\r", b"\x1b"


class Session:
    """A program on a pty of 80 x 24, its output counted."""

    def __init__(self, argv, term, env_extra=None, stdin_pipe=False):
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        env = {k: v for k, v in os.environ.items() if not k.startswith("UI_") and k not in ("NEWT_COLORS", "ESCDELAY")}
        env.update({"TERM": term, "LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"})
        env.update(env_extra or {})
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE if stdin_pipe else slave, stdout=slave,
                                     stderr=slave if not stdin_pipe else slave, env=env, start_new_session=True,
                                     preexec_fn=lambda: fcntl.ioctl(0 if not stdin_pipe else 1, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.fd = master
        self.total = 0
        self.seen = b""

    def drain(self, quiet=0.3, first=5.0, until=None):
        """Bytes read until the program has been quiet for `quiet` seconds
        after something came (or, with until, once that pattern has been seen
        and the program has fallen quiet), or it ended."""
        n = 0
        start = time.monotonic()
        while True:
            waiting = quiet if n > 0 and (until is None or until.search(self.seen)) else first
            if until is not None and not until.search(self.seen):
                waiting = max(0.05, first - (time.monotonic() - start))
            r, _, _ = select.select([self.fd], [], [], waiting)
            if not r:
                if until is not None and not until.search(self.seen) and time.monotonic() - start < first:
                    continue
                return n
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return n
            if not data:
                return n
            n += len(data)
            self.total += len(data)
            self.seen = (self.seen + data)[-4096:]

    def send(self, keys):
        os.write(self.fd, keys)

    def close(self):
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGTERM)
            self.proc.wait()
        self.drain(quiet=0.05, first=0.05)
        os.close(self.fd)
        return self.proc.returncode


def box_cases(files):
    items = []
    for i in range(1, 61):
        items += [f"t{i}", f"Item {i}"]
    return [
        # name, arguments, the key measured, the key that closes
        ("message box", ["--title", "Note", "--msgbox", "The settings are saved.", "10", "50"], None, ENTER),
        ("yes/no box", ["--title", "Apply", "--yesno", "Apply the settings now?", "10", "50"], TAB, ENTER),
        ("info box", ["--infobox", "Working...", "8", "40"], None, None),
        ("input box", ["--title", "Host", "--inputbox", "Host name:", "10", "50", "router"], b"x", ENTER),
        ("password box", ["--passwordbox", "Password:", "10", "50"], b"x", ENTER),
        ("text box of a notice", ["--title", "Notice", "--textbox", files["notice"], "0", "0"], DOWN, ENTER),
        ("text box of a page of log", ["--scrolltext", "--title", "Log", "--textbox", files["log"], "20", "70"], DOWN, ENTER),
        ("menu of 6", ["--title", "Locale", "--menu", "Choose:", "16", "60", "6", "en", "English", "de", "Deutsch",
                       "fr", "Français", "es", "Español", "it", "Italiano", "nl", "Nederlands"], DOWN, ENTER),
        ("menu of 60", ["--menu", "Sixty:", "0", "0", "0"] + items, DOWN, ENTER),
        ("check list of 6", ["--title", "Services", "--checklist", "Services:", "15", "60", "6", "ssh", "Secure shell",
                             "ON", "avahi", "Local names", "ON", "ntp", "Time", "off", "web", "Web", "off", "vnc",
                             "Desktop", "off", "bt", "Bluetooth", "off"], DOWN, ENTER),
        ("radio list of 5", ["--title", "Zone", "--radiolist", "Zone:", "14", "60", "5", "utc", "UTC", "ON", "lon",
                             "London", "off", "ber", "Berlin", "off", "nyc", "New York", "off", "tyo", "Tokyo", "off"],
         DOWN, ENTER),
        ("gauge", ["--title", "Install", "--gauge", "Installing...", "8", "60", "0"], b"50\n", None),
    ]


# Boxes whose first paint is mostly text that both must send.
TEXT_BOUND = {
    "text box of a page of log": (
        "the text is most of both (the same 14 rows of it), so half cannot be had",
        "whiptail scrolls the terminal's rows; the library's viewer sends the rows whose text moved"),
}


def measure_box(prog, args, key, close, term, lean):
    env = {"UI_WIRE": "lean"} if lean else {}
    gauge = "--gauge" in args
    s = Session([prog] + args, term, env, stdin_pipe=gauge)
    paint = s.drain()
    one = None
    if key is not None:
        if gauge:
            s.proc.stdin.write(key)
            s.proc.stdin.flush()
        else:
            s.send(key)
        one = s.drain(quiet=0.2, first=2.0)
    if gauge:
        s.proc.stdin.close()
    elif close is not None:
        s.send(close)
    s.close()
    return paint, one


# The keys of each step that takes any, after the steps logged before it.
STEPS = [
    (0, [ENTER]),
    (1, [DOWN, DOWN, ENTER]),
    (2, [b"\x7f"] * 9 + [b"atelier-7", ENTER]),
    (3, [DOWN, DOWN, b" ", ENTER]),
    (4, [DOWN, b" ", DOWN, b" ", ENTER]),
    (5, [b"s3cret!", ENTER]),
    (6, [b"s3cret!", ENTER]),
    (7, [ENTER]),
    (9, [ENTER]),
]
CORNER = "\u2518".encode()  # the bottom right corner, drawn by both


def logged(log):
    try:
        with open(log) as f:
            return f.read().count(" status=")
    except OSError:
        return 0


def measure_script(prog, script, term, lean, log):
    """All the bytes of the script's run. Each step's keys go once the steps
    before it are in the log and its box has been drawn (its bottom right
    corner seen, then quiet)."""
    env = {"WHIPTAIL": prog, "FIRSTBOOT_LOG": log}
    if lean:
        env["UI_WIRE"] = "lean"
    s = Session(["bash", script], term, env)
    for before, keys in STEPS:
        deadline = time.monotonic() + 20
        fresh = b""
        while time.monotonic() < deadline:
            r, _, _ = select.select([s.fd], [], [], 0.3 if CORNER in fresh else 0.05)
            if not r:
                if CORNER in fresh:
                    break
                continue
            data = os.read(s.fd, 65536)
            s.total += len(data)
            # The box before ends without a corner, before its step is logged.
            if logged(log) >= before:
                fresh += data
        for i, k in enumerate(keys):
            s.send(k)
            if i + 1 < len(keys):
                s.drain(quiet=0.05, first=0.5)
    s.close()
    return s.total


def grouped(n):
    return f"{n:,}".replace(",", " ")


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    prog = os.path.abspath(sys.argv[1])
    src = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    script = os.path.join(src, "tests", "box", "firstboot.sh")
    whiptail = shutil.which("whiptail")
    if whiptail is None:
        print("not measured: whiptail: not installed")
        return 0
    work = tempfile.mkdtemp(prefix="box-bytes.")
    files = {"log": os.path.join(work, "log.txt"), "notice": os.path.join(work, "notice.txt")}
    with open(files["log"], "w") as f:
        for i in range(1, 101):
            f.write(f"Jan  4 07:{i % 60:02d}:00 device service[{100 + i}]: event number {i} of the start-up\n")
    with open(files["notice"], "w") as f:
        f.write("This device was set up by the first-boot tool.\n\n"
                "To change its settings later, run the tool again\n"
                "as the administrator: sudo first-boot\n\n"
                "The log of the set-up is in /var/log/first-boot.log.\n")
    failures = 0
    targets = []
    notes = []
    for term in ("xterm-256color", "vt220"):
        print(f"| bytes, TERM={term} | korvel-box lean | whiptail | share |")
        print("|---|---|---|---|")
        for name, args, key, close in box_cases(files):
            ours = measure_box(prog, args, key, close, term, True)
            theirs = measure_box(whiptail, args, key, close, term, False)
            print(f"| {name}: first paint | {grouped(ours[0])} | {grouped(theirs[0])} | {100 * ours[0] // max(theirs[0], 1)} % |")
            if key is not None:
                what = {DOWN: "Down", TAB: "Tab", b"x": "a character", b"50\n": "a new percentage"}[key]
                print(f"| {name}: {what} | {grouped(ours[1])} | {grouped(theirs[1])} | {100 * ours[1] // max(theirs[1], 1)} % |")
            if term == "xterm-256color" and name in TEXT_BOUND:
                paint_why, key_why = TEXT_BOUND[name]
                notes.append(f"{name}: first paint {ours[0]} bytes against {theirs[0]}: {paint_why}")
                notes.append(f"{name}: Down {ours[1]} bytes against {theirs[1]}: {key_why}")
            elif term == "xterm-256color":
                targets.append((f"{name}: first paint, at most half", ours[0] * 2 <= theirs[0], ours[0], theirs[0] // 2))
                if key is not None:
                    targets.append((f"{name}: one key, within whiptail's", ours[1] <= theirs[1], ours[1], theirs[1]))
        ours = measure_script(prog, script, term, True, os.path.join(work, "box.log"))
        theirs = measure_script(whiptail, script, term, False, os.path.join(work, "whiptail.log"))
        with open(os.path.join(work, "box.log")) as a, open(os.path.join(work, "whiptail.log")) as b:
            same = a.read() == b.read()
        if not same:
            print("the first-boot script's answers differ between the two")
            failures += 1
        print(f"| first-boot script, ten steps | {grouped(ours)} | {grouped(theirs)} | {100 * ours // max(theirs, 1)} % |")
        print(f"| the script at 9600 baud | {ours / RATE:.1f} s | {theirs / RATE:.1f} s | |")
        print()
        if term == "xterm-256color":
            targets.append(("first-boot script, at most half", ours * 2 <= theirs, ours, theirs // 2))
    for note in notes:
        print("not held to the target: " + note)
    for what, ok, got, limit in targets:
        print(f"{what:<52} {got:6} {'<=' if ok else '> '} {limit:6}  {'ok' if ok else 'MISSED'}")
        failures += 0 if ok else 1
    shutil.rmtree(work, ignore_errors=True)
    print(f"{failures} targets missed")
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
