#!/usr/bin/env python3
"""A bare kernel waiting for a key sleeps: with the main menu up, the
emulator's processor time over a few seconds stays under 5 % of one host
core (a kernel that polled its UART or woke on every timer tick would take
far more), and a key then still gets its answer at once. In serial mode the
wait is for COM1; with `console` (the PC) for the PS/2 keyboard.
Usage: idle_test.py PORT KERNEL [console]"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bare_machine as bm  # noqa: E402

SECONDS = 3.0
SHARE = 0.05
FIRST_SCREEN = 3000  # bytes of the first desktop at the least, in any character set


def main():
    port, kernel = sys.argv[1:3]
    console = sys.argv[3:] == ["console"]
    if console:
        qemu, args = bm.MACHINES[port]
        bm.skip_unless(qemu)
        machine = bm.Machine(qemu, ["-kernel", kernel] + args)
    else:
        machine = bm.on_com1(port, kernel)
    try:
        if console:
            machine.wait_debug("korvel: started")
            for key in ["1", "ret"]:
                machine.sendkey(key)
            machine.wait_debug("\nSCREEN ")
            time.sleep(0.5)
        else:
            machine.quiet(at_least=FIRST_SCREEN)
        before, start = machine.cpu_seconds(), time.monotonic()
        time.sleep(SECONDS)
        used, wall = machine.cpu_seconds() - before, time.monotonic() - start
        share = used / wall
        print("waiting for a key: %.1f %% of a host core over %.1f s" % (100 * share, wall))
        if share >= SHARE:
            raise bm.Failure("the emulator took %.1f %% of a core while the menu waited (under %d %% expected)"
                             % (100 * share, 100 * SHARE))
        # Still awake to a key: Down moves the highlight.
        if console:
            screens = len(machine.screens())
            machine.sendkey("down")
            bm.wait_for("the screen after Down", lambda: len(machine.screens()) > screens)
        else:
            shown = len(machine.received)
            machine.send(b"\x1b[B")
            bm.wait_for("the answer to Down", lambda: machine.pump() or len(machine.received) > shown)
    finally:
        machine.close()


if __name__ == "__main__":
    bm.run(main)
