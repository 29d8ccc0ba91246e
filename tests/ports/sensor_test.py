#!/usr/bin/env python3
"""The example application of a sensor board (ports/examples/sensor) on the
Cortex-M3 board in QEMU, driven on COM1 as its remote terminal and read
through a model of that terminal's screen: the status line's reading goes
on changing while the menu waits and while the set point is being typed,
the cursor each time back where the wait had it; a set point typed in is
shown, one out of range is refused with a message and changes nothing;
Fahrenheit chosen from the pick list shows in both figures; Exit asks
first, then the closing line and status 0.
Usage: sensor_test.py PORT KERNEL"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bare_machine as bm  # noqa: E402


class Terminal:
    """The 80 x 25 characters a terminal shows for what the library sends:
    cursor positioning, SGR (colours are not kept), erase display, text."""

    def __init__(self):
        self.rows = [[" "] * 80 for _ in range(25)]
        self.row = self.col = 0
        self.fed = 0

    def feed(self, data):
        data = data[self.fed:]
        self.fed += len(data)
        for m in re.finditer(rb"\x1b\[([0-9;]*)([A-Za-z])|([\x08\x0d\x0a])|([^\x1b\x08\x0a\x0d])", data):
            if m.group(2):
                params = [int(p) if p else 1 for p in m.group(1).split(b";")] if m.group(1) else []
                if m.group(2) == b"H":
                    self.row, self.col = (params + [1, 1])[0] - 1, (params + [1, 1])[1] - 1
                elif m.group(2) == b"J":
                    self.rows = [[" "] * 80 for _ in range(25)]
            elif m.group(3):
                c = m.group(3)
                if c == b"\x08":
                    self.col = max(0, self.col - 1)
                elif c == b"\r":
                    self.col = 0
                else:
                    self.row = min(24, self.row + 1)
            else:
                if self.col < 80:
                    self.rows[self.row][self.col] = bytes(m.group(4)).decode("cp437")
                self.col += 1

    def text(self, row):
        return "".join(self.rows[row])

    def shows(self, text):
        return any(text in self.text(r) for r in range(25))


def main():
    port, kernel = sys.argv[1:3]
    m = bm.on_com1(port, kernel)
    term = Terminal()

    def screen():
        m.pump()
        term.feed(bytes(m.received))
        return term

    def wait_shows(what, text):
        bm.wait_for(what, lambda: screen().shows(text))

    def readings(seconds):
        """The readings the status line shows over that time, and where the
        cursor stood after each update."""
        seen, cursors = [], []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            t = screen()
            r = re.search(r"Reading (-?[0-9.]+ [CF])", t.text(23))
            if r and (not seen or seen[-1] != r.group(1)):
                seen.append(r.group(1))
                cursors.append((t.row, t.col))
            time.sleep(0.05)
        return seen, cursors

    try:
        wait_shows("the settings menu", "Set point...")
        wait_shows("the status line", "Set point 22.0 C")
        seen, cursors = readings(2.0)
        if len(seen) < 3:
            raise bm.Failure("the reading did not go on while the menu waited: %r" % seen)
        if any(c != (23, 0) for c in cursors):
            raise bm.Failure("the cursor was not parked again after an update: %r" % cursors)

        m.send(b"\r")  # Set point...
        wait_shows("the set point's box", "New value:")
        m.send(b"2")
        bm.wait_for("the echo of 2", lambda: screen().text(11)[37] == "2")
        seen, cursors = readings(1.5)
        if len(seen) < 2 or any(c != (11, 38) for c in cursors):
            raise bm.Failure("while typing, readings %r with the cursor at %r" % (seen, cursors))
        m.send(b"3.5\r")
        wait_shows("the new set point", "Set point 23.5 C")

        m.send(b"\r")
        wait_shows("the set point's box again", "New value:")
        m.send(b"99\r")
        wait_shows("the refusal", "Not a temperature in the range")
        m.send(b"\r")
        bm.wait_for("the refusal closed", lambda: not screen().shows("Not a temperature"))
        if not screen().shows("Set point 23.5 C"):
            raise bm.Failure("a refused set point changed it: %r" % screen().text(23))

        m.send(b"u")  # the hot letter of Units...
        m.send(b"\r")
        wait_shows("the units", "Fahrenheit")
        m.send(b"\x1b[B\r")
        wait_shows("the set point in Fahrenheit", "Set point 74.3 F")
        bm.wait_for("the reading in Fahrenheit", lambda: re.search(r"Reading [0-9.]+ F", screen().text(23)))

        m.send(b"x")  # the hot letter of Exit
        m.send(b"\r")
        wait_shows("the question", "Leave the settings?")
        m.send(b"y\r")
        status = m.exit_status()
        m.pump()
        closing = re.search(rb"\r\nkorvel ended with status 0; heap peak [0-9]+ bytes, stack peak [0-9]+ bytes; "
                            rb"the machine is halted\.\r\n\Z", bytes(m.received))
        if status != 0 or not closing:
            raise bm.Failure("status %d, the end: %r" % (status, bytes(m.received)[-160:]))
        print("the sensor board: readings, set point, units and exit as expected")
    finally:
        m.close()


if __name__ == "__main__":
    bm.run(main)
