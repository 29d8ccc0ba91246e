// korvel in a web browser: the page of contrib/web (xterm.js, 80 x 25, the
// PC's colours) in Debian's headless Chromium, driven by puppeteer-core,
// talking through Debian's websockify to korvel on a loopback TCP line
// (UI_COM1=stdio under socat, mouse on). A walk typed into the page (the
// start-up dialogue with a Backspace, cursor, Home, End, Page and function
// keys, clicks on menu lines and a box's button, ^L) shows, at every step,
// the screen and highlight libvterm shows for the same keys on a pty; the
// wheel moves the highlight; the connection closing at Exit shows on the
// page's status line. Exits 77 when Chromium, websockify or the page's npm
// packages cannot be had.
// Usage: node browser_test.mjs KORVEL VTERM_PTY WEB_DIR
import fs from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';

const [korvel, vtermPty, webDir] = process.argv.slice(2);
const missing = h.Missing(webDir);
if (missing.length > 0) {
    console.log(`SKIP: not to be had here: ${missing.join(', ')}`);
    process.exit(h.kSkip);
}
const puppeteer = h.LoadPuppeteer(webDir);
const work = h.WorkDir('browser');
const env = { UI_COM1_MOUSE: 'on' };

const key = (name, pty) => ({ what: name, pty: `key ${pty ?? name}`, page: (p) => p.keyboard.press(name) });
const text = (t) => ({ what: `"${t}"`, pty: `text ${t}`, page: (p) => p.keyboard.type(t) });
const ctrl = (letter) => ({
    what: `^${letter.toUpperCase()}`,
    pty: `key C-${letter}`,
    page: async (p) => {
        await p.keyboard.down('Control');
        await p.keyboard.press(`Key${letter.toUpperCase()}`);
        await p.keyboard.up('Control');
    },
});
const click = (col, row) => ({
    what: `a click on ${col},${row}`,
    pty: `key click:${col},${row}`,
    page: async (p) => {
        const at = await h.CellCentre(p, col, row);
        await p.mouse.click(at.x, at.y);
    },
});

const steps = [
    text('7'), key('Backspace', 'BSpace'), text('2'), key('Enter'), text('1'), key('Enter'),
    key('ArrowDown', 'Down'), key('ArrowDown', 'Down'), key('F1'), key('F5'), key('F10'), key('F12'),
    key('End'), key('Home'), key('PageDown'), key('PageUp'), key('Insert'), key('Delete'),
    key('Enter'), text('a'), key('Escape'),
    click(6, 8), click(29, 8), click(6, 8), click(50, 14), click(56, 14),
    key('ArrowDown', 'Down'), key('ArrowDown', 'Down'), key('Enter'), key('ArrowRight', 'Right'), key('Enter'),
    text('s'), key('Enter'), key('ArrowDown', 'Down'), key('Enter'), key('Escape'), key('Escape'),
    ctrl('l'), ctrl('b'), text('?'), key('Escape'), key('Home'),
];

let failures = 0;
function Check(ok, what) {
    if (!ok) {
        ++failures;
        console.log(`FAIL: ${what}`);
    }
    return ok;
}

let browser = null;
try {
    const reference = h.Reference(vtermPty, korvel, steps, work, env);
    Check(reference.every((r) => r.rows.length === 25), 'the reference walk on libvterm did not run through');
    const { url, server } = await h.Serve(korvel, webDir, work, env);
    browser = await h.Browser(puppeteer);
    const page = await browser.newPage();
    await page.goto(url);
    await h.WaitText(page, 'Selection?');
    Check(await page.evaluate(() => window.korvel.term.cols === 80 && window.korvel.term.rows === 25),
        'the page is not 80 x 25');
    const theme = await page.evaluate(() => window.korvel.term.options.theme);
    Check(theme.blue === '#0000AA' && theme.cyan === '#00AAAA' && theme.brightWhite === '#FFFFFF',
        'the page does not set the PC colours');
    await page.focus('.xterm-helper-textarea');
    for (let i = 0; i < steps.length; ++i) {
        await steps[i].page(page);
        await h.Settle(page);
        const rows = await h.Rows(page);
        const high = await h.Highlight(page);
        const want = reference[i];
        const same = JSON.stringify(rows) === JSON.stringify(want.rows);
        const sameHigh = JSON.stringify(high) === JSON.stringify(want.highlight);
        if (!Check(same && sameHigh, `step ${i + 1} (${steps[i].what}): the page shows otherwise than libvterm`)) {
            const at = rows.findIndex((r, k) => r !== want.rows[k]);
            console.log(`  first row that differs: ${at}\n  page:     ${rows[at]}\n  libvterm: ${want.rows[at]}`);
            console.log(`  highlight: page ${JSON.stringify(high)}, libvterm ${JSON.stringify(want.highlight)}`);
            break;
        }
    }
    // The wheel over the main menu moves its highlight down, then back up.
    const before = await h.Highlight(page);
    const over = await h.CellCentre(page, 12, 10);
    await page.mouse.move(over.x, over.y);
    await page.mouse.wheel({ deltaY: 120 });
    await h.Settle(page);
    const down = await h.Highlight(page);
    Check(down.length > 0 && before.length > 0 && parseInt(down[0]) > parseInt(before[0]),
        `the wheel did not move the highlight down: ${JSON.stringify(before)} then ${JSON.stringify(down)}`);
    await page.mouse.wheel({ deltaY: -120 });
    await h.Settle(page);
    const up = await h.Highlight(page);
    Check(up.length > 0 && parseInt(up[0]) < parseInt(down[0]), 'the wheel did not move the highlight up');
    // Exit: the program ends, the connection closes, the page says so.
    await page.keyboard.type('x');
    await page.keyboard.press('Enter');
    await h.WaitText(page, 'Do you really want to exit?').catch(() => {});
    await page.keyboard.press('Enter');
    const closed = await page.waitForFunction(
        () => document.getElementById('status').textContent.startsWith('Connection closed'), { timeout: 15000 })
        .then(() => true, () => false);
    Check(closed, 'the page does not say the connection closed at Exit');
    const status = await new Promise((resolve) => {
        if (server.exitCode !== null)
            resolve(server.exitCode);
        server.on('exit', (code) => resolve(code));
        setTimeout(() => resolve('still running'), 10000);
    });
    Check(status === 0, `korvel ended with ${status}`);
    console.log(`${steps.length} steps, the page as libvterm at each; ${failures === 0 ? 'all' : 'not all'} checks passed`);
} catch (e) {
    ++failures;
    console.log(`FAIL: ${e.stack || e}`);
    for (const log of ['socat.log', 'websockify.log'])
        if (fs.existsSync(path.join(work, log)))
            console.log(`--- ${log}:\n${fs.readFileSync(path.join(work, log), 'utf8').slice(-2000)}`);
} finally {
    if (browser)
        await browser.close();
    h.StopAll();
    fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${failures === 0 ? 1 : 0} passed, ${failures === 0 ? 0 : 1} failed`);
process.exit(failures === 0 ? 0 : 1);
