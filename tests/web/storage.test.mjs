// Drive C: in the page's storage: kept in IndexedDB across visits, in memory when refused.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { eachEngine, play, servePage, startGame, startShown, storedFile, waitFor } from './harness.mjs';

// A page whose snake has made its first steps down at speed 5.
async function openPlaying(engine, options) {
  const opened = await engine.open(options);
  await startGame(opened.page);
  await play(opened.page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowDown', 500]]);
  return opened;
}

// A game started and the snake's first step down, on real time: each key once the game
// waits for it.
async function playOnRealTime(page) {
  await page.click('#start');
  for (const [waits, key] of [['WaitTitleEnter', 'Enter'], ['WaitSpeedKey', '5'], ['WaitLevelEnter', 'Enter'],
                              ['AwaitFirstKey', 'ArrowDown']]) {
    await waitFor(page, waits, (routine) => window.snirkel.routine() === routine, { arg: waits });
    await page.press(key);
  }
  await waitFor(page, 'a step down', () => {
    try {
      return /"Down","Down"/.test(new TextDecoder().decode(window.snirkel.readDrive(window.snirkel.checkpointPath())));
    } catch {
      return false;  // not written yet
    }
  });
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

// Another address and back, as a player does, by the history (the page kept in the
// back/forward cache, or loaded anew) or by its address again (a new page, while the one left
// may still be kept): the page is back at once with its drive, whether or not a second tab
// holds the page meanwhile. Real time: a load that waits on storage would wait out its five
// seconds.
test('left for another address and back: the drive kept, the page back at once', { timeout: 120_000 },
     async (t) => {
  if (engine.skipped(t)) return;
  const server = await servePage({ clock: false });
  t.after(() => server.close());
  for (const [way, secondTab] of [['back', false], ['address', false], ['back', true], ['address', true]]) {
    const name = `${way === 'back' ? 'back' : 'the address again'}${secondTab ? ', a second tab open' : ''}`;
    const { page, newTab, problems, close } = await engine.open({ url: server.url });
    if (secondTab) {
      const other = await newTab();
      await other.goto(server.url);
      await startShown(other);
      await page.front();
    }
    await playOnRealTime(page);
    const path = await page.evaluate(() => window.snirkel.checkpointPath());
    // Past a write of the drive every two seconds, so that one may be under way on leaving.
    await waitFor(page, 'a write of the drive', () => window.snirkel.passes() > 2400 * 200);
    await page.evaluate(() => { window.testKept = true; });
    await page.goto('about:blank');
    const leftAt = performance.now();
    if (way === 'back') await page.back(); else await page.goto(server.url);
    const back = await waitFor(page, 'the page back', () => (
      window.testKept ? 'kept' : window.snirkel?.storage() !== 'loading' &&
                                 document.querySelector('#start:not([hidden])') && 'loaded'));
    const millis = performance.now() - leftAt;
    t.diagnostic(`${engine.name}, ${name}: ${back === 'kept' ? 'kept in the back/forward cache' : 'loaded anew'}, ` +
                 `back in ${millis.toFixed(0)} ms`);
    assert.ok(millis < 1000, `${name}: the page took ${millis.toFixed(0)} ms to come back`);
    assert.equal(await page.evaluate(() => window.snirkel.storage()), 'indexeddb', name);
    assert.equal(await page.text('#notice'), '', name);
    // What the game had played is stored; a page kept goes on storing its drive.
    assert.match((await storedFile(page, path))?.toString('latin1') ?? 'nothing', /"Down","Down"/, name);
    if (back === 'kept') {
      const stored = await page.evaluate(() => Promise.race([
        window.snirkel.sync().then(() => 'stored'),
        new Promise((resolve) => setTimeout(() => resolve('the write hung'), 2000))]));
      assert.equal(stored, 'stored', name);
      assert.equal(await page.state(), 'running', name);
    }
    assert.deepEqual(await problems(), [], name);
    await close();
  }
});

// Another tab's page that wants a new version of the database (a later build of the page)
// gets it at once: the page lets go of its connection instead of blocking the upgrade.
test('a new version of the database in another tab is not held up', { timeout: 60_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const server = await servePage();
  t.after(() => server.close());
  const { page, newTab } = await engine.open({ url: server.url });
  await startGame(page);
  await play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowDown', 500]]);
  await page.evaluate(() => window.snirkel.sync());
  const other = await newTab();
  await other.goto(server.url);
  await startShown(other);
  const upgrade = await other.evaluate(() => new Promise((resolve) => {
    const seen = [];
    const request = indexedDB.open('/drive_c', 1000);
    request.onblocked = () => seen.push('blocked');
    request.onsuccess = () => {
      request.result.close();
      resolve([...seen, 'upgraded']);
    };
    request.onerror = () => resolve([...seen, String(request.error)]);
  }));
  assert.deepEqual(upgrade, ['upgraded']);
});

});
