// The pace: 5 microseconds of modelled time a pass, steady, no rush after a stall, a hidden
// page stands still, and nothing runs while the game waits on a key. On the fake clock. The
// pass count moves when the machine wakes (at each step, 20001 passes apart at speed 5), so
// a count taken between steps lags real time by up to a step.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { eachEngine, play, setHidden, startGame } from './harness.mjs';

const kPassesPerMilli = 200;
const kStepPasses = 20001;

const passes = (page) => page.evaluate(() => window.snirkel.passes());


eachEngine((engine) => {

test('passes keep to real time, without catching up', { timeout: 60_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const { page, problems } = await engine.open();
  await startGame(page);

  const rows = [];
  const measure = async (what, act, low, high) => {
    const before = await passes(page);
    await act();
    const ran = (await passes(page)) - before;
    rows.push({ what, ok: ran >= low && ran <= high, ran });
  };
  await measure('ten seconds on the title', () => page.clock.runFor(10_000), 0, 0);
  await play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowDown', 50]]);
  await measure('two seconds of play', () => page.clock.runFor(2000),
                2000 * kPassesPerMilli - kStepPasses, 2000 * kPassesPerMilli + kStepPasses);
  // After a stall only the step that was due, not the five seconds.
  await measure('a five-second stall', () => page.clock.fastForward(5000), 1, kStepPasses);
  await setHidden(page, true);
  await measure('three seconds hidden', () => page.clock.runFor(3000), 0, 0);
  await setHidden(page, false);
  await measure('shown again for 160 ms', () => page.clock.runFor(160),
                1, 160 * kPassesPerMilli);

  assert.deepEqual(rows.filter((row) => !row.ok), [], JSON.stringify(rows));
  assert.deepEqual(await problems(), []);
});

});
