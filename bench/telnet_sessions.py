#!/usr/bin/env python3
"""Telnet clients for bench/sessions.sh, standard library only.

Opens SESSIONS connections to 127.0.0.1:PORT, answers korvel's option offers
as a character-mode client does (window 80x24), waits for every desktop, and
then, when --keys is given, has every session press Down and Up in turn
every INTERVAL ms for DURATION s. A key's latency runs from its last byte
sent to the end of the repaint it causes (the menu parks the cursor with
ESC [ 24 ; 1 H before it waits for the next key, which the lean wire mode
sends as ESC [ 24 H). With --idle the sessions
stay connected and quiet for DURATION s. Prints one JSON object: the
latencies in microseconds and the counts.
"""
import argparse
import asyncio
import json
import random
import sys
import time

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
NAWS, ECHO, SGA, BINARY = 31, 1, 3, 0
# The park as the library sends it, and as the lean wire mode does (the
# shortest move there); the lean first paint may end with another move, so
# a desktop is also taken as there once the output has stopped for a while.
PARKS = (b"\x1b[24;1H", b"\x1b[24H")
QUIET = 0.5
KEYS = [b"\x1b[B", b"\x1b[A"]
WANTED = {(DO, ECHO), (DO, SGA), (DO, BINARY), (WILL, SGA), (WILL, BINARY), (WILL, NAWS)}


class Session(asyncio.Protocol):
    def __init__(self, ready):
        self.ready = ready
        self.transport = None
        self.tail = b""
        self.parse = 0  # 0 data, 1 after IAC, 2 option, 3 subnegotiation
        self.verb = 0
        self.sent_at = None
        self.quiet = None
        self.latencies = []
        self.lost = 0
        self.closed = asyncio.get_running_loop().create_future()

    def connection_made(self, transport):
        self.transport = transport

    def answer(self, verb, option):
        if verb in (WILL, WONT):
            reply = DO if (DO, option) in WANTED and verb == WILL else DONT
        else:
            reply = WILL if (WILL, option) in WANTED and verb == DO else WONT
        if reply in (DO, WILL):
            self.transport.write(bytes([IAC, reply, option]))
        if reply == WILL and option == NAWS:
            self.transport.write(bytes([IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE]))

    def data_received(self, data):
        now = time.perf_counter_ns()
        text = bytearray()
        for b in data:
            if self.parse == 0:
                if b == IAC:
                    self.parse = 1
                else:
                    text.append(b)
            elif self.parse == 1:
                if b in (WILL, WONT, DO, DONT):
                    self.verb, self.parse = b, 2
                elif b == SB:
                    self.parse = 3
                else:
                    if b == IAC:
                        text.append(b)
                    self.parse = 0
            elif self.parse == 2:
                self.answer(self.verb, b)
                self.parse = 0
            elif self.parse == 3 and b == SE:
                self.parse = 0
        self.tail = (self.tail + bytes(text))[-16:]
        if not self.ready.done():
            if self.quiet is not None:
                self.quiet.cancel()
            self.quiet = asyncio.get_running_loop().call_later(QUIET, self.desktop)
        if self.tail.endswith(PARKS):
            if not self.ready.done():
                self.desktop()
            elif self.sent_at is not None:
                self.latencies.append((now - self.sent_at) // 1000)
                self.sent_at = None

    def desktop(self):
        if self.quiet is not None:
            self.quiet.cancel()
            self.quiet = None
        if not self.ready.done():
            self.ready.set_result(True)

    def press(self, key):
        if self.sent_at is not None:
            self.lost += 1
        self.sent_at = time.perf_counter_ns()
        self.transport.write(key)

    def connection_lost(self, exc):
        if not self.closed.done():
            self.closed.set_result(True)


async def open_session(port, gate):
    loop = asyncio.get_running_loop()
    ready = loop.create_future()
    async with gate:
        _, s = await loop.create_connection(lambda: Session(ready), "127.0.0.1", port)
        await asyncio.wait_for(ready, 60)
    return s


async def typist(s, interval, until, phase):
    await asyncio.sleep(phase)
    n = 0
    while time.monotonic() < until:
        s.press(KEYS[n % 2])
        n += 1
        await asyncio.sleep(interval)
    await asyncio.sleep(0.5)


async def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--sessions", type=int, required=True)
    ap.add_argument("--duration", type=float, required=True)
    ap.add_argument("--interval", type=float, default=0.1)
    ap.add_argument("--ready-file", help="written once every desktop is there")
    ap.add_argument("--go-file", help="waited for before the keys start")
    mode = ap.add_mutually_exclusive_group(required=True)
    mode.add_argument("--keys", action="store_true")
    mode.add_argument("--idle", action="store_true")
    a = ap.parse_args()

    gate = asyncio.Semaphore(32)
    sessions = await asyncio.gather(*(open_session(a.port, gate) for _ in range(a.sessions)))
    if a.ready_file:
        open(a.ready_file, "w").close()
    if a.go_file:
        import os
        while not os.path.exists(a.go_file):
            await asyncio.sleep(0.05)
    if a.keys:
        until = time.monotonic() + a.duration
        await asyncio.gather(*(typist(s, a.interval, until, random.uniform(0, a.interval)) for s in sessions))
    else:
        # A little longer than the measurement, which must not see sessions end.
        await asyncio.sleep(a.duration + 1)
    result = {
        "latencies_us": [x for s in sessions for x in s.latencies],
        "unanswered": sum(s.lost + (1 if s.sent_at is not None else 0) for s in sessions),
        "sessions": len(sessions),
    }
    for s in sessions:
        s.transport.close()
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    asyncio.run(main())
