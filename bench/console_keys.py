#!/usr/bin/env python3
"""CPU per key of korvel on the console, pass against lean.

Runs the demo on a pseudo-terminal of 80x24 in each wire mode, answers the
start-up question, waits for the desktop, then presses Down and Up in turn
KEYS times, each after the repaint of the one before (the menu parks the
cursor on the last row before it waits for a key): back to back, one mode
after the other; and then as a person types, GAP ms apart (10 and 100 by
default), in both modes at once, a key to each in turn, so that both wait
and wake alike and find their caches as cold. The CPU is the korvel
process's time on a CPU over the keys, from the scheduler's own count.
Prints microseconds per key for each mode and the ratio; exits non-zero
when lean takes more than 1.15 x pass in any of them.
Usage: bench/console_keys.py [korvel binary] [keys] [rounds] [gap ms...]
"""
import os
import pty
import select
import signal
import struct
import sys
import time
import fcntl
import termios

PARKS = (b"\x1b[24;1H", b"\x1b[24H")
KEYS = (b"\x1b[B", b"\x1b[A")


def cpu_ns(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def read_until(fd, done, limit):
    got = b""
    deadline = time.monotonic() + limit
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return got, False
        r, _, _ = select.select([fd], [], [], left)
        if not r:
            return got, False
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return got, False
        if not chunk:
            return got, False
        got += chunk
        if done(got):
            return got, True


def quiet(fd, secs):
    while True:
        r, _, _ = select.select([fd], [], [], secs)
        if not r:
            return
        try:
            if not os.read(fd, 65536):
                return
        except OSError:
            return


def start(korvel, wire):
    pid, fd = pty.fork()
    if pid == 0:
        env = dict(os.environ, TERM="xterm", UI_WIRE=wire, LANG="C.UTF-8")
        os.execve(korvel, [korvel], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    _, ok = read_until(fd, lambda g: b"Selection?" in g, 10)
    if not ok:
        raise RuntimeError("no start-up question")
    os.write(fd, b"1\r")
    quiet(fd, 0.5)
    return pid, fd


def stop(pid, fd):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)


def spaced(korvel, keys, gap):
    """Both modes at once, a key to each in turn, gap seconds apart."""
    sessions = {wire: start(korvel, wire) for wire in ("pass", "lean")}
    try:
        c0 = {w: cpu_ns(p) for w, (p, _) in sessions.items()}
        missed = 0
        for i in range(keys):
            for wire, (_, fd) in sessions.items():
                os.write(fd, KEYS[i % 2])
                _, ok = read_until(fd, lambda g: g.endswith(PARKS), 2)
                missed += not ok
                time.sleep(gap)
        used = {w: (cpu_ns(p) - c0[w]) / 1000 / keys for w, (p, _) in sessions.items()}
        return used, missed
    finally:
        for pid, fd in sessions.values():
            stop(pid, fd)


def run(korvel, wire, keys):
    pid, fd = pty.fork()
    if pid == 0:
        env = dict(os.environ, TERM="xterm", UI_WIRE=wire, LANG="C.UTF-8")
        os.execve(korvel, [korvel], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    try:
        _, ok = read_until(fd, lambda g: b"Selection?" in g, 10)
        if not ok:
            raise RuntimeError("no start-up question")
        os.write(fd, b"1\r")
        quiet(fd, 0.5)
        missed = 0
        c0 = cpu_ns(pid)
        for i in range(keys):
            os.write(fd, KEYS[i % 2])
            _, ok = read_until(fd, lambda g: g.endswith(PARKS), 2)
            missed += not ok
        c1 = cpu_ns(pid)
        os.write(fd, b"x")
        quiet(fd, 0.3)
        os.write(fd, b"\r")
        quiet(fd, 0.3)
        os.write(fd, b"\r")
        quiet(fd, 0.3)
        return (c1 - c0) / 1000 / keys, missed
    finally:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(pid, 0)
        os.close(fd)


def report(what, best):
    ratio = best["lean"] / best["pass"]
    print(what)
    print(f"  pass {best['pass']:8.2f}")
    print(f"  lean {best['lean']:8.2f}")
    ok = ratio <= 1.15
    print(f"lean / pass {ratio:.3f} {'<=' if ok else '> '} 1.15  {'ok' if ok else 'MISSED'}")
    return ok


def main():
    korvel = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build/demo/korvel")
    keys = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    gaps = [int(g) for g in sys.argv[4:]] or [10, 100]
    best = {"pass": float("inf"), "lean": float("inf")}
    for _ in range(rounds):
        for wire in ("pass", "lean"):
            us, missed = run(korvel, wire, keys)
            if missed:
                print(f"{wire}: {missed} of {keys} keys got no repaint", file=sys.stderr)
                return 1
            best[wire] = min(best[wire], us)
    ok = report(f"CPU per key on the console, microseconds (least of {rounds} runs of {keys} keys back to back)", best)
    # As a person types: fewer keys, each found with cold caches; both modes
    # in each run see the same machine, so the ratio of a run is what
    # counts, the median of the runs' ratios.
    for gap in gaps:
        n = max(50, min(keys, 20000 // gap))
        runs = []
        for _ in range(rounds):
            used, missed = spaced(korvel, n, gap / 1000)
            if missed:
                print(f"{missed} of {n} keys {gap} ms apart got no repaint", file=sys.stderr)
                return 1
            runs.append(used)
        runs.sort(key=lambda u: u["lean"] / u["pass"])
        mid = runs[len(runs) // 2]
        ok = report(f"... {gap} ms apart, both modes at once (the run of median ratio of {rounds} runs of {n} keys)",
                    mid) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
