#!/usr/bin/env python3
"""The bare PC kernel in console mode: the dialogue answered on the PS/2
keyboard, then a walk through the demonstration's menus with keys sent
through QEMU's monitor (extended keys, Shift, Ctrl included). Whenever the
kernel waits for a key it writes the desktop Screen the library holds, and
its colour mode, to the debug port; the VGA text memory read back through
the monitor must then show, cell by cell, character and attribute, what a PC
console driver shows for that Screen, in colour mode and in black and white.
Then a run that quits in the dialogue, and one with an answer edited with
Backspace. Usage: pc_console_test.py QEMU_KERNEL"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bare_machine as bm  # noqa: E402

QEMU = "qemu-system-i386"
SENT_ROWS = 24  # the library never sends the bottom row

WALK = ["down", "up", "ret", "a", "esc", "d", "up", "s", "ret", "p", "ret", "2", "ret",
        "shift-slash", "esc", "esc", "ctrl-b", "down", "ctrl-l", "ctrl-b", "x", "ret"]


def start(kernel):
    return bm.Machine(QEMU, ["-kernel", kernel, "-debugcon", "file:@DEBUG@",
                             "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04"])


def answer(m, keys):
    m.wait_debug("korvel: started")
    for k in keys:
        m.sendkey(k)


def compare(m, what):
    colour, screen = m.screens()[-1]
    vga = m.vga()
    for i in range(SENT_ROWS * 80):
        want = bm.shown(screen[i], colour)
        if vga[i] != want:
            raise bm.Failure("%s (colour %s): row %d column %d shows %r, the library's cell %r is shown as %r"
                             % (what, "on" if colour else "off", i // 80, i % 80, vga[i], screen[i], want))
    return colour


def walk(kernel):
    m = start(kernel)
    try:
        answer(m, ["1", "ret"])
        bm.wait_for("the first desktop", lambda: len(m.screens()) >= 1)
        modes = {compare(m, "the first desktop")}
        if "Main Menu" not in m.vga_text(5):
            raise bm.Failure("no main menu on the VGA screen: %r" % m.vga_text(5))
        for key in WALK:
            n = len(m.screens())
            m.sendkey(key)
            bm.wait_for("the screen after " + key, lambda: len(m.screens()) > n)
            modes.add(compare(m, "after " + key))
        if len(m.screens()) != len(WALK) + 1:
            raise bm.Failure("%d screens for %d keys" % (len(m.screens()), len(WALK)))
        if modes != {True, False}:
            raise bm.Failure("the walk did not see both colour modes: %r" % modes)
        if "Are you sure you want to exit?" not in "".join(m.vga_text(r) for r in range(25)):
            raise bm.Failure("no exit question on the VGA screen")
        m.sendkey("ret")
        status = m.exit_status()
        if status != 1 or b"korvel: ended with status 0" not in m.debug():
            raise bm.Failure("after Exit: machine status %d, debug port %r" % (status, m.debug()[-100:]))
    finally:
        m.close()


def dialogue(kernel, keys, shown_text, what):
    """Types keys, sees shown_text on the VGA screen, then Enter ends the run."""
    m = start(kernel)
    try:
        answer(m, keys)
        bm.wait_for("%r on the VGA screen (%s)" % (shown_text, what),
                    lambda: shown_text in "".join(m.vga_text(r) for r in range(25)))
        m.sendkey("ret")
        status = m.exit_status()
        if status != 1 or m.screens() or b"korvel: ended with status 0" not in m.debug():
            raise bm.Failure("%s: machine status %d, %d desktops drawn, debug port %r"
                             % (what, status, len(m.screens()), m.debug()[-60:]))
    finally:
        m.close()


def main():
    kernel = sys.argv[1]
    bm.skip_unless(QEMU)
    walk(kernel)
    # Quit at the first prompt; a non-number at the second one quits too,
    # after the port dialogue; an answer typed, rubbed out and retyped.
    dialogue(kernel, ["3"], "Selection? 3", "3 at the first prompt")
    dialogue(kernel, ["2", "ret", "q"], "(Demo uses 9600 baud.)", "a letter at the second prompt")
    m = start(kernel)
    try:
        answer(m, ["2", "backspace", "1"])
        bm.wait_for("the edited answer", lambda: m.vga_text(6).rstrip() == "Selection? 1")
        m.sendkey("ret")
        bm.wait_for("the desktop after an edited answer", lambda: len(m.screens()) >= 1)
        compare(m, "the desktop after an edited answer")
    finally:
        m.close()
    print("the VGA screen showed the library's screens at all %d steps of the walk, in both colour modes"
          % (len(WALK) + 1))


if __name__ == "__main__":
    bm.run(main)
