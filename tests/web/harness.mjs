// What the browser tests and the benchmark share: korvel served on a
// loopback TCP line by socat, websockify in front of it serving the page,
// Debian's Chromium driven by puppeteer-core, and the page's terminal read
// from xterm.js's buffer. Everything started here is stopped by its pid.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

export const kSkip = 77;
export const kChromium = '/usr/bin/chromium';

// puppeteer-core from the page's own folder, where the set-up installs it;
// null when it is not there.
export function LoadPuppeteer(webDir) {
    try {
        return createRequire(path.resolve(webDir, 'package.json'))('puppeteer-core');
    } catch {
        return null;
    }
}

export function Have(command) {
    return spawnSync('sh', ['-c', `command -v ${command}`]).status === 0;
}

// What cannot be had here: the test skips, saying which.
export function Missing(webDir) {
    const missing = [];
    if (!fs.existsSync(kChromium))
        missing.push('chromium');
    if (!Have('websockify'))
        missing.push('websockify');
    if (!Have('socat'))
        missing.push('socat');
    if (!fs.existsSync(path.join(webDir, 'node_modules', '@xterm', 'xterm', 'lib', 'xterm.js')))
        missing.push('@xterm/xterm (contrib/web/setup.sh)');
    if (LoadPuppeteer(webDir) === null)
        missing.push('puppeteer-core (contrib/web/setup.sh)');
    return missing;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A loopback port nobody listens on now.
export function FreePort() {
    return new Promise((resolve, reject) => {
        const s = net.createServer();
        s.on('error', reject);
        s.listen(0, '127.0.0.1', () => {
            const { port } = s.address();
            s.close(() => resolve(port));
        });
    });
}

// Until something listens on the loopback port (asked of the kernel: a
// connection would be the one a single-connection server serves).
export async function Listening(port, ms = 10000) {
    const until = Date.now() + ms;
    while (Date.now() < until) {
        const r = spawnSync('ss', ['-ltnH', `sport = :${port}`], { encoding: 'utf8' });
        if (r.status === 0 && r.stdout.trim() !== '')
            return true;
        await sleep(50);
    }
    return false;
}

const started = [];
export function Start(command, args, env, log) {
    const out = fs.openSync(log, 'a');
    const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ['ignore', out, out] });
    started.push(child);
    return child;
}

export function StopAll() {
    for (const child of started)
        if (child.exitCode === null && child.signalCode === null)
            child.kill('SIGTERM');
    started.length = 0;
}

// korvel on a loopback TCP line (UI_COM1=stdio under socat, one connection,
// the program on the connection itself), websockify serving the page in
// front of it. Returns the page's URL and the server's child.
export async function Serve(korvel, webDir, work, env = {}) {
    const line = await FreePort();
    const server = Start('socat', [`TCP-LISTEN:${line},bind=127.0.0.1,reuseaddr`, `EXEC:${korvel},nofork`],
        { UI_COM1: 'stdio', UI_COM1_CHARSET: 'utf8', ...env }, path.join(work, 'socat.log'));
    if (!await Listening(line))
        throw new Error('socat did not listen');
    const web = await FreePort();
    Start('websockify', ['--web', webDir, `127.0.0.1:${web}`, `127.0.0.1:${line}`], {},
        path.join(work, 'websockify.log'));
    if (!await Listening(web))
        throw new Error('websockify did not listen');
    return { url: `http://127.0.0.1:${web}/`, server };
}

export async function Browser(puppeteer, width = 900, height = 640) {
    return puppeteer.launch({
        executablePath: kChromium,
        headless: true,
        args: ['--no-sandbox', '--disable-gpu', `--window-size=${width},${height}`],
        defaultViewport: { width, height },
    });
}

// The page's terminal: its rows as text, trailing blanks aside.
export function Rows(page) {
    return page.evaluate(() => {
        const buf = window.korvel.term.buffer.active;
        const rows = [];
        for (let r = 0; r < window.korvel.term.rows; ++r)
            rows.push(buf.getLine(buf.viewportY + r).translateToString(true).replace(/\s+$/, ''));
        return rows;
    });
}

// The reverse-video text of each row, "ROW:text", as vterm_pty prints it.
export function Highlight(page) {
    return page.evaluate(() => {
        const term = window.korvel.term;
        const buf = term.buffer.active;
        const out = [];
        for (let r = 0; r < term.rows; ++r) {
            const line = buf.getLine(buf.viewportY + r);
            let text = '';
            for (let c = 0; c < term.cols; ++c) {
                const cell = line.getCell(c);
                if (cell.isInverse())
                    text += cell.getChars() || ' ';
            }
            if (text !== '')
                out.push(`${r}:${text}`);
        }
        return out;
    });
}

// Until the page has parsed all it received and nothing more came for
// `quiet` ms.
export async function Settle(page, quiet = 150, ms = 10000) {
    const until = Date.now() + ms;
    let last = -1;
    let since = Date.now();
    while (Date.now() < until) {
        const c = await page.evaluate(() => ({ ...window.korvel.counts }));
        if (c.received !== last || c.parsed !== c.received) {
            last = c.received;
            since = Date.now();
        } else if (Date.now() - since >= quiet) {
            return c;
        }
        await sleep(20);
    }
    throw new Error('the page did not settle');
}

export async function WaitText(page, text, ms = 15000) {
    const until = Date.now() + ms;
    while (Date.now() < until) {
        if ((await Rows(page)).some((r) => r.includes(text)))
            return;
        await sleep(50);
    }
    throw new Error(`"${text}" did not show in the page:\n${(await Rows(page)).join('\n')}`);
}

// The centre of a cell (column and row from 1), in the page's pixels.
export async function CellCentre(page, col, row) {
    const box = await page.evaluate(() => {
        const r = document.querySelector('.xterm-screen').getBoundingClientRect();
        return { x: r.left, y: r.top, w: r.width, h: r.height };
    });
    return { x: box.x + (col - 0.5) * box.w / 80, y: box.y + (row - 0.5) * box.h / 25 };
}

// The reference: the same keys typed into korvel on a pty whose terminal is
// libvterm (vterm_pty), a screen and its highlight after each step.
export function Reference(vtermPty, korvel, steps, work, env = {}) {
    const script = ['wait Selection?'];
    for (const s of steps)
        script.push(s.pty, 'screen', 'highlight');
    script.push('end');
    const file = path.join(work, 'reference.script');
    fs.writeFileSync(file, script.join('\n') + '\n');
    const envText = Object.entries({ UI_COM1: 'stdio', UI_COM1_CHARSET: 'utf8', ...env })
        .map(([k, v]) => `${k}=${v}`).join(' ');
    const r = spawnSync(vtermPty, ['80', '25', file, `${envText} exec ${korvel}`], { encoding: 'utf8', timeout: 120000 });
    const blocks = {};
    let current = null;
    for (const line of r.stdout.split('\n')) {
        const m = /^--- (screen|highlight) (\d+)$/.exec(line);
        if (m) {
            current = [];
            blocks[`${m[1]} ${m[2]}`] = current;
        } else if (/^(status |step |at the end)/.test(line)) {
            current = null;
        } else if (current !== null) {
            current.push(line);
        }
    }
    // Step i's blocks: the script's lines 2 + 3i (screen) and 3 + 3i.
    return steps.map((_, i) => ({
        rows: (blocks[`screen ${3 + 3 * i}`] || []).map((l) => l.replace(/\s+$/, '')),
        highlight: (blocks[`highlight ${4 + 3 * i}`] || []).filter((l) => l !== ''),
    }));
}

export function WorkDir(name) {
    return fs.mkdtempSync(path.join(os.tmpdir(), `ui-${name}.`));
}
