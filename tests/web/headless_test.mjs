// xterm.js (@xterm/headless) as a third terminal emulator for the lines:
// korvel served over telnet (UI_COM1=telnet, socat) twice, in pass and in
// lean mode, each to a telnet client written here that reports its window
// (NAWS) and feeds what it receives to an xterm.js terminal of that size;
// the same keys to both, and at every step both terminals show the same in
// every cell (a blank by what shows of it) and put the cursor in the same
// place, at 80 x 24, 80 x 25 and 120 x 30, and after a resize. Exits 77
// when the package cannot be had.
// Usage: node headless_test.mjs KORVEL WEB_DIR
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { createRequire } from 'node:module';
import * as h from './harness.mjs';

const [korvel, webDir] = process.argv.slice(2);
let Terminal;
try {
    ({ Terminal } = createRequire(path.resolve(webDir, 'package.json'))('@xterm/headless'));
} catch {
    console.log('SKIP: @xterm/headless is not installed (contrib/web/setup.sh)');
    process.exit(h.kSkip);
}
if (!h.Have('socat')) {
    console.log('SKIP: no socat');
    process.exit(h.kSkip);
}

const IAC = 255, SB = 250, SE = 240, WILL = 251, WONT = 252, DO = 253, DONT = 254;
const NAWS = 31, TTYPE = 24;

// A telnet client: answers the server's options, reports its window, and
// hands the data on to an xterm.js terminal.
class Client {
    constructor(port, cols, rows) {
        this.term = new Terminal({ cols, rows, allowProposedApi: true, scrollback: 0 });
        this.cols = cols;
        this.rows = rows;
        this.received = 0;
        this.parsed = 0;
        this.closed = false;
        this.state = 'data';
        this.sock = net.connect(port, '127.0.0.1');
        this.sock.on('data', (d) => this.Take(d));
        this.sock.on('close', () => { this.closed = true; });
        this.sock.on('error', () => { this.closed = true; });
    }
    Naws() {
        const b = [IAC, SB, NAWS, this.cols >> 8, this.cols & 255, this.rows >> 8, this.rows & 255, IAC, SE];
        this.sock.write(Buffer.from(b));
    }
    Resize(cols, rows) {
        this.cols = cols;
        this.rows = rows;
        this.term.resize(cols, rows);
        this.Naws();
    }
    Take(chunk) {
        const data = [];
        for (const b of chunk) {
            switch (this.state) {
            case 'data':
                if (b === IAC)
                    this.state = 'iac';
                else
                    data.push(b);
                break;
            case 'iac':
                if (b === IAC) {
                    data.push(IAC);
                    this.state = 'data';
                } else if (b === SB) {
                    this.state = 'sb';
                } else if (b >= WILL && b <= DONT) {
                    this.verb = b;
                    this.state = 'option';
                } else {
                    this.state = 'data';
                }
                break;
            case 'option':
                this.Answer(this.verb, b);
                this.state = 'data';
                break;
            case 'sb':
                if (b === IAC)
                    this.state = 'sb-iac';
                break;
            case 'sb-iac':
                this.state = b === SE ? 'data' : 'sb';
                break;
            }
        }
        if (data.length > 0) {
            this.received += data.length;
            const n = data.length;
            this.term.write(Uint8Array.from(data), () => { this.parsed += n; });
        }
    }
    Answer(verb, option) {
        if (verb === DO && option === NAWS) {
            this.sock.write(Buffer.from([IAC, WILL, NAWS]));
            this.Naws();
        } else if (verb === DO && option === TTYPE) {
            this.sock.write(Buffer.from([IAC, WONT, TTYPE]));
        } else if (verb === DO) {
            this.sock.write(Buffer.from([IAC, WILL, option]));
        } else if (verb === WILL) {
            this.sock.write(Buffer.from([IAC, DO, option]));
        }
    }
    Send(bytes) { this.sock.write(Buffer.from(bytes, 'latin1')); }
}

// What a cell shows: its character and look, a blank only its background
// (its foreground when reversed).
function Shows(cell) {
    const ch = cell.getChars() || ' ';
    const colour = (fgOrBg) => (fgOrBg === 'fg' ? (cell.isFgDefault() ? -1 : cell.getFgColor())
                                                : (cell.isBgDefault() ? -1 : cell.getBgColor()));
    if (ch === ' ')
        return cell.isInverse() ? `_r${colour('fg')}.${cell.isBold() ? 1 : 0}` : `_${colour('bg')}`;
    return `${ch}${colour('fg')}.${colour('bg')}.${cell.isBold() ? 1 : 0}.${cell.isInverse() ? 1 : 0}`;
}

function Difference(a, b) {
    const ba = a.term.buffer.active, bb = b.term.buffer.active;
    if (ba.cursorX !== bb.cursorX || ba.cursorY !== bb.cursorY)
        return `cursor ${ba.cursorY},${ba.cursorX} against ${bb.cursorY},${bb.cursorX}`;
    for (let r = 0; r < a.rows; ++r) {
        const la = ba.getLine(ba.viewportY + r), lb = bb.getLine(bb.viewportY + r);
        for (let c = 0; c < a.cols; ++c) {
            const x = Shows(la.getCell(c)), y = Shows(lb.getCell(c));
            if (x !== y)
                return `row ${r} col ${c}: pass ${x}, lean ${y}`;
        }
    }
    return '';
}

// Until both have parsed what came, nothing more came for a while, and the
// two show the same; the difference at the time limit otherwise.
async function Alike(a, b, ms = 10000) {
    const until = Date.now() + ms;
    let last = -1, since = Date.now();
    for (;;) {
        const total = a.received + b.received;
        if (total !== last || a.parsed !== a.received || b.parsed !== b.received) {
            last = total;
            since = Date.now();
        } else if (Date.now() - since >= 100 && Difference(a, b) === '') {
            return '';
        }
        if (Date.now() > until)
            return Difference(a, b) || 'the terminals did not settle';
        await h.sleep(20);
    }
}

const keys = {
    up: '\x1b[A', down: '\x1b[B', right: '\x1b[C', left: '\x1b[D', enter: '\r', esc: '\x1b', ctrlB: '\x02',
    ctrlL: '\x0c', home: '\x1b[H', end: '\x1b[F', f1: '\x1bOP', pgdn: '\x1b[6~', help: '?', s: 's', d: 'd',
    one: '1', two: '2', three: '3', plus: '+', minus: '-', c: 'c', p: 'p', n: 'n', y: 'y', f: 'f',
};
const table = Object.values(keys);

const work = h.WorkDir('headless');
let failures = 0;
let steps = 0;
try {
    for (const run of [{ cols: 80, rows: 24 }, { cols: 80, rows: 25 }, { cols: 120, rows: 30, to: { cols: 100, rows: 40 } }]) {
        const name = `${run.cols}x${run.rows}`;
        const ports = {};
        for (const wire of ['pass', 'lean']) {
            ports[wire] = await h.FreePort();
            h.Start('socat', [`TCP-LISTEN:${ports[wire]},bind=127.0.0.1,reuseaddr`, `EXEC:${korvel} --line 1,nofork`],
                { UI_COM1: 'telnet', UI_COM1_CHARSET: 'utf8', UI_COM1_WIRE: wire, UI_COM1_TERM_CAPS: 'none' },
                path.join(work, `${wire}.log`));
            if (!await h.Listening(ports[wire]))
                throw new Error(`socat for ${wire} did not listen`);
        }
        const pass = new Client(ports.pass, run.cols, run.rows);
        const lean = new Client(ports.lean, run.cols, run.rows);
        let why = await Alike(pass, lean);
        let seed = 26;
        for (let i = 0; i < 90 && why === ''; ++i, ++steps) {
            if (run.to && i === 45) {
                pass.Resize(run.to.cols, run.to.rows);
                lean.Resize(run.to.cols, run.to.rows);
            } else {
                seed = (seed * 1103515245 + 12345) % 2147483648;
                const k = table[seed % table.length];
                pass.Send(k);
                lean.Send(k);
            }
            why = await Alike(pass, lean);
            if (why !== '')
                why = `step ${i + 1} in ${pass.cols}x${pass.rows}: ${why}`;
        }
        if (why !== '') {
            ++failures;
            console.log(`FAIL: ${name}: pass and lean differ in xterm.js: ${why}`);
        }
        // Out through the main menu's Exit.
        for (const k of ['\x1b', '\x1b', '\x1b', 'x', '\r', '\r']) {
            pass.Send(k);
            lean.Send(k);
            await h.sleep(100);
        }
        const until = Date.now() + 10000;
        while ((!pass.closed || !lean.closed) && Date.now() < until)
            await h.sleep(50);
        if (!pass.closed || !lean.closed) {
            ++failures;
            console.log(`FAIL: ${name}: the sessions did not end at Exit`);
        }
        pass.sock.destroy();
        lean.sock.destroy();
        if (why === '')
            console.log(`${name}${run.to ? ` then ${run.to.cols}x${run.to.rows}` : ''}: pass and lean alike at every step`);
    }
} catch (e) {
    ++failures;
    console.log(`FAIL: ${e.stack || e}`);
} finally {
    h.StopAll();
    fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${steps} steps; ${failures === 0 ? 1 : 0} passed, ${failures === 0 ? 0 : 1} failed`);
process.exit(failures === 0 ? 0 : 1);
