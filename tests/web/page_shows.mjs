// Loads a page of contrib/web in headless Chromium and waits, in real
// time, until its terminal shows TEXT and its status line STATUS.
// Usage: node page_shows.mjs WEB_DIR URL TEXT STATUS; exit 77 without the
// browser or puppeteer-core.
import * as h from './harness.mjs';

const [webDir, url, text, status] = process.argv.slice(2);
const missing = h.Missing(webDir);
if (missing.length > 0) {
    console.log(`SKIP: not to be had here: ${missing.join(', ')}`);
    process.exit(h.kSkip);
}
const browser = await h.Browser(h.LoadPuppeteer(webDir));
let ok = false;
try {
    const page = await browser.newPage();
    await page.goto(url);
    await h.WaitText(page, text, 30000);
    await page.waitForFunction((s) => document.getElementById('status').textContent === s, { timeout: 30000 }, status);
    ok = true;
} catch (e) {
    console.log(`FAIL: ${e.message}`);
} finally {
    await browser.close();
}
process.exit(ok ? 0 : 1);
