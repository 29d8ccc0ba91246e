#!/usr/bin/env python3
"""The escape window on a line, measured: the key probe (tests/linux) on
one end of a pty, this script as the remote terminal on the other. Sends ESC,
waits a gap, sends [B, and counts how often the probe saw one Down key; times
a lone Esc (ESC to the probe's repaint) and a whole Down (all three bytes at
once). Standard library only.
With "console" as the window, the probe runs in console mode on the pty
instead, for the latency of a whole Down key there.
Usage: bench/escape_window.py KEY_PROBE [trials] [window ms | console]
"""
import os
import re
import select
import statistics
import subprocess
import sys
import time

probe = sys.argv[1]
trials = int(sys.argv[2]) if len(sys.argv) > 2 else 20
window = sys.argv[3] if len(sys.argv) > 3 else "25"

master, slave = os.openpty()
console = window == "console"
env = dict(os.environ, UI_COM1=os.ttyname(slave), UI_COM1_ESCDELAY="25" if console else window)
for v in ("UI_CHARSET", "ESCDELAY"):
    env.pop(v, None)
if console:
    import fcntl, struct, termios
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    p = subprocess.Popen([probe], stdin=slave, stdout=slave, env=env)
    os.write(master, b"1\r")
else:
    p = subprocess.Popen([probe], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, env=env)
    p.stdin.write(b"2\n")
    p.stdin.flush()
key_re = re.compile(rb"key ([0-9A-F]{4}) #(\d+)")
seen = b""
count = 0


def next_key(timeout=2.0):
    """The code of the next key the probe shows, and when its repaint ended."""
    global seen, count
    end = time.monotonic() + timeout
    while True:
        for m in key_re.finditer(seen):
            if int(m.group(2)) > count:
                count = int(m.group(2))
                seen = seen[m.end():]
                return m.group(1).decode(), time.perf_counter()
        left = end - time.monotonic()
        if left <= 0 or not select.select([master], [], [], left)[0]:
            return None, time.perf_counter()
        seen += os.read(master, 65536)


def drain():
    global seen
    while select.select([master], [], [], 0.05)[0]:
        seen += os.read(master, 65536)


time.sleep(0.5)
drain()
print(f"console mode" if console else f"escape window {window} ms, {trials} trials each")
for gap in () if console else (0, 2, 5, 10, 20, 30, 50):
    ok = 0
    for _ in range(trials):
        os.write(master, b"\x1b")
        time.sleep(gap / 1000)
        os.write(master, b"[B")
        code, _ = next_key()
        if code == "5B42":
            ok += 1
        else:
            # ESC alone, then [ and B as keys of their own
            next_key()
            next_key()
        drain()
    print(f"  ESC, {gap:2d} ms, [B: Down recognised {ok}/{trials}")

lone, whole = [], []
for _ in range(trials):
    t = time.perf_counter()
    os.write(master, b"\x1b")
    code, at = next_key()
    if code == "001B":
        lone.append((at - t) * 1000)
    t = time.perf_counter()
    os.write(master, b"\x1b[B")
    code, at = next_key()
    if code == "5B42":
        whole.append((at - t) * 1000)
    time.sleep(0.01)
print(f"  lone Esc resolved after {statistics.median(lone):.1f} ms (median), {max(lone):.1f} ms (max)")
print(f"  whole Down key to its repaint: {statistics.median(whole):.2f} ms (median), {max(whole):.2f} ms (max)")
os.write(master, b"q")
p.wait(timeout=5)
