// The page by touch alone: a tap is Enter, a tap on a line of the speed menu types its
// digit, a swipe steers; the browser neither zooms, scrolls, selects nor opens a menu.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage, pictureDifference, replay, snapshot } from './harness.mjs';

let launched;
before(async () => { launched = await launchBrowser(); });
after(async () => { await launched?.browser?.close(); });

const kPhone = { viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, phone: true };

// Where screen pixel (x, y) is on the page.
async function onPage(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  return { x: box.x + (x + 0.5) * box.width / 640, y: box.y + (y + 0.5) * box.height / 480 };
}

async function tapAt(page, x, y) {
  const at = await onPage(page, x, y);
  await page.touchscreen.tap(at.x, at.y);
}

// Fingers through the browser's own input pipeline, as a touch screen gives them: each
// step is the places of the fingers down at that moment, or milliseconds of real time.
async function touch(page, steps) {
  const cdp = await page.context().newCDPSession(page);
  let down = 0;
  for (const points of steps) {
    if (typeof points === 'number') {
      await new Promise((resolve) => setTimeout(resolve, points));
      continue;
    }
    const touchPoints = points.map(([x, y], id) => ({ x, y, id }));
    const type = points.length === 0 ? 'touchEnd' : points.length > down ? 'touchStart' : 'touchMove';
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    down = points.length;
  }
  await cdp.detach();
}

// A swipe of 60 CSS pixels from the picture's centre, in five moves.
async function swipe(page, [dx, dy]) {
  const from = await onPage(page, 320, 240);
  const steps = [[[from.x, from.y]]];
  for (let i = 1; i <= 5; ++i) steps.push([[from.x + dx * 12 * i, from.y + dy * 12 * i]]);
  steps.push([]);
  await touch(page, steps);
}

const kDown = [0, 1];
const kRight = [1, 0];
const kUp = [0, -1];

async function expectSameAsNative(page) {
  const shot = await snapshot(page);
  const native = replay(shot.record, shot.passes);
  assert.equal(pictureDifference(shot.rgba, native.rgba), '', `pass ${shot.passes}`);
  return shot;
}

test('a whole game by touch alone, from the start control to the end', { timeout: 60_000 },
     async (t) => {
  if (launched.skip) return t.skip(launched.skip);
  const { page, problems } = await openPage(launched.browser, kPhone);
  await page.tap('#start');
  await page.clock.runFor(100);
  assert.equal(await page.evaluate(() => window.snirkel.state()), 'running');
  assert.equal(await page.evaluate(() => window.snirkel.inputRecord()), 'snirkel replay 3\n',
               'the start tap went on');

  await tapAt(page, 320, 400);  // the title: Enter
  await page.clock.runFor(200);
  await tapAt(page, 600, 88);  // the menu's fifth line, far right of its text
  await page.clock.runFor(200);
  await tapAt(page, 10, 10);  // the level screen: Enter
  await page.clock.runFor(300);
  await swipe(page, kDown);  // the first move
  await page.clock.runFor(500);
  await swipe(page, kRight);
  await page.clock.runFor(300);
  await swipe(page, kUp);
  await page.clock.runFor(300);
  const played = await expectSameAsNative(page);
  assert.match(played.record, /^snirkel replay 3\nkey \d+ 13\nkey \d+ 53\nkey \d+ 13\n(c .*\n)+v \d+\n(c .*\n)*> \d+\n(c .*\n)*\^ \d+\n/);

  // Up into the border; a tap leaves the game-over screen, and one more plays again.
  await page.clock.runFor(2000);
  await tapAt(page, 320, 240);
  await page.clock.runFor(200);
  assert.equal(await page.evaluate(() => window.snirkel.state()), 'ended');
  await expectSameAsNative(page);
  await tapAt(page, 320, 240);
  await page.clock.runFor(100);
  assert.equal(await page.evaluate(() => window.snirkel.state()), 'running');
  assert.deepEqual(problems, []);
});

test('the browser neither zooms, scrolls, selects nor opens a menu', { timeout: 60_000 },
     async (t) => {
  if (launched.skip) return t.skip(launched.skip);
  const { page, problems } = await openPage(launched.browser, kPhone);
  await page.evaluate(() => {
    window.menus = 0;
    window.addEventListener('contextmenu', (event) => {
      if (!event.defaultPrevented) ++window.menus;
    });
  });
  await page.tap('#start');
  await page.clock.runFor(100);
  const centre = await onPage(page, 320, 240);
  const footer = await page.locator('footer').boundingBox();
  // Two fingers spread apart, a fast double tap, a drag over the footer, a long press on it.
  await touch(page, [[[centre.x - 10, centre.y]], [[centre.x - 10, centre.y], [centre.x + 10, centre.y]],
                     [[centre.x - 60, centre.y - 60], [centre.x + 60, centre.y + 60]],
                     [[centre.x - 120, centre.y - 120], [centre.x + 120, centre.y + 120]], []]);
  await page.touchscreen.tap(centre.x, centre.y);
  await page.touchscreen.tap(centre.x, centre.y);
  await touch(page, [[[footer.x + 5, footer.y + 5]], [[footer.x + 5, footer.y - 200]], []]);
  await touch(page, [[[footer.x + footer.width / 2, footer.y + footer.height / 2]], 1500, []]);
  const seen = await page.evaluate(() => ({
    zoom: visualViewport.scale,
    scrolled: [scrollX, scrollY, visualViewport.offsetLeft, visualViewport.offsetTop],
    selected: getSelection().toString(),
    menus: window.menus,
  }));
  assert.deepEqual(seen, { zoom: 1, scrolled: [0, 0, 0, 0], selected: '', menus: 0 });
  assert.deepEqual(problems, []);
});
