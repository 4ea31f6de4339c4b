// The page itself: it loads, draws the menu on a phone's screen, and says what is wrong when it
// cannot.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const h = require('./harness.js');

let browser, site;
test.before(async () => {
  site = await h.serve(h.site, {
    '/t/broken/runner.data': { body: Buffer.alloc(1000) },
  });
  browser = await h.launch();
});
test.after(async () => {
  await browser.close();
  site.server.close();
});

test('the game reaches its menu and draws it at the device pixel ratio', async () => {
  const page = await h.open(browser, site.base + '?trace=1&frames=480&watch=Main%20Camera:Camera.aspect');
  // The picture while the menu is up: once the program ends, its canvas goes with it.
  await h.until(page, () => window.tiltway.frames >= 450, 'the menu shows');
  const shot = await h.picture(page);
  await h.until(page, () => window.tiltway.exit !== null, 'the game ends its 480 frames');
  assert.strictEqual(await page.evaluate(() => window.tiltway.exit), 0);
  const frames = await h.trace(page);
  assert.strictEqual(frames.length, 480);
  const last = frames[frames.length - 1];
  assert.strictEqual(last.scene, 'menu');
  const texts = last.gui.map((g) => g.text);
  assert.ok(texts.includes('Play'), 'the menu has its Play button: ' + texts.join(', '));
  // The picture: the phone's 844 × 390 points at three pixels a point, neither blank nor flat.
  assert.deepStrictEqual([shot.width, shot.height], [844 * 3, 390 * 3]);
  assert.ok(shot.whole.lit > 0.9, 'the picture is drawn: ' + JSON.stringify(shot));
  assert.ok(shot.middle.colours > 50, 'the menu and the scene behind it show: ' + JSON.stringify(shot));
  // The game's screen is the canvas's pixels, not its CSS size: the camera takes its shape.
  assert.ok(Math.abs(last.values['Main Camera:Camera.aspect'] - 2532 / 1170) < 1e-3, JSON.stringify(last.values));
  await page.close();
});

test('a damaged data file is said on the page', async () => {
  const page = await h.open(browser, site.base + 't/broken/');
  // That folder serves the real page and program with a cut data file.
  await h.until(page, () => window.tiltway && window.tiltway.fatal, 'the page says the data is damaged', 60);
  assert.match(await page.evaluate(() => window.tiltway.fatal), /data file is damaged/);
  await page.close();
});
