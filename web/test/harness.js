// What the browser tests share: a static server for build-web/ on the loopback, headless
// chromium on a phone-sized landscape screen with touch and a device pixel ratio of 3, and the
// page's own record of the game (window.tiltway, see web/page/page.js).
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '..', '..');
const site = process.env.TILTWAY_WEB_DIR || path.join(root, 'build-web');
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.json': 'application/json', '.jsonl': 'application/json', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.data': 'application/octet-stream',
};

// Serves `dir`, with `extra` (url path → {status, body}) answered first: the tests' own files and faults.
function serve(dir = site, extra = {}) {
  return new Promise((resolve) => {
    const server = http.createServer((req, res) => {
      const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      if (extra[url]) {
        const e = extra[url];
        res.writeHead(e.status || 200, { 'Content-Type': e.type || types[path.extname(url)] || 'application/octet-stream' });
        res.end(e.body);
        return;
      }
      // /t/NAME/… is the site again, so a test can put its own files beside the real ones.
      const rel = url.replace(/^\/t\/[^/]+\//, '/');
      const file = path.join(dir, rel.endsWith('/') ? rel + 'index.html' : rel);
      if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        res.writeHead(404);
        res.end('not found');
        return;
      }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Content-Length': fs.statSync(file).size });
      fs.createReadStream(file).pipe(res);
    });
    server.listen(0, '127.0.0.1', () => resolve({ server, base: `http://127.0.0.1:${server.address().port}/` }));
  });
}

const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltway-chromium-'));
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args,
                                           headless: true, protocolTimeout: 600000 });
  browser.on("disconnected", () => { try { fs.rmSync(profile, { recursive: true, force: true, maxRetries: 3 }); } catch (e) {} });
  return browser;
}

// A page on the phone's screen; the game's console lines are kept in page.lines.
async function open(browser, url, viewport = phone) {
  const page = await browser.newPage();
  page.lines = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => page.lines.push('pageerror: ' + e.message));
  await page.emulate({ viewport, userAgent: await browser.userAgent() });
  await page.goto(url);
  return page;
}

// Waits until `fn` (run in the page) gives a truthy value; fails with the page's last lines.
async function until(page, fn, what, seconds = 120, arg) {
  try {
    await page.waitForFunction(fn, { timeout: seconds * 1000, polling: 100 }, arg);
  } catch (e) {
    const state = await page.evaluate(() => {
      const t = window.tiltway || {};
      return { frames: t.frames, exit: t.exit, fatal: t.fatal, errors: (t.errors || []).slice(-8) };
    }).catch(() => ({}));
    throw new Error(`${what}: not within ${seconds} s; page: ${JSON.stringify(state)}; console: ${page.lines.slice(-8).join(' | ')}`);
  }
}

const frames = (page) => page.evaluate(() => window.tiltway.frames);

// The trace the game wrote, one object per frame (after its run has ended).
async function trace(page) {
  const text = await page.evaluate(() => window.tiltway.readTrace());
  if (text === null) throw new Error('the page has no trace');
  return text.split('\n').filter((l) => l).map((l) => JSON.parse(l));
}

module.exports = { root, site, serve, launch, open, until, frames, trace, phone };

// What a screenshot of the page shows, decoded by the browser itself: the share of pixels that
// are not near black, and the number of distinct colours (in steps of 16), over the whole
// picture and over its middle third.
async function picture(page) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (b64) => {
    const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
    const bitmap = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const measure = (x0, y0, w, h) => {
      const d = g.getImageData(x0, y0, w, h).data;
      let lit = 0;
      const colours = new Set();
      for (let i = 0; i < d.length; i += 4) {
        if (d[i] + d[i + 1] + d[i + 2] > 48) lit++;
        colours.add((d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | d[i + 2] >> 4);
      }
      return { lit: lit / (d.length / 4), colours: colours.size };
    };
    const w = bitmap.width, h = bitmap.height;
    return { width: w, height: h, whole: measure(0, 0, w, h), middle: measure(w / 3 | 0, h / 3 | 0, w / 3 | 0, h / 3 | 0) };
  }, png);
}

module.exports.picture = picture;
