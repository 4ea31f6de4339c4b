// Every demo scene by its address: it loads and draws, and WebGL reports no error.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness.js');

const scenes = JSON.parse(fs.readFileSync(path.join(h.site, 'scenes.json'), 'utf8'));

let browser, site;
test.before(async () => {
  site = await h.serve();
  browser = await h.launch();
});
test.after(async () => {
  await browser.close();
  site.server.close();
});

test('the chooser lists every scene', () => {
  const shipped = fs.readdirSync(path.join(h.root, 'scenes')).filter((f) => f.endsWith('.scene.json'));
  assert.deepStrictEqual([...scenes].sort(), shipped.map((f) => f.replace('.scene.json', '')).sort());
});

for (const scene of scenes) {
  test(`scene ${scene} loads and draws without a GL error`, async () => {
    const page = await h.open(browser, site.base + `?scene=${scene}&frames=90&dt=0.016666668`);
    await h.until(page, () => window.tiltway.frames >= 80, 'the scene draws');
    const shot = await h.picture(page);
    await h.until(page, () => window.tiltway.exit !== null, 'the scene ends its frames');
    assert.strictEqual(await page.evaluate(() => window.tiltway.exit), 0, page.lines.slice(-5).join('\n'));
    assert.ok(shot.whole.colours > 8, 'the scene is drawn: ' + JSON.stringify(shot));
    const glErrors = page.lines.filter((l) => /GL_INVALID|GL ERROR|WebGL: INVALID/.test(l));
    assert.deepStrictEqual(glErrors, []);
    await page.close();
  });
}
