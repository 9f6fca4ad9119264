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

// A game started and the snake's first step `heading` ('Down' unless told), on real time:
// each key once the game waits for it.
async function playOnRealTime(page, heading = 'Down') {
  await page.click('#start');
  for (const [waits, key] of [['WaitTitleEnter', 'Enter'], ['WaitSpeedKey', '5'], ['WaitLevelEnter', 'Enter'],
                              ['AwaitFirstKey', `Arrow${heading}`]]) {
    await waitFor(page, waits, (routine) => window.snirkel.routine() === routine, { arg: waits });
    await page.press(key);
  }
  await waitFor(page, `a step ${heading}`, (heading) => {
    try {
      const text = new TextDecoder().decode(window.snirkel.readDrive(window.snirkel.checkpointPath()));
      return text.includes(`"${heading}","${heading}"`);
    } catch {
      return false;  // not written yet
    }
  }, { arg: heading });
}

// The file as the page's module has it now.
const fileInPage = async (page, path) =>
  Buffer.from(await page.evaluate((path) => Array.from(window.snirkel.readDrive(path)), path));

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
  const inMemory = () => fileInPage(page, path);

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

// Left at any moment, in the middle of play: the drive holds the checkpoint of that moment,
// for the page that comes back and for one opened while this one is away. WebKit finished
// the writes begun as the page went only once it was shown again, or never. The page's own
// clock: nothing steps between the moment read and the leaving.
test('left in the middle of play: the drive holds the checkpoint of that moment', { timeout: 120_000 },
     async (t) => {
  if (engine.skipped(t)) return;
  const server = await servePage();
  t.after(() => server.close());
  for (const way of ['reload', 'another address and back', 'another address, then the address again',
                     'the tab closed, the page opened again']) {
    const { page, newTab, close } = await engine.open({ url: server.url });
    await startGame(page);
    await play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowDown', 500]]);
    // Past a write of the drive, then steps that no write has stored yet.
    await page.clock.runFor(2000);
    await play(page, [['ArrowRight', 700]]);
    const path = await page.evaluate(() => window.snirkel.checkpointPath());
    const leaving = await fileInPage(page, path);
    assert.notDeepEqual(await storedFile(page, path), leaving, `${way}: the moment is not stored before leaving`);

    let shown = page;
    if (way === 'reload') {
      await page.reload();
    } else if (way === 'the tab closed, the page opened again') {
      shown = await newTab();
      await page.close();
      await shown.goto(server.url);
    } else {
      await page.evaluate(() => { window.testKept = true; });
      await page.goto('about:blank');
      if (way === 'another address and back') {
        // Meanwhile, the page in another tab: the drive is there, and its to play on.
        const other = await newTab();
        await other.goto(server.url);
        await startShown(other);
        assert.deepEqual(await fileInPage(other, path), leaving, `${way}: the drive in a tab opened meanwhile`);
        assert.doesNotMatch(await other.text('#notice'), /drive C:/, `${way}: the tab opened meanwhile`);
        await other.close();
        await page.back();
      } else {
        await page.goto(server.url);
      }
    }
    const back = await waitFor(shown, 'the page back', () => (
      window.testKept ? 'kept' : window.snirkel?.storage() !== 'loading' &&
                                 document.querySelector('#start:not([hidden])') && 'loaded'));
    t.diagnostic(`${engine.name}, ${way}: ${back === 'kept' ? 'kept in the back/forward cache' : 'loaded anew'}`);
    assert.equal(await shown.evaluate(() => window.snirkel.storage()), 'indexeddb', way);
    assert.doesNotMatch(await shown.text('#notice'), /drive C:/, way);
    assert.deepEqual(await fileInPage(shown, path), leaving, `${way}: the drive as the page has it`);
    assert.deepEqual(await storedOnce(shown, path, (stored) => stored.equals(leaving)), leaving,
                     `${way}: the drive as IndexedDB holds it`);
    assert.deepEqual(await shown.evaluate(() => window.testProblems), [], way);
    await close();
  }
});

// The copy in localStorage is the page's own, but anything may have written it: one that is
// not whole is passed over, and the drive is IndexedDB's.
test('a copy of the drive in localStorage is taken when newer, passed over when not whole', { timeout: 60_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const server = await servePage();
  t.after(() => server.close());
  const { page, problems } = await engine.open({ url: server.url });
  await startGame(page);
  await play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowDown', 500]]);
  await page.evaluate(() => window.snirkel.sync());
  const path = await page.evaluate(() => window.snirkel.checkpointPath());
  const stored = await storedFile(page, path);
  const file = (contents) => [path, { mode: 33206, timestamp: 0, contents }];
  const folder = ['/drive_c/Windows', { mode: 16895, timestamp: 0, contents: null }];
  for (const [name, text] of [
    ['not JSON', '{"sequence": 99, "entries": ['],
    ['no number', JSON.stringify({ entries: [folder, file('1\r\n')] })],
    ['a path off the drive', JSON.stringify({ sequence: 99, entries: [['/etc/x', folder[1]]] })],
    ['a path that climbs', JSON.stringify({ sequence: 99, entries: [['/drive_c/../x', folder[1]]] })],
    ['a file with a folder\'s contents', JSON.stringify({ sequence: 99, entries: [folder, file(null)] })],
    ['more than bytes', JSON.stringify({ sequence: 99, entries: [folder, file('\u0100')] })],
  ]) {
    await page.evaluate((text) => { localStorage.setItem('snirkel-drive_c', text); }, text);
    await page.reload();
    await startShown(page);
    assert.equal(await page.evaluate(() => window.snirkel.storage()), 'indexeddb', name);
    assert.deepEqual(await fileInPage(page, path), stored, name);
    assert.deepEqual(await problems(), [], name);
  }
  // And one that is whole and newer than IndexedDB's is taken, and stored.
  await page.evaluate((text) => { localStorage.setItem('snirkel-drive_c', text); },
                      JSON.stringify({ sequence: 99, writer: 'x', entries: [folder, file('newer\r\n')] }));
  await page.reload();
  await startShown(page);
  assert.equal((await fileInPage(page, path)).toString('latin1'), 'newer\r\n');
  assert.equal((await storedOnce(page, path, (stored) => stored.toString('latin1') === 'newer\r\n'))?.toString('latin1'),
               'newer\r\n');
  assert.deepEqual(await problems(), []);
});

// Two tabs or two windows of the page, both playing: the first keeps the drive and its game,
// the second says so and plays on a drive in memory. Web Locks, and the channel that stands
// in for them where an engine has none. Real time: the channel's answer is waited for so.
test('a second tab or window plays on a drive in memory, the first untouched', { timeout: 180_000 },
     async (t) => {
  if (engine.skipped(t)) return;
  for (const locks of [true, false]) {
    const server = await servePage({
      clock: false,
      initScript: locks ? undefined : () => { delete Navigator.prototype.locks; },
    });
    t.after(() => server.close());
    for (const ownWindow of [false, true]) {
      const name = `${ownWindow ? 'two windows' : 'two tabs'}, ${locks ? 'Web Locks' : 'no Web Locks'}`;
      const { page: first, newTab, close } = await engine.open({ url: server.url });
      assert.equal(await first.evaluate(() => typeof navigator.locks), locks ? 'object' : 'undefined', name);
      const second = await newTab({ window: ownWindow });
      await second.goto(server.url);
      await startShown(second);
      assert.equal(await second.evaluate(() => window.snirkel.storage()), 'memory', name);
      // The sound's notice may follow it: the engines here have no sound server.
      assert.match(await second.text('#notice'),
                   /^Another tab or window plays on drive C:; this one plays on a drive in memory\./, name);
      assert.doesNotMatch(await first.text('#notice'), /drive C:/, name);

      await first.front();
      await playOnRealTime(first, 'Down');
      const path = await first.evaluate(() => window.snirkel.checkpointPath());
      const secondPlays = ownWindow || !engine.cannot(t, 'tabs');
      if (secondPlays) {
        await second.front();
        await playOnRealTime(second, 'Right');
        // Past a write of the drive by each, were the second to write it.
        await waitFor(second, 'a write of the drive', () => window.snirkel.passes() > 2400 * 200);
        await second.evaluate(() => window.snirkel.sync());
        assert.match((await fileInPage(second, path)).toString('latin1'), /"Right","Right"/, name);
      }
      await first.evaluate(() => window.snirkel.sync());
      for (const [whose, text] of [["the first tab's drive", (await fileInPage(first, path)).toString('latin1')],
                                   ['the stored drive', (await storedFile(first, path)).toString('latin1')]]) {
        assert.match(text, /"Down","Down"/, `${name}: ${whose}`);
        assert.doesNotMatch(text, /"Right"/, `${name}: ${whose}`);
      }
      assert.doesNotMatch(await first.text('#notice'), /drive C:/, name);
      assert.equal(await first.evaluate(() => window.snirkel.storage()), 'indexeddb', name);
      assert.deepEqual(await first.evaluate(() => window.testProblems), [], name);
      assert.deepEqual(await second.evaluate(() => window.testProblems), [], name);
      await close();
    }
  }
});

});
