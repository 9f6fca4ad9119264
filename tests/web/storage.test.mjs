// Drive C: in the page's storage: kept in IndexedDB across visits, in memory when refused.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { eachEngine, play, startGame, storedFile } from './harness.mjs';

// A page whose snake has made its first steps down at speed 5.
async function openPlaying(engine, options) {
  const opened = await engine.open(options);
  await startGame(opened.page);
  await play(opened.page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowDown', 500]]);
  return opened;
}

eachEngine((engine) => {

test('refused storage: drive C: in memory, and the game plays on', { timeout: 60_000 },
     async (t) => {
  if (engine.skipped(t)) return;
  const { page, problems } = await openPlaying(engine, {
    initScript: () => {
      IDBFactory.prototype.open = () => { throw new DOMException('refused', 'SecurityError'); };
    },
  });
  assert.equal(await page.evaluate(() => window.snirkel.storage()), 'memory');
  assert.match(await page.text('#notice'), /refused: drive C: lives in memory/);
  const file = await page.evaluate(
      () => Array.from(window.snirkel.readDrive(window.snirkel.checkpointPath())));
  assert.match(Buffer.from(file).toString('latin1'), /"Down","Down"/);
  assert.equal(await page.state(), 'running');
  assert.deepEqual(await problems(), []);
});

// The stored file once it holds `wanted`, waiting a little for IndexedDB, which keeps real
// time; null if it never does.
async function storedOnce(page, path, wanted) {
  for (let tries = 0; tries < 50; ++tries) {
    const stored = await storedFile(page, path);
    if (stored && wanted(stored)) return stored;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return null;
}

test('the file is stored while playing and on leaving the page', { timeout: 60_000 },
     async (t) => {
  if (engine.skipped(t)) return;
  const { page, problems } = await openPlaying(engine);
  const path = await page.evaluate(() => window.snirkel.checkpointPath());
  assert.equal(path, '/drive_c/Windows/Stack.Dat');
  const inMemory = async () =>
    Buffer.from(await page.evaluate((path) => Array.from(window.snirkel.readDrive(path)), path));

  // Every two seconds while the game runs: what it was then, a few steps ago by now.
  await page.clock.runFor(2000);
  assert.ok(await storedOnce(page, path, (stored) => /"Down","Down"/.test(stored)),
            'not stored within two seconds of play');

  await play(page, [['ArrowRight', 500]]);
  await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
  const leaving = await inMemory();
  assert.match(leaving.toString('latin1'), /"Right"/);
  assert.ok(await storedOnce(page, path, (stored) => stored.equals(leaving)),
            'not stored on leaving the page');
  assert.deepEqual(await problems(), []);
});

test('without the Windows folder the game stops with "Path not found"', { timeout: 60_000 },
     async (t) => {
  if (engine.skipped(t)) return;
  const { page, problems } = await openPlaying(engine);
  await page.evaluate(() => {
    const { fs } = window.snirkel;
    fs.unlink(window.snirkel.checkpointPath());
    fs.rmdir('/drive_c/Windows');
  });
  await page.clock.runFor(300);
  assert.deepEqual(await problems(), ['snirkel: Path not found in module SNIRKEL  at address 0D2E:1F42']);
  assert.equal(await page.state(), 'running', 'no key asked for');
  await play(page, [['x', 100]]);
  assert.equal(await page.state(), 'ended');
  assert.equal(await page.text('#ended'), 'Game ended - tap or press any key to play again');
});

});
