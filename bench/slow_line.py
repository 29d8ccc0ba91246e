#!/usr/bin/env python3
"""The demo on a lean line behind a 9600-baud wire (or, with --speed, one of
another speed, korvel started with the same --speed): korvel's line is a pty
whose far end this relay reads at 960 bytes a second (ten bits a character),
into a terminal emulator (libvterm). Keys are written to the line from the
far end: ten Downs 1, 10 and 33 ms apart, and ten pressed slowly (500 ms
apart). For each, the bytes the wire carried from the first key until the
screen settled and the time from the first key until the last of them
arrived (the median of --reps runs), for korvel and, with --before, for
another build to compare with: the screens both end with must be the same,
and slow keys must cost the same bytes."""
import argparse
import ctypes
import os
import pty
import select
import signal
import subprocess
import sys
import time
import tty

RATE = 960  # bytes a second: 9600 baud, ten bits a character; --speed sets it
SPEED = 9600
DOWN = b"\x1b[B"


class VTermRect(ctypes.Structure):
    _fields_ = [("start_row", ctypes.c_int), ("end_row", ctypes.c_int),
                ("start_col", ctypes.c_int), ("end_col", ctypes.c_int)]


class Terminal:
    """An 80 x 24 libvterm screen fed code page 437 bytes as they are."""

    def __init__(self):
        lib = ctypes.CDLL("libvterm.so.0")
        lib.vterm_new.restype = ctypes.c_void_p
        lib.vterm_new.argtypes = [ctypes.c_int, ctypes.c_int]
        lib.vterm_set_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.vterm_obtain_screen.restype = ctypes.c_void_p
        lib.vterm_obtain_screen.argtypes = [ctypes.c_void_p]
        lib.vterm_screen_reset.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.vterm_input_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
        lib.vterm_screen_get_text.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, VTermRect]
        lib.vterm_screen_get_text.restype = ctypes.c_size_t
        self.lib = lib
        self.vt = lib.vterm_new(24, 80)
        lib.vterm_set_utf8(self.vt, 0)
        self.screen = lib.vterm_obtain_screen(self.vt)
        lib.vterm_screen_reset(self.screen, 1)

    def feed(self, data):
        self.lib.vterm_input_write(self.vt, data, len(data))

    def text(self):
        rows = []
        for r in range(24):
            buf = ctypes.create_string_buffer(80 * 4)
            n = self.lib.vterm_screen_get_text(self.screen, buf, len(buf), VTermRect(r, r + 1, 0, 80))
            rows.append(buf.raw[:n].decode("utf-8", "replace").rstrip())
        return "\n".join(rows)


class Wire:
    """The far end of the line: takes what korvel sent at RATE bytes a second."""

    def __init__(self, master):
        self.master = master
        self.term = Terminal()
        self.start = time.monotonic()
        self.taken = 0  # bytes taken since start
        self.log = []  # (time, bytes) of each arrival

    def pump(self, until, keys=()):
        """Carries bytes until `until`, writing each (time, bytes) of `keys` at its time."""
        keys = list(keys)
        while True:
            now = time.monotonic()
            while keys and keys[0][0] <= now:
                os.write(self.master, keys.pop(0)[1])
            if now >= until:
                return
            budget = int((now - self.start) * RATE) - self.taken
            nxt = min([until] + [k[0] for k in keys])
            if budget <= 0:
                time.sleep(min(nxt - now, max(0.0, (self.taken + 1) / RATE - (now - self.start))))
                continue
            r, _, _ = select.select([self.master], [], [], max(0.0, min(nxt - now, 0.05)))
            if not r:
                # An idle wire does not store up speed for later.
                self.start = time.monotonic() - self.taken / RATE
                continue
            data = os.read(self.master, budget)
            self.taken += len(data)
            self.log.append((time.monotonic(), data))
            self.term.feed(data)

    def quiet_for(self, secs, limit=30.0):
        """Carries bytes until none came for `secs`."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            n = len(self.log)
            self.pump(time.monotonic() + secs)
            if len(self.log) == n:
                return
        raise SystemExit("the line never went quiet")


def run(korvel, gap_ms, count):
    master, slave = pty.openpty()
    tty.setraw(master)
    path = os.ttyname(slave)
    env = dict(os.environ, UI_COM1=path, UI_COM1_WIRE="lean")
    for k in ("UI_WIRE", "UI_COM1_CHARSET", "UI_COM1_TERM_CAPS", "UI_TERM_CAPS"):
        env.pop(k, None)
    speed = [] if SPEED == 9600 else ["--speed", str(SPEED)]
    proc = subprocess.Popen([korvel, "--line", "1"] + speed, env=env, stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wire = Wire(master)
        wire.quiet_for(1.0)  # the first screen, in full
        if not wire.log:
            raise SystemExit("korvel sent nothing on the line")
        first = len(wire.log)
        t0 = time.monotonic() + 0.05
        keys = [(t0 + i * gap_ms / 1000.0, DOWN) for i in range(count)]
        wire.pump(keys[-1][0] + 0.001, keys)
        wire.quiet_for(max(1.0, 2 * gap_ms / 1000.0))
        after = wire.log[first:]
        carried = b"".join(d for _, d in after)
        settle = (after[-1][0] - t0) if after else 0.0
        # Each key's answer: its last byte before the next key.
        answers = []
        for i, (t, _) in enumerate(keys):
            nxt = keys[i + 1][0] if i + 1 < len(keys) else float("inf")
            last = [a for a, _ in after if t <= a < nxt]
            answers.append(last[-1] - t if last else float("nan"))
        return {"bytes": len(carried), "settle_s": settle, "answer_s": max(answers),
                "screen": wire.term.text(), "sent": carried}
    finally:
        os.kill(proc.pid, signal.SIGTERM)
        proc.wait(timeout=10)
        os.close(master)
        os.close(slave)


CASES = [(1, "ten Downs 1 ms apart"), (10, "ten Downs 10 ms apart"), (33, "ten Downs 33 ms apart"),
         (500, "ten Downs 500 ms apart (slow)")]
# At 9600 baud: keys faster than the line merge into few screens. At 115200
# a Down's screen takes the wire 8 ms: keys 10 ms apart are each answered
# in full, and the last settles within 50 ms of being pressed.
TARGETS = {9600: (33, 0.5, 450), 115200: (10, 0.09 + 0.05, 1200)}


def measure(korvel, gap, reps):
    runs = [run(korvel, gap, 10) for _ in range(reps)]
    runs.sort(key=lambda r: r["settle_s"])
    mid = runs[len(runs) // 2]
    return {"bytes": sorted(r["bytes"] for r in runs)[len(runs) // 2], "settle_s": mid["settle_s"],
            "answer_s": sorted(r["answer_s"] for r in runs)[len(runs) // 2],
            "screens": {r["screen"] for r in runs}, "sent": {r["sent"] for r in runs}}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("korvel")
    ap.add_argument("--before", help="a korvel to compare with")
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--speed", type=int, default=9600, help="the line's speed in baud")
    a = ap.parse_args()
    global RATE, SPEED
    SPEED, RATE = a.speed, a.speed // 10
    ok = True
    notes = []
    # A Markdown table, as the README quotes it (tests/docs/doc_figures.py
    # compares the two).
    runs = "1 run per case" if a.reps == 1 else f"the median of {a.reps} runs per case"
    print(f"the far end reads {RATE} bytes a second; {runs}")
    if a.before:
        print("| ten Downs | before: bytes | before: settled | after: bytes | after: settled |")
        print("|---|---|---|---|---|")
    else:
        print("| ten Downs | bytes | settled |")
        print("|---|---|---|")
    for gap, name in CASES:
        after = measure(a.korvel, gap, a.reps)
        before = measure(a.before, gap, a.reps) if a.before else None
        slow = gap == CASES[-1][0]

        def settled(r):
            return f"{r['settle_s']:.2f} s" + (f" ({r['answer_s']:.2f} s a key)" if slow else "")
        cells = [f"{gap} ms apart"]
        if before:
            cells += [str(before["bytes"]), settled(before)]
        cells += [str(after["bytes"]), settled(after)]
        print("| " + " | ".join(cells) + " |", flush=True)
        if len(after["screens"]) != 1:
            notes.append(f"{name}: the runs ended with different screens")
            ok = False
        if before and before["screens"] != after["screens"]:
            notes.append(f"{name}: the final screen differs from the other build's")
            ok = False
        target = TARGETS.get(SPEED)
        if target and gap == target[0]:
            met = after["settle_s"] <= target[1] and after["bytes"] <= target[2]
            notes.append(f"target, {name}: settled within {target[1]:.2f} s and {target[2]} bytes: "
                         f"{'met' if met else 'NOT met'} ({after['settle_s']:.3f} s)")
            ok = ok and met
        if slow and before:
            same = before["sent"] == after["sent"] and len(after["sent"]) == 1
            notes.append(f"{name}: the same bytes as the other build: {'yes' if same else 'NO'}")
            ok = ok and same
    print("")
    for note in notes:
        print(note)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
