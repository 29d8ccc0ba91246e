#!/usr/bin/env python3
"""A bare kernel in serial mode: on the PC the dialogue answered on the PS/2
keyboard (2, then 1 for COM1), on the RISC-V board straight onto COM1; then a
walk through the demonstration's menus typed as a remote terminal's bytes on
COM1, a 16550A that the library drives by its own register-level code. At
every step the bytes the remote end has received equal, byte for byte, what
the Linux program sends in pass mode for the same keys; after Exit the
RISC-V board, whose only console is COM1, adds its closing line.
With --charset NAME (utf8, ascii) the line's terminal takes that
character set: the PC is told so in its dialogue, another board's kernel
was built with it, and the Linux program has UI_COM1_CHARSET=NAME.
Usage: serial_test.py PORT KERNEL LINUX_KORVEL [--charset NAME]"""

import fcntl
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bare_machine as bm  # noqa: E402

# The walk: cursor keys, whole and with their bytes handed over apart (as a
# bridge or a USB adapter may: within the escape window they are still one
# key), message boxes, a hot letter, the sub-menu, the pick list, Escape,
# colour off, a repaint, and Exit confirmed.
WALK = [b"\x1b[B", b"\x1b[A", (b"\x1b", b"[B"), (b"\x1b", b"[A"), b"\r", b"a", b"\x1b", b"d", b"\x1b[A", b"s", b"\r", b"p", b"\r", b"2", b"\r",
        b"?", b"\x1b", b"\x1b", b"\x02", b"\x0c", b"\x1b[B", b"x", b"\r"]
CONFIRM = b"\r"


class LinuxLine:
    """The Linux program on COM1 with the line as its standard input and output."""

    def __init__(self, korvel, charset):
        env = dict(os.environ, UI_COM1="stdio", UI_COM1_KEYS="bytes", UI_COM1_WIRE="pass", UI_COM1_CHARSET=charset)
        self.proc = subprocess.Popen([korvel, "--line", "1"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env)
        fcntl.fcntl(self.proc.stdout, fcntl.F_SETFL, os.O_NONBLOCK)
        self.received = bytearray()

    def send(self, key):
        bm.in_parts(key, self._write)

    def _write(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def quiet(self, settle=0.4):
        deadline = time.monotonic() + bm.LIMIT
        last, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            chunk = self.proc.stdout.read()
            if chunk:
                self.received += chunk
            if len(self.received) != last:
                last, since = len(self.received), time.monotonic()
            elif time.monotonic() - since >= settle:
                return bytes(self.received)
            time.sleep(0.02)
        raise bm.Failure("the Linux program never went quiet")

    def finish(self):
        try:
            status = self.proc.wait(timeout=bm.LIMIT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise bm.Failure("the Linux program did not end after Exit")
        self.received += self.proc.stdout.read() or b""
        return status


def first_difference(a, b):
    n = min(len(a), len(b))
    at = next((i for i in range(n) if a[i] != b[i]), n)
    return "at byte %d: bare %r, Linux %r" % (at, a[max(0, at - 20):at + 40], b[max(0, at - 20):at + 40])


# The RISC-V board's last words on COM1.
CLOSING = re.compile(rb"\r\nkorvel ended with status 0; heap peak [0-9]+ bytes(, stack peak [0-9]+ bytes)?; "
                     rb"the machine is halted\.\r\n\Z")


def main():
    port, kernel, korvel = sys.argv[1:4]
    charset = sys.argv[5] if sys.argv[4:5] == ["--charset"] else "cp437"
    bare = bm.on_com1(port, kernel, charset)
    linux = LinuxLine(korvel, charset)
    try:
        steps = [("the first desktop", None)] + [(repr(k), k) for k in WALK]
        for what, key in steps:
            if key is not None:
                bare.send(key)
                linux.send(key)
            # Linux first: the bare machine then owes as many bytes, which a
            # loaded host may slow down; then whatever Linux sent late.
            want = linux.quiet()
            got = bare.quiet(at_least=len(want))
            want = linux.quiet(settle=0.1)
            if len(got) < len(want):
                got = bare.quiet(at_least=len(want))
            if got != want:
                raise bm.Failure("after %s the remote end has %d bytes from the bare machine, %d from Linux, %s"
                                 % (what, len(got), len(want), first_difference(got, want)))
        bare.send(CONFIRM)
        linux.send(CONFIRM)
        status = bare.exit_status()
        linux_status = linux.finish()
        bare.pump()
        got, want = bytes(bare.received), bytes(linux.received)
        if port != "pc":  # COM1 is the board's only console
            if not got.startswith(want) or not CLOSING.match(got[len(want):]):
                raise bm.Failure("after Exit: %s, then %r" % (first_difference(got, want), got[len(want):][-120:]))
            expected_status = 0
        else:
            if got != want:
                raise bm.Failure("after Exit: " + first_difference(got, want))
            if b"korvel: ended with status 0" not in bare.debug():
                raise bm.Failure("the kernel did not report its end: %r" % bare.debug()[-200:])
            expected_status = 1  # the debug exit device's (0 << 1) | 1
        if status != expected_status or linux_status != 0:
            raise bm.Failure("exit status %d from the machine (%d expected), %d on Linux"
                             % (status, expected_status, linux_status))
        print("the same %d bytes on COM1 from the bare machine and from Linux" % len(want))
    finally:
        bare.close()
        if linux.proc.poll() is None:
            linux.proc.kill()
            linux.proc.wait()


if __name__ == "__main__":
    bm.run(main)
