// Browser keys give the desktop's key texts, and the page never acts on the game's keys.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { eachEngine, startGame } from './harness.mjs';

// Key pressed, the bytes the game gets (null: none), whether the page's own action is stopped.
// Characters off the test keyboard's layout come as the key events a layout with them sends.
const kKeys = [
  ['ArrowUp', [0, 72], true],
  ['ArrowLeft', [0, 75], true],
  ['ArrowRight', [0, 77], true],
  ['ArrowDown', [0, 80], true],
  ['Home', [0, 71], true],
  ['PageUp', [0, 73], true],
  ['End', [0, 79], true],
  ['PageDown', [0, 81], true],
  ['Insert', [0, 82], true],
  ['Delete', [0, 83], true],
  ['F1', [0, 59], false],
  ['F10', [0, 68], false],
  ['F12', null, false],
  ['Escape', [27], true],
  ['Tab', [9], true],
  ['Backspace', [8], true],
  [' ', [32], true],
  ['a', [97], true],
  ['Shift+A', [65], true],
  ['Control+a', [1], false],
  ['é', [130], true],
  ['€', null, false],
  ['Shift', null, false],
  ['Enter', [13], true],
];

const kArrowBytes = { '^': [0, 72], 'v': [0, 80], '<': [0, 75], '>': [0, 77] };

eachEngine((engine) => {

test('keys reach the game as on the desktop', { timeout: 60_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const { page, problems } = await engine.open();
  await startGame(page);
  // Listening after the page's own handler, to see what it decided.
  await page.evaluate(() => {
    window.prevented = [];
    window.addEventListener('keydown', (event) => window.prevented.push(event.defaultPrevented));
  });
  const rows = [];
  for (const [key] of kKeys) {
    const before = await page.evaluate(() => window.snirkel.inputRecord().length);
    if ([...key].length === 1 && key.charCodeAt(0) > 0x7F) {
      await page.evaluate((key) => window.dispatchEvent(
          new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true })), key);
    } else {
      await page.press(key);
    }
    const added = await page.evaluate((from) => window.snirkel.inputRecord().slice(from), before);
    // A line "key <gap> <bytes>", or an arrow's own word and its gap.
    const words = added ? added.trim().split(' ') : null;
    const got = words ? (kArrowBytes[words[0]] ?? words.slice(2).map(Number)) : null;
    const stopped = await page.evaluate(() => window.prevented.at(-1));
    rows.push({ key, bytes: got, prevented: stopped });
    await page.clock.runFor(20);
  }
  assert.deepEqual(rows, kKeys.map(([key, bytes, prevented]) => ({ key, bytes, prevented })));
  assert.deepEqual(await problems(), []);
});

test('any key starts the game and is not passed on', { timeout: 60_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const { page } = await engine.open();
  assert.equal(await page.text('#start'), 'Tap, click or press any key to start');
  await page.press('Shift');
  assert.equal(await page.state(), 'ready', 'Shift alone started it');
  await page.press('ArrowDown');
  await page.clock.runFor(100);
  assert.equal(await page.state(), 'running');
  assert.equal(await page.evaluate(() => window.snirkel.inputRecord()), 'snirkel replay 3\n');
  assert.equal(await page.evaluate(() => window.scrollY), 0);
});

});
