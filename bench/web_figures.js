// The browser build's figures: its download compressed, its start to the first menu frame, and
// the frame time of a run and of each demo scene in headless chromium (software GL) beside the
// native build's offscreen on llvmpipe, each scene run in turn by both.
//   node bench/web_figures.js [FRAMES] [SCENE…]     (after make web and make build)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const h = require('../web/test/harness.js');

const frames = Number(process.argv[2]) || 300;
const scenes = process.argv.length > 3 ? process.argv.slice(3)
  : JSON.parse(fs.readFileSync(path.join(h.site, 'scenes.json'), 'utf8')).filter((s) => s !== 'launch');
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s.length ? s[(s.length - 1) >> 1] : NaN; };

function download() {
  const files = ['index.html', 'page.js', 'page.css', 'runner.js', 'runner.wasm', 'runner.data'];
  let raw = 0, gz = 0, br = 0;
  for (const f of files) {
    const bytes = fs.readFileSync(path.join(h.site, f));
    raw += bytes.length;
    gz += zlib.gzipSync(bytes, { level: 9 }).length;
    br += zlib.brotliCompressSync(bytes).length;
  }
  const mb = (n) => (n / 1048576).toFixed(2) + ' MB';
  console.log(`download (${files.join(', ')}): ${mb(raw)} as built, ${mb(gz)} gzip -9, ${mb(br)} brotli (goal: under 8 MB)`);
}

// Each frame's engine time from the trace's figures, past the first 30 (loading, first uploads).
const frameMs = (lines) => median(lines.slice(30).map((l) => JSON.parse(l).stats.frameMs));

function nativeFrames(scene) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltway-bench-'));
  execFileSync(path.join(h.root, 'build', 'runner'), ['--headless', '--render', '--scene', scene, '--frames', String(frames),
    '--screen', '1024x768', '--prefs', path.join(dir, 'p.json'), '--trace', path.join(dir, 't.jsonl'), '--trace-stats'],
    { stdio: 'ignore' });
  const lines = fs.readFileSync(path.join(dir, 't.jsonl'), 'utf8').split('\n').filter((l) => l);
  fs.rmSync(dir, { recursive: true, force: true });
  return frameMs(lines);
}

async function main() {
  download();
  const site = await h.serve();
  const browser = await h.launch();
  try {
    const starts = [];
    for (let i = 0; i < 3; ++i) {
      const page = await h.open(browser, site.base + '?scene=menu&frames=5');
      await h.until(page, () => window.tiltway.exit !== null, 'the menu');
      starts.push(await page.evaluate(() => window.tiltway.firstFrameMs));
      await page.close();
    }
    console.log(`start, opening the page to the first menu frame (loopback): median ${median(starts).toFixed(0)} ms of ` +
                `${starts.map((s) => s.toFixed(0)).join(', ')}`);
    console.log(`frame time (engine's frame, median of ${frames - 30} frames at 1024x768): browser / native`);
    for (const scene of scenes) {
      const page = await h.open(browser, site.base + `?scene=${scene}&frames=${frames}&screen=1024x768&trace=1&stats`);
      await h.until(page, () => window.tiltway.exit !== null, scene, 600);
      const intervals = await page.evaluate(() => window.tiltway.frameIntervals || []);
      const web = frameMs((await page.evaluate(() => window.tiltway.readTrace())).split('\n').filter((l) => l));
      await page.close();
      const native = nativeFrames(scene);
      console.log(`  ${scene.padEnd(12)} ${web.toFixed(2)} ms / ${native.toFixed(2)} ms = ${(web / native).toFixed(2)}x` +
                  (intervals.length ? `  (browser frame to frame: ${median(intervals).toFixed(1)} ms)` : ''));
    }
  } finally {
    await browser.close();
    site.server.close();
  }
}
main().catch((e) => { console.error(e); process.exit(1); });
