// The same scripted run played by the native headless runner and by the browser gives the same
// run: the same trace, byte for byte.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const h = require('./harness.js');

const runner = process.env.TILTWAY_RUNNER || path.join(h.root, 'build', 'runner');
const script = fs.readFileSync(path.join(h.root, 'tests', 'e2e', 'fixtures', 'run_20s.jsonl'));
const frames = 1420;
const watches = ['RunController.runDistance', 'RunController.runOver', 'Runner:Transform.position', 'Prefs.*'];

test('a scripted run gives the same run in the browser as in the native build', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltway-native-'));
  fs.writeFileSync(path.join(dir, 'input.jsonl'), script);
  execFileSync(runner, ['--headless', '--scene', 'game', '--seed', '3', '--frames', String(frames), '--screen', '1024x768',
                        '--prefs', path.join(dir, 'prefs.json'), '--input', path.join(dir, 'input.jsonl'),
                        '--trace', path.join(dir, 'trace.jsonl'), ...watches.flatMap((w) => ['--watch', w])]);
  const native = fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').split('\n').filter((l) => l);
  fs.rmSync(dir, { recursive: true, force: true });

  const site = await h.serve(h.site, { '/t/run/input.jsonl': { body: script } });
  const browser = await h.launch();
  try {
    const page = await h.open(browser, site.base + `t/run/?scene=game&seed=3&frames=${frames}&screen=1024x768` +
                                       '&dt=0.016666668&input=input.jsonl&trace=1' + watches.map((w) => '&watch=' + w).join(''));
    await h.until(page, () => window.tiltway.exit !== null, 'the browser plays the run', 300);
    assert.strictEqual(await page.evaluate(() => window.tiltway.exit), 0, page.lines.slice(-5).join('\n'));
    const web = (await page.evaluate(() => window.tiltway.readTrace())).split('\n').filter((l) => l);
    assert.strictEqual(web.length, native.length);
    // The run's end first (its distance, the score on the screen, the coins stored), then every
    // frame of the trace, byte for byte.
    const end = (t) => {
      const f = JSON.parse(t[t.length - 1]);
      return { distance: f.values['RunController.runDistance'], coins: f.values['Prefs.coins'],
               score: f.gui.map((g) => g.text).filter((t) => /Score/.test(t)) };
    };
    assert.deepStrictEqual(end(web), end(native));
    for (let f = 0; f < native.length; ++f) assert.strictEqual(web[f], native[f], `frame ${f}`);
  } finally {
    await browser.close();
    site.server.close();
  }
});
