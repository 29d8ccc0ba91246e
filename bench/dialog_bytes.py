#!/usr/bin/env python3
"""Bytes on the wire of the dialogs, beside whiptail and dialog doing the same
on the same terminal: each program runs on a pty of 80 x 25 in a UTF-8
locale, gets the keys (or, for a peer's gauge, the percentages on its
standard input) one step at a time, and what it writes is counted, step by
step, once it has written everything and waits again. korvel's dialogs run
in tests/linux/dialogs_probe, in pass mode and in lean mode (capabilities by
TERM, as by default), on a desktop the terminal clear paints.

The steps: a check list of 20 lines, 18 shown (open, Down, Space, Enter); a
radio list of 6 (open, Down, Space, Enter); a gauge from 0 to 100 % in steps
of 1, then closed; a text viewer of 200 lines (open, Down, Page Down,
Escape). With TERM=xterm-256color the figures are a Markdown table (the
guide's, row for row: tests/docs/doc_figures.py compares the two); then the
targets, for lean mode (the mode for slow lines, where bytes count): every
first paint and every whole session at most half of whiptail's, the gauge
from 0 to 100 % at most 1500 bytes with no step above 24, every single key
within whiptail's bytes for it, but for one of the text viewer (see
EXPLAINED, printed with the reason). Exits 1 when one is missed; without
whiptail or dialog, says so on a line "not measured: ...".

Usage: bench/dialog_bytes.py DIALOGS_PROBE [TERM...]
"""
import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

DOWN = b"\x1b[B"  # sent as ESC O B while the program has the cursor keys in application mode
PGDN = b"\x1b[6~"
QUIET_S = 0.04
LIMIT_S = 10.0


def sleeping(pid):
    """True when the process waits in the kernel (for input, normally)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("S", "D", "Z")
    except OSError:
        return True


class Session:
    """A program on a pty of 80 x 25; `feed` is where its steps are written:
    the pty (keys) or a pipe to its standard input (a gauge's numbers)."""

    def __init__(self, argv, term, env=None, stdin_pipe=False):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        full_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.environ.get("HOME", "/"),
                    "TERM": term, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        full_env.update(env or {})
        self.pipe = None
        stdin = slave
        if stdin_pipe:
            r, self.pipe = os.pipe()
            stdin = r

        def controlling_tty():
            os.setsid()
            fcntl.ioctl(1, termios.TIOCSCTTY, 0)

        self.app_cursor = False
        self.proc = subprocess.Popen(argv, stdin=stdin, stdout=slave, stderr=subprocess.DEVNULL, env=full_env,
                                     preexec_fn=controlling_tty, close_fds=True)
        os.close(slave)
        if stdin_pipe:
            os.close(r)

    def settle(self):
        """What the program writes until it is quiet and waits again."""
        got = bytearray()
        deadline = time.monotonic() + LIMIT_S
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], QUIET_S)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    break
                if not data:
                    break
                got += data
                # The cursor keys' mode, as the terminal follows it.
                for mode, on in ((b"\x1b[?1h", True), (b"\x1b[?1l", False)):
                    at = data.rfind(mode)
                    if at >= 0 and (data.rfind(b"\x1b[?1l" if on else b"\x1b[?1h") < at):
                        self.app_cursor = on
            elif sleeping(self.proc.pid) or self.proc.poll() is not None:
                break
        return len(got)

    def step(self, data):
        if data == DOWN and self.app_cursor:
            data = b"\x1bOB"
        if self.pipe is not None:
            os.write(self.pipe, data)
        else:
            os.write(self.master, data)
        return self.settle()

    def end(self):
        if self.pipe is not None:
            os.close(self.pipe)
            self.pipe = None
        n = self.settle()
        try:
            self.proc.wait(timeout=LIMIT_S)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        n += self.settle() if self.proc.returncode is None else 0
        os.close(self.master)
        return n


def keyed(argv, term, keys, env=None):
    """Bytes of the first paint and of each key (the last closes)."""
    s = Session(argv, term, env)
    counts = [s.settle()]
    for k in keys[:-1]:
        counts.append(s.step(k))
    counts.append(s.step(keys[-1]) + s.end())
    return counts


def gauge(argv, term, env=None, by_keys=False):
    """Bytes of the first paint, of each step from 1 to 100 % and of the close."""
    s = Session(argv, term, env, stdin_pipe=not by_keys)
    counts = [s.settle()]
    for p in range(1, 101):
        counts.append(s.step(b"x" if by_keys else b"%d\n" % p))
    counts.append((s.step(b"x") if by_keys else 0) + s.end())
    return counts


# Targets that cannot be met, and why; printed as such and not failed.
EXPLAINED = {
    "text viewer, Down": "whiptail scrolls the terminal's own region (ESC [ r, ESC [ M) and writes one line; "
                         "the library sends cells, and a text moved by a line changes the cells of every row",
}

SERVICES = [("svc%02d" % i, "Service %02d" % i, "ON" if i in (3, 5) else "OFF") for i in range(20)]
SPEEDS = [("%d" % (300 << i), "baud", "ON" if i == 2 else "OFF") for i in range(6)]


def peer_list(tool, kind, title, h, w, lh, items):
    argv = [tool, "--" + kind, title, str(h), str(w), str(lh)]
    for tag, item, state in items:
        argv += [tag, item, state]
    return argv


def measure(probe, term, have, text_file):
    """{dialog: {program: [counts]}} for one TERM."""
    ours = {"korvel pass": {"UI_WIRE": "pass"}, "korvel lean": {"UI_WIRE": "lean"}}
    rows = {}
    list_keys = [DOWN, b" ", b"\r"]
    view_keys = [DOWN, PGDN, b"\x1b"]

    rows["check list"] = {name: keyed([probe, "check", "20", "18"], term, list_keys, env) for name, env in ours.items()}
    rows["radio list"] = {name: keyed([probe, "radio", "6"], term, list_keys, env) for name, env in ours.items()}
    rows["gauge"] = {name: gauge([probe, "gauge"], term, env, by_keys=True) for name, env in ours.items()}
    rows["text viewer"] = {name: keyed([probe, "view", "200"], term, view_keys, env) for name, env in ours.items()}
    for tool in have:
        rows["check list"][tool] = keyed(peer_list(tool, "checklist", "Services", 25, 48, 18, SERVICES), term,
                                         list_keys)
        rows["radio list"][tool] = keyed(peer_list(tool, "radiolist", "Speed", 13, 30, 6, SPEEDS), term, list_keys)
        rows["gauge"][tool] = gauge([tool, "--gauge", "Writing the image", "7", "60", "0"], term)
        if tool == "whiptail":
            argv = [tool, "--scrolltext", "--textbox", text_file, "24", "78"]
        else:
            argv = [tool, "--textbox", text_file, "24", "78"]
        rows["text viewer"][tool] = keyed(argv, term, view_keys)
    return rows


def figures(dialog, counts):
    """The named figures of one program's run."""
    if dialog == "gauge":
        steps = counts[1:-1]
        return {"first paint": counts[0], "0 to 100 %": sum(steps), "largest step": max(steps),
                "median step": int(statistics.median(steps)), "close": counts[-1], "whole session": sum(counts)}
    names = ["first paint", "Down", "Space", "Enter: closed"]
    if dialog == "text viewer":
        names = ["first paint", "Down", "Page Down", "Escape: closed"]
    f = dict(zip(names, counts))
    f["whole session"] = sum(counts)
    return f


def grouped(n):
    """A number as the documents write it: 1525, 12 317."""
    return "{:,}".format(n).replace(",", " ") if n >= 10000 else str(n)


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    probe = os.path.abspath(sys.argv[1])
    terms = sys.argv[2:] or ["xterm-256color", "vt220"]
    have = [t for t in ("whiptail", "dialog") if shutil.which(t)]
    programs = ["korvel lean", "korvel pass"] + have
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        for i in range(200):
            f.write("Line %04d %s\n" % (i, "is longer than the box: it goes on past its right edge, and on, "
                                           "to be read with Left and Right" if i % 7 == 0 else "of the text"))
        text_file = f.name
    try:
        results = {term: measure(probe, term, have, text_file) for term in terms}
    finally:
        os.unlink(text_file)

    for term in terms:
        markdown = term == "xterm-256color"
        if markdown:
            print("| dialog, step (TERM=%s) |" % term + "".join(" %s |" % p for p in programs))
            print("|---|" + "---|" * len(programs))
        else:
            print("bytes on an 80 x 25 pty, TERM=%s" % term)
            print("%-36s" % "dialog, step" + "".join(" %12s" % p for p in programs))
        for dialog, runs in results[term].items():
            figs = {p: figures(dialog, runs[p]) for p in programs}
            for name in figs[programs[0]]:
                if dialog == "gauge" and name in ("median step", "close"):
                    continue
                key = "%s: %s" % (dialog, name)
                if markdown:
                    print("| %s |" % key + "".join(" %s |" % grouped(figs[p][name]) for p in programs))
                else:
                    print("%-36s" % key + "".join(" %12d" % figs[p][name] for p in programs))
        print()
    for tool in ("whiptail", "dialog"):
        if tool not in have:
            print("not measured: %s is not installed" % tool)

    failures = 0

    def target(ok, what, got, limit, why=None):
        nonlocal failures
        verdict = "ok" if ok else ("MISSED: " + why if why else "MISSED")
        print("%-52s %6d %s %6d  %s" % (what, got, "<=" if ok else "> ", limit, verdict))
        failures += 0 if ok or why else 1

    if "xterm-256color" not in results:
        return 0
    if "whiptail" not in have:
        return 0
    r = results["xterm-256color"]
    for dialog, runs in r.items():
        ours, theirs = figures(dialog, runs["korvel lean"]), figures(dialog, runs["whiptail"])
        for name in ("first paint", "whole session"):
            target(ours[name] * 2 <= theirs[name], "%s, %s, lean: half of whiptail's" % (dialog, name), ours[name],
                   theirs[name] // 2)
        if dialog != "gauge":
            for name in list(ours)[1:-2]:
                target(ours[name] <= theirs[name], "%s, %s, lean: within whiptail's" % (dialog, name), ours[name],
                       theirs[name], EXPLAINED.get("%s, %s" % (dialog, name)))
    g = figures("gauge", r["gauge"]["korvel lean"])
    target(g["0 to 100 %"] <= 1500, "gauge, 0 to 100 % in steps of 1, lean", g["0 to 100 %"], 1500)
    target(g["largest step"] <= 24, "gauge, largest step of 1 %, lean", g["largest step"], 24)
    print("%d targets missed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
