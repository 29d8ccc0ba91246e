#!/usr/bin/env python3
"""A session that ends while the program waits in a menu, and what the
program prints after it gives the terminal back.

session_end_test.py PROBE SCENARIO runs tests/linux/session_probe.c on a
telnet or stdio line (a socket, as socat or systemd hand it over) or on a
pty as its console, and checks that the program's own end ran (its log
line), its exit status, and the bytes the far end received."""
import fcntl
import os
import pty
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import time

PROBE, SCENARIO = sys.argv[1], sys.argv[2]
WORK = tempfile.mkdtemp(prefix="session_end.")
LOG = os.path.join(WORK, "log")
DOWN = b"\x1b[B"


def fail(why):
    print(f"FAIL {SCENARIO}: {why}")
    sys.exit(1)


def read_log():
    try:
        with open(LOG) as f:
            return f.read().strip()
    except FileNotFoundError:
        return None


def read_until(fd, want, limit=10.0, got=b""):
    """Reads fd until want is in what came, the far end closes, or limit s."""
    end = time.monotonic() + limit
    while want not in got:
        left = end - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        got += chunk
    return got


def wait_exit(proc_wait, limit=10.0):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        status = proc_wait()
        if status is not None:
            return status
        time.sleep(0.02)
    fail("the program did not end")


def on_socket(kind, env_extra, talk, args=()):
    """The probe on a line whose standard input and output are one socket."""
    ours, theirs = socket.socketpair()
    env = dict(os.environ, UI_COM1=kind, **env_extra)
    proc = subprocess.Popen([PROBE, LOG, "line", *args], stdin=theirs, stdout=theirs, stderr=subprocess.PIPE, env=env)
    theirs.close()
    try:
        got = talk(ours)
        status = wait_exit(proc.poll)
        err = proc.stderr.read().decode()
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        ours.close()
    return got, status, err


def drain(sock, limit=10.0):
    got = b""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if not select.select([sock], [], [], end - time.monotonic())[0]:
            break
        chunk = sock.recv(65536)
        if not chunk:
            break
        got += chunk
    return got


def on_pty(args, talk):
    """The probe with a pty as its console, 80 x 24."""
    pid, master = pty.fork()
    if pid == 0:
        os.environ.update(TERM="xterm", LC_ALL="C.UTF-8")
        os.execv(PROBE, [PROBE, LOG, *args])
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    status = None

    def poll():
        nonlocal status
        done, st = os.waitpid(pid, os.WNOHANG)
        if done:
            status = os.waitstatus_to_exitcode(st)
        return status

    try:
        got = talk(master, pid)
        wait_exit(poll)
        got += read_until(master, b"\0", 0.5)
    finally:
        if status is None:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        os.close(master)
    return got, status


def expect(what, got, want):
    if got != want:
        fail(f"{what}: {got!r}, expected {want!r}")


def menu_shown(fd):
    got = read_until(fd, b"xit    ")
    if b"xit    " not in got:
        fail(f"the menu never showed: {got[-200:]!r}")
    return got


def printed_after(got):
    """What came after the last byte of the UI (its final clear)."""
    at = got.rfind(b"\x1b[2J")
    return got[at:] if at >= 0 else got


def telnet_client(leave):
    def talk(sock):
        got = menu_shown(sock.fileno())
        if leave:
            sock.sendall(b"\r")  # into the sub-menu
            got = read_until(sock.fileno(), b"reen", got=got)
            sock.shutdown(socket.SHUT_WR)
            return got + drain(sock)
        sock.sendall(DOWN + DOWN + b"\r")
        return got + drain(sock)
    return talk


if SCENARIO == "client_leaves":
    got, status, err = on_socket("telnet", {}, telnet_client(leave=True))
    expect("status", status, 0)
    expect("log", read_log(), "menu -3 ended 0 why")
    expect("stderr", err, "")
elif SCENARIO == "idle_limit":
    got, status, err = on_socket("telnet", {"UI_COM1_IDLE": "1"}, lambda s: drain(s))
    if b"idle for 1 s; session closed" not in got:
        fail(f"no idle notice: {got[-200:]!r}")
    expect("status", status, 0)
    expect("log", read_log(), "menu -3 ended 0 why")
elif SCENARIO in ("printf_telnet", "printf_stdio"):
    kind = SCENARIO.split("_")[1]
    got, status, err = on_socket(kind, {}, telnet_client(leave=False))
    expect("status", status, 0)
    expect("log", read_log(), "menu 1 ended -1 why")
    tail = printed_after(got)
    if not tail.endswith(b"device=probe\r\nmenu=1\r\n"):
        fail(f"the values do not end in CR LF lines: {tail!r}")
elif SCENARIO == "printf_pty":
    # A stdio line on a terminal: after the stop its own output processing
    # turns "\n" into CR LF again.
    def talk(fd, pid):
        got = menu_shown(fd)
        os.write(fd, DOWN + DOWN + b"\r")
        return read_until(fd, b"menu=1\r\n", got=got)
    os.environ["UI_COM1"] = "stdio"
    got, status = on_pty(["line"], talk)
    expect("status", status, 0)
    tail = printed_after(got)
    if not tail.endswith(b"device=probe\r\nmenu=1\r\n"):
        fail(f"the values do not end in CR LF lines: {tail!r}")
elif SCENARIO == "hangup":
    def talk(fd, pid):
        got = menu_shown(fd)
        os.write(fd, b"\r")
        got = read_until(fd, b"reen", got=got)
        os.kill(pid, signal.SIGHUP)
        return got
    got, status = on_pty(["console"], talk)
    expect("status", status, 1)
    expect("log", read_log(), "menu -3 ended 1 why session_probe: the terminal hung up")
    if b"session_probe: the terminal hung up" not in printed_after(got):
        fail("no message after the terminal was given back")
elif SCENARIO in ("interrupt", "interrupt_default"):
    asked = SCENARIO == "interrupt"
    def talk(fd, pid):
        got = menu_shown(fd)
        os.write(fd, DOWN + b"\r")
        got = read_until(fd, b"Save", got=got)
        os.write(fd, b"\x03")
        return got
    got, status = on_pty(["console", "intr"] if asked else ["console"], talk)
    expect("status", status, 130)
    # By default ^C ends the program at once: its own end never runs.
    expect("log", read_log(), "menu -3 ended 130 why" if asked else None)
elif SCENARIO == "table_full_telnet":
    # The box that does not fit tells the telnet user why, and nobody has to
    # press a key at a console that is the connection itself.
    def talk(sock):
        got = menu_shown(sock.fileno())
        sock.sendall(DOWN + b"\r")
        got = read_until(sock.fileno(), b"allows more.", got=got)
        sock.sendall(DOWN + b"\r")
        return got + drain(sock)
    got, status, err = on_socket("telnet", {}, talk, ["small"])
    if b"Malloc Table Full!\a All 4 slots are taken" not in got:
        fail(f"no message on the line: {got[-300:]!r}")
    expect("status", status, 0)
    expect("log", read_log(), "menu 1 ended -1 why")
else:
    fail("no such scenario")
print(f"ok {SCENARIO}")
