// A game in the page, checked against the same run on the native machine: the canvas pixel
// for pixel, and the checkpoint file in the page's storage byte for byte.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage, pictureDifference, play, replay, snapshot, startGame,
         storedFile } from './harness.mjs';

let launched;
before(async () => { launched = await launchBrowser(); });
after(async () => { await launched?.browser?.close(); });

// The page's picture and stored checkpoint against the native replay of its input record.
async function expectSameAsNative(page) {
  const shot = await snapshot(page);
  assert.equal(`${shot.width}x${shot.height}`, '640x480');
  const native = replay(shot.record, shot.passes);
  const difference = pictureDifference(shot.rgba, native.rgba);
  assert.equal(difference, '', `the canvas differs from the native screen at pass ${shot.passes}`);
  return { shot, native };
}

test('a game at speed 5 looks and checkpoints as on the desktop', { timeout: 60_000 }, async (t) => {
  if (launched.skip) return t.skip(launched.skip);
  const { page, problems } = await openPage(launched.browser);
  await startGame(page);
  await play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowRight', 1000]]);

  const { shot, native } = await expectSameAsNative(page);
  assert.match(shot.record, /^key \d+ 13\nkey \d+ 53\nkey \d+ 13\n(clock .*\n)+key \d+ 0 77\n$/);
  // About ten steps of 20001 passes went by after the arrow.
  assert.ok(shot.passes > 9 * 20001, `only ${shot.passes} passes`);
  assert.ok(native.checkpoint?.length > 0, 'the native run wrote no checkpoint file');
  const stored = await storedFile(page, shot.checkpointPath);
  assert.ok(stored, `no ${shot.checkpointPath} in the page's IndexedDB`);
  assert.equal(stored.toString('latin1'), native.checkpoint.toString('latin1'));
  assert.deepEqual(problems, []);
});

test('the end shows a line under the picture and a key plays again', { timeout: 60_000 }, async (t) => {
  if (launched.skip) return t.skip(launched.skip);
  const { page, problems } = await openPage(launched.browser);
  await startGame(page);
  // Straight on to the right until the game stops; Enter leaves the game-over screen.
  await play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowRight', 8000]]);
  if (await page.evaluate(() => window.snirkel.state()) === 'running') {
    await play(page, [['Enter', 200]]);
  }
  assert.equal(await page.evaluate(() => window.snirkel.state()), 'ended');
  assert.equal(await page.textContent('#ended'), 'Game ended - press any key to play again');
  const line = await page.locator('#ended').boundingBox();
  const picture = await page.locator('#screen').boundingBox();
  assert.ok(line.y >= picture.y + picture.height, 'the line is drawn over the picture');
  await expectSameAsNative(page);

  await play(page, [['x', 300]]);
  assert.equal(await page.evaluate(() => window.snirkel.state()), 'running');
  assert.equal(await page.textContent('#ended'), '');
  const { shot } = await expectSameAsNative(page);
  assert.equal(shot.record, '', 'the key that restarts is not the new game\'s');
  assert.ok(shot.passes > 0 && shot.passes <= 300 * 200, `${shot.passes} passes in a fresh run`);
  assert.deepEqual(problems, []);
});
