#!/usr/bin/env python3
"""The terminal of a line asked what it does before the first paint,
measured end to end: the demo on a lean line in code page 437 (a pty), its
far end libvterm (which repeats a character and answers as a VT100 of 80 x
24), or a terminal that answers nothing.
- The first paint's delay: from the request's last byte reaching the far end
  to the first byte of the screen after it (the median and the slowest of
  the runs), for a terminal that answers at once and for a silent one; the
  targets: 30 ms, and the wait (UI_COM1_PROBE_MS, 300 ms by default) and
  50 ms.
- The walk's bytes: the keys of build/bench/wire_bytes' walk, each typed
  once the screen has settled, and every byte the line carried, the
  request's own included; the target: 4400.
Usage: bench/probe_bench.py KORVEL [runs]
"""
import ctypes
import os
import pty
import select
import signal
import statistics
import subprocess
import sys
import time
import tty

REQUEST_END = b"\x1b[999;999H\x1b[6n"
WAIT_MS = 300
WALK = [b"\x1b[B", b"\x1b[A", b"\r", b"a", b"b", b"\x1b[B\x1b[B\x1b[B\r", b"\x0c", b"\x1b", b"x", b"\r", b"\r"]


class Vterm:
    """An 80 x 24 libvterm fed code page 437 bytes as they are."""

    def __init__(self):
        lib = ctypes.CDLL("libvterm.so.0")
        lib.vterm_new.restype = ctypes.c_void_p
        lib.vterm_new.argtypes = [ctypes.c_int, ctypes.c_int]
        lib.vterm_set_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.vterm_obtain_screen.restype = ctypes.c_void_p
        lib.vterm_obtain_screen.argtypes = [ctypes.c_void_p]
        lib.vterm_screen_reset.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.vterm_input_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
        lib.vterm_output_read.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
        lib.vterm_output_read.restype = ctypes.c_size_t
        self.lib = lib
        self.vt = lib.vterm_new(24, 80)
        lib.vterm_set_utf8(self.vt, 0)
        lib.vterm_screen_reset(lib.vterm_obtain_screen(self.vt), 1)

    def feed(self, data):
        """The terminal takes the bytes; returns what it answered."""
        self.lib.vterm_input_write(self.vt, data, len(data))
        buf = ctypes.create_string_buffer(4096)
        n = self.lib.vterm_output_read(self.vt, buf, len(buf))
        return buf.raw[:n]


def start(korvel, answer):
    master, slave = pty.openpty()
    tty.setraw(master)
    env = dict(os.environ, UI_COM1=os.ttyname(slave), UI_COM1_WIRE="lean")
    for k in ("UI_WIRE", "UI_COM1_CHARSET", "UI_COM1_TERM_CAPS", "UI_COM1_PROBE_MS", "UI_COM1_KEYS"):
        env.pop(k, None)
    proc = subprocess.Popen([korvel, "--line", "1"], env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    return master, slave, proc, Vterm() if answer else None


def carry(master, term, got, quiet_s, limit_s=20.0):
    """Reads until nothing came for quiet_s; answers as the terminal does.
    Returns (time, bytes) of each read."""
    reads = []
    end = time.monotonic() + limit_s
    while time.monotonic() < end:
        r, _, _ = select.select([master], [], [], quiet_s)
        if not r:
            return reads
        data = os.read(master, 65536)
        reads.append((time.monotonic(), data))
        got.extend(data)
        if term is not None:
            answer = term.feed(data)
            if answer:
                os.write(master, answer)
    raise SystemExit("the line never went quiet")


def stop(master, slave, proc):
    os.kill(proc.pid, signal.SIGTERM)
    proc.wait(timeout=10)
    os.close(master)
    os.close(slave)


def first_paint_ms(korvel, answer):
    master, slave, proc, term = start(korvel, answer)
    try:
        got = bytearray()
        reads = carry(master, term, got, 1.0)
        at = None
        seen = b""
        for t, data in reads:
            before = len(seen)
            seen += data
            i = seen.find(REQUEST_END)
            if at is None and i >= 0 and i + len(REQUEST_END) <= len(seen):
                at = t
                if i + len(REQUEST_END) < len(seen):
                    return 0.0  # the paint came in the same read
                continue
            if at is not None and len(seen) > before:
                return (t - at) * 1000
        raise SystemExit("no first paint after the request")
    finally:
        stop(master, slave, proc)


def walk_bytes(korvel):
    master, slave, proc, term = start(korvel, True)
    try:
        got = bytearray()
        carry(master, term, got, 0.5)
        for key in WALK:
            os.write(master, key)
            carry(master, term, got, 0.5)
        return len(got)
    finally:
        stop(master, slave, proc)


def main():
    korvel = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    ok = True
    for answer, name, target in ((True, "answers at once", 30.0), (False, "answers nothing", WAIT_MS + 50.0)):
        delays = [first_paint_ms(korvel, answer) for _ in range(runs)]
        met = max(delays) <= target
        print(f"first paint after the request, terminal that {name}: median {statistics.median(delays):.1f} ms, "
              f"slowest {max(delays):.1f} ms ({runs} runs); target {target:.0f} ms: {'met' if met else 'NOT met'}")
        ok = ok and met
    walk = walk_bytes(korvel)
    met = walk <= 4400
    print(f"the demo's walk on libvterm, asked first: {walk} bytes on the line, the request's included; "
          f"target 4400: {'met' if met else 'NOT met'}")
    sys.exit(0 if ok and met else 1)


if __name__ == "__main__":
    main()
