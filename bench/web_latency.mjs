// Key to rendered in a web browser: the page of contrib/web in Debian's
// headless Chromium (puppeteer-core), through websockify to korvel on a
// loopback TCP line (UI_COM1=stdio, --line 1), in pass and in lean mode.
// For each of KEYS Down keys in the main menu: from the key's keydown in the
// page to the first frame xterm.js renders after the answer arrived, and the
// bytes the answer took. Prints the median and the 90th percentile of each
// mode. On a screen a browser renders once an animation frame, so there a
// frame (16.7 ms at 60 Hz) is the floor of every figure; headless Chromium
// has no display to wait for, and shows what the rest costs.
// Usage: node bench/web_latency.mjs KORVEL [KEYS]   (run from the tree)
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as h from '../tests/web/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.join(here, '..', 'contrib', 'web');
const [korvel, keysArg] = process.argv.slice(2);
const keys = Number(keysArg || 100);
const missing = h.Missing(webDir);
if (!korvel || missing.length > 0) {
    console.log(korvel ? `cannot measure here: ${missing.join(', ')} missing` : 'usage: web_latency.mjs KORVEL [KEYS]');
    process.exit(korvel ? h.kSkip : 2);
}
const puppeteer = h.LoadPuppeteer(webDir);

function Percentile(sorted, p) {
    return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

async function Measure(browser, wire) {
    const work = h.WorkDir(`latency-${wire}`);
    const { url } = await h.Serve(`${korvel} --line 1`, webDir, work, { UI_COM1_WIRE: wire });
    const page = await browser.newPage();
    await page.goto(url);
    await h.WaitText(page, '? for Help');
    await h.Settle(page, 300);
    await page.focus('.xterm-helper-textarea');
    // In the page: each keydown starts a measurement that the first render
    // after new bytes arrived ends.
    await page.evaluate(() => {
        const k = window.korvel;
        k.samples = [];
        let pending = null;
        document.addEventListener('keydown', () => {
            pending = { t0: performance.now(), from: k.counts.received };
        }, true);
        k.term.onRender(() => {
            if (pending !== null && k.counts.parsed > pending.from) {
                k.samples.push({ ms: performance.now() - pending.t0, bytes: k.counts.parsed - pending.from });
                pending = null;
            }
        });
    });
    for (let i = 0; i < keys; ++i) {
        await page.keyboard.press('ArrowDown');
        await h.Settle(page, 60);
    }
    const samples = await page.evaluate(() => window.korvel.samples);
    const counts = await page.evaluate(() => window.korvel.counts);
    await page.close();
    h.StopAll();
    const ms = samples.map((s) => s.ms).sort((a, b) => a - b);
    return {
        n: samples.length,
        median: Percentile(ms, 0.5),
        p90: Percentile(ms, 0.9),
        bytes: samples.reduce((a, s) => a + s.bytes, 0) / Math.max(1, samples.length),
        total: counts.received,
    };
}

const browser = await h.Browser(puppeteer);
try {
    console.log(`key to rendered in headless Chromium, ${keys} Down keys a mode ` +
                '(on a screen one animation frame, 16.7 ms at 60 Hz, is the floor; headless waits for no display):');
    for (const wire of ['pass', 'lean']) {
        const r = await Measure(browser, wire);
        console.log(`${wire}: median ${r.median.toFixed(1)} ms, p90 ${r.p90.toFixed(1)} ms, ` +
                    `${Math.round(r.bytes)} bytes a key (${r.n} keys measured)`);
    }
} finally {
    await browser.close();
    h.StopAll();
}
