"""A bare korvel kernel in QEMU, driven as a person at the machine would be:
keys through the monitor's sendkey, the VGA text memory read back through
pmemsave, COM1 on a loopback TCP connection, and the kernel's debug port in a file."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77
LIMIT = 20.0  # seconds any one wait may take

VGA_CELLS = 80 * 25
SCREEN_BYTES = VGA_CELLS * 2


class Failure(Exception):
    pass


def run(main):
    """Runs a test's main: a Failure is one FAIL line and status 1."""
    try:
        main()
    except Failure as e:
        print("FAIL: %s" % e)
        sys.exit(1)


def skip_unless(*commands):
    missing = [c for c in commands if shutil.which(c) is None]
    if missing:
        print("SKIP: not installed: " + " ".join(missing))
        raise SystemExit(SKIP)


# Between the parts of a key sent apart: well past the library's own 2 ms
# wait after an Escape, well within the 25 ms escape window.
PART_GAP = 0.006


def in_parts(key, write):
    """Writes a key's bytes: at once, or a tuple of parts PART_GAP apart."""
    parts = key if isinstance(key, tuple) else (key,)
    for i, part in enumerate(parts):
        if i > 0:
            time.sleep(PART_GAP)
        write(part)


def wait_for(what, predicate, limit=LIMIT):
    deadline = time.monotonic() + limit
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.02)


class Machine:
    """qemu_args: the machine's own arguments (-machine, -kernel ...)."""

    def __init__(self, qemu, qemu_args, serial=False, monitor=True):
        self.dir = tempfile.mkdtemp(prefix="korvel-bare-")
        self.debug_path = os.path.join(self.dir, "debug")
        qemu_args = [a.replace("@DEBUG@", self.debug_path) for a in qemu_args]
        args = [qemu, "-display", "none", "-no-reboot", "-parallel", "none"] + list(qemu_args)
        if monitor:
            args += ["-monitor", "unix:%s,server=on,wait=off" % os.path.join(self.dir, "mon")]
        listener = None
        if serial:
            # QEMU connects to us over TCP on loopback: a Unix socket takes
            # each of the UART's bytes as a buffer of its own and soon makes
            # the emulator wait, which its serial port does not recover from.
            listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            listener.bind(("127.0.0.1", 0))
            listener.listen(1)
            listener.settimeout(LIMIT)
            args += ["-serial", "tcp:127.0.0.1:%d" % listener.getsockname()[1]]
        else:
            args += ["-serial", "null"]
        self.log_path = os.path.join(self.dir, "qemu.log")
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        self.mon = None
        self.com1 = None
        self.received = bytearray()
        if serial:
            try:
                self.com1, _ = listener.accept()
            except socket.timeout:
                raise Failure("qemu did not connect COM1: " + self.log())
            finally:
                listener.close()
            # Each write goes out at once, as a terminal's bytes would: the
            # parts of a key sent apart must not wait for an acknowledgement.
            self.com1.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.com1.setblocking(False)
        if monitor:
            self.mon = self._connect(os.path.join(self.dir, "mon"))
            self._monitor_reply()

    def _connect(self, path):
        def attempt():
            if self.proc.poll() is not None:
                raise Failure("qemu ended at start: " + self.log())
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                s.connect(path)
                return s
            except OSError:
                s.close()
                return None
        return wait_for("qemu's socket " + path, attempt)

    def _monitor_reply(self):
        data = b""
        deadline = time.monotonic() + LIMIT
        self.mon.settimeout(LIMIT)
        while not data.endswith(b"(qemu) "):
            chunk = self.mon.recv(4096)
            if not chunk or time.monotonic() > deadline:
                raise Failure("the monitor stopped answering")
            data += chunk
        return data

    def monitor(self, command):
        self.mon.sendall(command.encode() + b"\n")
        return self._monitor_reply()

    def sendkey(self, name):
        self.monitor("sendkey " + name)

    def vga(self):
        """The 2000 cells of text memory, as (character, VGA attribute)."""
        path = os.path.join(self.dir, "vga")
        self.monitor("pmemsave 0xb8000 %d \"%s\"" % (SCREEN_BYTES, path))
        data = wait_for("the VGA memory", lambda: _read_full(path, SCREEN_BYTES))
        os.unlink(path)
        return [(data[2 * i], data[2 * i + 1]) for i in range(VGA_CELLS)]

    def vga_text(self, row):
        cells = self.vga()[row * 80:(row + 1) * 80]
        return bytes(c for c, _ in cells).decode("cp437")

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def debug(self):
        try:
            with open(self.debug_path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def wait_debug(self, text, count=1):
        wait_for("%r on the debug port" % text, lambda: self.debug().count(text.encode()) >= count)

    def screens(self):
        """The library's screens dumped on the debug port: (colour mode, cells)."""
        data = self.debug()
        found = []
        at = 0
        while True:
            at = data.find(b"\nSCREEN ", at)
            if at < 0 or at + 10 + SCREEN_BYTES + 5 > len(data):
                return found
            colour = data[at + 8] == ord("1")
            raw = data[at + 10:at + 10 + SCREEN_BYTES]
            if data[at + 10 + SCREEN_BYTES:at + 10 + SCREEN_BYTES + 5] != b"\nEND\n":
                raise Failure("a screen on the debug port is cut short")
            found.append((colour, [(raw[2 * i], raw[2 * i + 1]) for i in range(VGA_CELLS)]))
            at += 10 + SCREEN_BYTES + 5

    def pump(self):
        while True:
            try:
                chunk = self.com1.recv(65536)
            except BlockingIOError:
                return
            if not chunk:
                return
            self.received += chunk

    def send(self, key):
        in_parts(key, self.com1.sendall)

    def quiet(self, settle=0.5, limit=LIMIT, at_least=0):
        """Reads COM1 until it holds at least `at_least` bytes and nothing
        more comes for `settle` seconds (a machine slowed by a loaded host
        is waited for, up to the limit, for the bytes it is known to owe)."""
        deadline = time.monotonic() + limit
        last_len, last_change = -1, time.monotonic()
        while time.monotonic() < deadline:
            self.pump()
            if len(self.received) != last_len:
                last_len, last_change = len(self.received), time.monotonic()
            elif time.monotonic() - last_change >= settle and len(self.received) >= at_least:
                return bytes(self.received)
            time.sleep(0.02)
        if len(self.received) < at_least:
            return bytes(self.received)
        raise Failure("COM1 never went quiet")

    def cpu_seconds(self):
        """The emulator's processor time so far, user and system, all threads."""
        with open("/proc/%d/stat" % self.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def exit_status(self, limit=LIMIT):
        """The emulator's status: the kernel's own status s ends it with 2s+1."""
        try:
            return self.proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            raise Failure("the machine did not stop")

    def close(self):
        for s in (self.mon, self.com1):
            if s is not None:
                s.close()
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def _read_full(path, size):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return None
    return data if len(data) == size else None


# Each board's emulator and arguments.
MACHINES = {
    "pc": ("qemu-system-i386", ["-device", "isa-debug-exit,iobase=0xf4,iosize=0x04", "-debugcon", "file:@DEBUG@"]),
    "riscv-virt": ("qemu-system-riscv32", ["-machine", "virt", "-bios", "none"]),
    "cortex-m3": ("qemu-system-arm", ["-machine", "lm3s6965evb", "-semihosting-config", "enable=on,target=native"]),
    "stm32": ("qemu-system-arm", ["-machine", "netduinoplus2", "-semihosting-config", "enable=on,target=native"]),
}


# The PC's answers for the COM line's character set.
PC_CHARSET_ANSWER = {"cp437": "1", "utf8": "2", "ascii": "3"}


def on_com1(port, kernel, charset="cp437"):
    """A board with the demonstration started on COM1: on the PC through the
    dialogue on the PS/2 keyboard (2, then 1, then the character set),
    elsewhere at once (in the character set the kernel was built with).
    Skips the test when the emulator is not there."""
    qemu, args = MACHINES[port]
    skip_unless(qemu)
    machine = Machine(qemu, ["-kernel", kernel] + args, serial=True, monitor=port == "pc")
    try:
        if port == "pc":
            machine.wait_debug("korvel: started")
            for key in ["2", "ret", "1", "ret", PC_CHARSET_ANSWER[charset], "ret"]:
                machine.sendkey(key)
    except BaseException:
        machine.close()
        raise
    return machine


# ANSI colour numbers as the VGA orders its colours.
VGA_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7]


def shown(cell, colour_mode):
    """What a PC console driver shows for one cell of the library's screen,
    as the library encodes it: reverse video without colours in either mode,
    the cell's colours in colour mode, white on black otherwise; bold
    brightens the foreground. A NUL is sent as a blank."""
    ch, attr = cell
    if ch == 0:
        ch = 0x20
    if attr & 0x80:
        fg, bg = 0, 7
    elif colour_mode:
        fg, bg = attr & 7, (attr >> 4) & 7
    else:
        fg, bg = 7, 0
    fg = VGA_COLOUR[fg] | (8 if attr & 0x08 else 0)
    return ch, VGA_COLOUR[bg] << 4 | fg
