// The game played in the browser as a person plays it: a finger on Play, the device tilted,
// the tab hidden, the progress kept across a reload, and the autopilot's whole run.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const h = require('./harness.js');

let browser, site;
test.before(async () => {
  site = await h.serve();
  browser = await h.launch();
});
test.after(async () => {
  await browser.close();
  site.server.close();
});

// The game on a fixed 1024 × 768 screen and frame time, so positions and times are the native
// build's; Play's button is at (262, 434) to (362, 464) there, from the top left.
const fixed = 'screen=1024x768&dt=0.016666668&seed=7';
const css = (px) => px / h.phone.deviceScaleFactor;

async function pressPlay(page) {
  await page.touchscreen.touchStart(css(312), css(449));
  await new Promise((r) => setTimeout(r, 150));
  await page.touchscreen.touchEnd();
}

test('Play pressed by a real touch starts a run, and tilting the device steers the runner', async () => {
  const page = await h.open(browser, site.base + `?scene=menu&${fixed}&frames=900&trace=1` +
                                     '&watch=RunController.runDistance&watch=Runner:Transform.position');
  await h.until(page, () => window.tiltway.frames >= 90, 'the menu is up');
  await pressPlay(page);
  await h.until(page, () => window.tiltway.frames >= 400, 'the run goes');
  const tilt = (y) => page.evaluate((ay) => {
    window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
      accelerationIncludingGravity: { x: 0, y: ay, z: -9.80665 * 0.8 }, interval: 16 }));
  }, y);
  // Rolled to the right (the screen's right end lowered, the device's -y edge as it is held).
  for (let i = 0; i < 10; ++i) await tilt(9.80665 * 0.55);
  const rolled = await h.frames(page);
  await h.until(page, () => window.tiltway.exit !== null, 'the run ends its frames');
  assert.strictEqual(await page.evaluate(() => window.tiltway.exit), 0);
  const frames = await h.trace(page);
  const game = frames.filter((f) => f.scene === 'game');
  assert.ok(game.length > 300, 'the touch on Play led to the game: scenes ' + [...new Set(frames.map((f) => f.scene))]);
  assert.ok(game[game.length - 1].values['RunController.runDistance'] > 0, 'the runner ran');
  const x = (f) => f.values['Runner:Transform.position'][0];
  const before = game.filter((f) => f.frame < rolled - 5), after = game.filter((f) => f.frame > rolled + 60);
  assert.ok(before.length && after.length);
  assert.ok(x(after[after.length - 1]) > x(before[before.length - 1]) + 1,
            `rolling right moves the runner right: x ${x(before[before.length - 1])} → ${x(after[after.length - 1])}`);
  await page.close();
});

test('hiding the tab pauses a run', async () => {
  const page = await h.open(browser, site.base + `?scene=game&${fixed}&frames=360&trace=1&watch=RunController.gamePaused` +
                                     '&watch=RunController.runDistance');
  await h.until(page, () => window.tiltway.frames >= 200, 'the run goes');
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  const hidden = await h.frames(page);
  await h.until(page, () => window.tiltway.exit !== null, 'the game ends its frames');
  const frames = await h.trace(page);
  const at = (f) => frames[f].values;
  assert.strictEqual(at(hidden - 20)['RunController.gamePaused'], false);
  assert.strictEqual(at(frames.length - 1)['RunController.gamePaused'], true, 'the run paused');
  // Paused, the runner goes no further.
  assert.strictEqual(at(frames.length - 1)['RunController.runDistance'], at(hidden + 20)['RunController.runDistance']);
  await page.close();
});

test('the autopilot plays a whole run, and its coins are there after a reload', async () => {
  const page = await h.open(browser, site.base + `?autoplay&runs=1&${fixed}`);
  await h.until(page, () => window.tiltway.exit !== null, 'the autopilot plays its run', 600);
  assert.strictEqual(await page.evaluate(() => window.tiltway.exit), 0);
  const out = await page.evaluate(() => window.tiltway.output.join('\n'));
  const run = /run 1: distance (\d+), score (\d+), coins (\d+)/.exec(out);
  assert.ok(run, 'the autopilot reports its run: ' + out);
  assert.ok(Number(run[1]) > 0);
  // The store has taken the write before the page goes.
  await h.until(page, () => (window.tiltway.Module.tiltwaySaved || 0) > 0, 'the progress is stored', 30);
  await page.goto(site.base + `?scene=menu&${fixed}&frames=30&trace=1`);
  await h.until(page, () => window.tiltway && window.tiltway.exit !== null, 'the menu after the reload');
  const frames = await h.trace(page);
  const texts = frames[frames.length - 1].gui.map((g) => g.text);
  assert.ok(texts.includes('Coins: ' + run[3]), `the ${run[3]} coins are kept: ${texts.join(', ')}`);
  await page.close();
});
