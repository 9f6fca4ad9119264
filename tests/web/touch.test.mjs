// The page by touch alone: a tap is Enter, a tap on a line of the speed menu types its
// digit, a swipe steers; the browser neither zooms, scrolls, selects nor opens a menu.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { eachEngine, pictureDifference, replay, snapshot } from './harness.mjs';

const kPhone = { viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, phone: true };

// Where screen pixel (x, y) is on the page.
async function onPage(page, x, y) {
  const box = await page.box('#screen');
  return { x: box.x + (x + 0.5) * box.width / 640, y: box.y + (y + 0.5) * box.height / 480 };
}

async function tapAt(page, x, y) {
  const at = await onPage(page, x, y);
  await page.touch([[[at.x, at.y]], []]);
}

async function tapOn(page, selector) {
  const box = await page.box(selector);
  await page.touch([[[box.x + box.width / 2, box.y + box.height / 2]], []]);
}

// A swipe of 60 CSS pixels from the picture's centre, in five moves.
async function swipe(page, [dx, dy]) {
  const from = await onPage(page, 320, 240);
  const steps = [[[from.x, from.y]]];
  for (let i = 1; i <= 5; ++i) steps.push([[from.x + dx * 12 * i, from.y + dy * 12 * i]]);
  steps.push([]);
  await page.touch(steps);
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

eachEngine((engine) => {

// Whether the engine gives touches; what it lacks of a phone is said.
function canTouch(t) {
  if (engine.cannot(t, 'touch')) {
    t.skip(`${engine.name} cannot: ${engine.launched.cannot.touch}`);
    return false;
  }
  engine.cannot(t, 'phone');
  return true;
}

test('a whole game by touch alone, from the start control to the end', { timeout: 60_000 },
     async (t) => {
  if (engine.skipped(t) || !canTouch(t)) return;
  const { page, problems } = await engine.open(kPhone);
  await tapOn(page, '#start');
  await page.clock.runFor(100);
  assert.equal(await page.state(), 'running');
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
  assert.equal(await page.state(), 'ended');
  await expectSameAsNative(page);
  await tapAt(page, 320, 240);
  await page.clock.runFor(100);
  assert.equal(await page.state(), 'running');
  assert.deepEqual(await problems(), []);
});

test('the browser neither zooms, scrolls, selects nor opens a menu', { timeout: 60_000 },
     async (t) => {
  if (engine.skipped(t) || !canTouch(t)) return;
  const { page, problems } = await engine.open(kPhone);
  await page.evaluate(() => {
    window.menus = 0;
    window.addEventListener('contextmenu', (event) => {
      if (!event.defaultPrevented) ++window.menus;
    });
  });
  await tapOn(page, '#start');
  await page.clock.runFor(100);
  const centre = await onPage(page, 320, 240);
  const footer = await page.box('footer');
  // Two fingers spread apart, a fast double tap, a drag over the footer, a long press on it.
  await page.touch([[[centre.x - 10, centre.y]], [[centre.x - 10, centre.y], [centre.x + 10, centre.y]],
                     [[centre.x - 60, centre.y - 60], [centre.x + 60, centre.y + 60]],
                     [[centre.x - 120, centre.y - 120], [centre.x + 120, centre.y + 120]], []]);
  await page.touch([[[centre.x, centre.y]], []]);
  await page.touch([[[centre.x, centre.y]], []]);
  await page.touch([[[footer.x + 5, footer.y + 5]], [[footer.x + 5, footer.y - 200]], []]);
  await page.touch([[[footer.x + footer.width / 2, footer.y + footer.height / 2]], 1500, []]);
  const seen = await page.evaluate(() => ({
    zoom: visualViewport.scale,
    scrolled: [scrollX, scrollY, visualViewport.offsetLeft, visualViewport.offsetTop],
    selected: getSelection().toString(),
    menus: window.menus,
  }));
  assert.deepEqual(seen, { zoom: 1, scrolled: [0, 0, 0, 0], selected: '', menus: 0 });
  assert.deepEqual(await problems(), []);
});

});
