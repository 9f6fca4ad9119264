// The pace: 5 microseconds of modelled time a pass, steady, no rush after a stall, and a
// hidden page stands still. On the fake clock, with the page's ticks every 10 ms.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage, startGame } from './harness.mjs';

let launched;
before(async () => { launched = await launchBrowser(); });
after(async () => { await launched?.browser?.close(); });

const kPassesPerMilli = 200;
const kFrameMillis = 10;
const kFramePasses = kFrameMillis * kPassesPerMilli;

const passes = (page) => page.evaluate(() => window.snirkel.passes());

// Makes the page look hidden or shown, as switching tabs does.
function setHidden(page, hidden) {
  return page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', {
      configurable: true, get: () => (hidden ? 'hidden' : 'visible'),
    });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('passes keep to real time, without catching up', { timeout: 60_000 }, async (t) => {
  if (launched.skip) return t.skip(launched.skip);
  const { page, problems } = await openPage(launched.browser);
  await startGame(page);

  const rows = [];
  const measure = async (what, act, low, high) => {
    const before = await passes(page);
    await act();
    const ran = (await passes(page)) - before;
    rows.push({ what, ok: ran >= low && ran <= high, ran });
  };
  await measure('two seconds of play', () => page.clock.runFor(2000),
                2000 * kPassesPerMilli - kFramePasses, 2000 * kPassesPerMilli + kFramePasses);
  // After a stall only a frame's worth, not the five seconds.
  await measure('a five-second stall', () => page.clock.fastForward(5000), 1, 2 * kFramePasses);
  await setHidden(page, true);
  await measure('three seconds hidden', () => page.clock.runFor(3000), 0, 0);
  await setHidden(page, false);
  await measure('shown again for 160 ms', () => page.clock.runFor(160),
                160 * kPassesPerMilli - 2 * kFramePasses, 160 * kPassesPerMilli);

  assert.deepEqual(rows.filter((row) => !row.ok), [], JSON.stringify(rows));
  assert.deepEqual(problems, []);
});
