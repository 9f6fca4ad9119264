// Replays watched in the page and games passed on as links: what plays ends on the desktop's
// golden last picture, and what is refused says so in the desktop's words, touching nothing
// of the player's own drive.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { inflateRawSync } from 'node:zlib';

import { eachEngine, play, snapshot, startGame, waitFor } from './harness.mjs';
import { regressionReplay, rgbDifference, rgbFromRgba } from './replays.mjs';

// level1-top-margin.replay as the desktop's `--replay-link` spells it, and that link cut
// short and changed in one character (two ways: its bytes unpack to what is no replay, or
// do not unpack at all). What the desktop says of each is what the page must say.
const kDesktopLink = '#replay=K87LLMpOzVEoSi3ISaxUMOLKTgWSluZmpgYKhsZgnqGRsZmhkYIpjGdiamYCkktWMFQwNTE3tzTmigMpMjU2g-g2MrYwB-tOzUsBqjHgAgA';
const kChangedToNoReplay = kDesktopLink.slice(0, 40) + 'A' + kDesktopLink.slice(41);
const kChangedToNoStream = kDesktopLink.slice(0, 50) + 'A' + kDesktopLink.slice(51);

// Page time is run in slices: WebKit's WebDriver times a script out on the page's own clock.
async function runUntilWatched(page, mostMillis = 600_000) {
  for (let ran = 0; (await page.state()) === 'watching'; ran += 10_000) {
    if (ran >= mostMillis) throw new Error(`still watching after ${mostMillis} ms`);
    await page.clock.runFor(10_000);
  }
}

// A game run into the top margin at once and ended, so that drive C: holds a checkpoint.
async function playShortGame(page) {
  await startGame(page);
  await play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowUp', 3000], ['Enter', 500]]);
  await waitFor(page, 'the game ended', () => window.snirkel.state() === 'ended');
}

// Every record of drive C: in IndexedDB, once the page has stored what it has.
function storedDrive(page) {
  return page.evaluate(async () => {
    await window.snirkel.sync();
    return new Promise((resolve, reject) => {
      const open = indexedDB.open('/drive_c');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const records = {};
        const cursor = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
        cursor.onerror = () => reject(cursor.error);
        cursor.onsuccess = () => {
          const at = cursor.result;
          if (!at) {
            open.result.close();
            resolve(records);
            return;
          }
          const { timestamp, mode, contents } = at.value;
          records[at.key] = { timestamp: Number(timestamp), mode, contents: contents ? Array.from(contents) : null };
          at.continue();
        };
      };
    });
  });
}

// A file dropped on the page, as a file dragged from elsewhere arrives.
function drop(page, name, bytes) {
  return page.evaluate(({ name, base64 }) => {
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    const carried = new DataTransfer();
    carried.items.add(new File([bytes], name));
    const options = { dataTransfer: carried, bubbles: true, cancelable: true };
    document.body.dispatchEvent(new DragEvent('dragover', options));
    document.body.dispatchEvent(new DragEvent('drop', options));
  }, { name, base64: Buffer.from(bytes).toString('base64') });
}

const openLink = (page, fragment) => page.evaluate((fragment) => { location.hash = fragment; }, fragment);

// The line once it is another than `before`.
const lineChanged = (page, before) =>
  waitFor(page, 'a line on the page', (before) => window.snirkel.watchLine() !== before, { arg: before });

async function lastPictureDifference(page, golden) {
  return rgbDifference(rgbFromRgba((await snapshot(page)).rgba), golden);
}

let folder;
before(() => { folder = mkdtempSync(join(tmpdir(), 'snirkel-share-')); });
after(() => rmSync(folder, { recursive: true, force: true }));

// A file of these bytes to pick with the file control.
function fileOf(name, bytes) {
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

eachEngine((engine) => {

test('a replay from the file control, a drop or the desktop\'s link ends on its golden picture',
     { timeout: 240_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const rows = [
    // Keys pressed while it plays are the viewer's, and never reach the game. Its 12000000
    // passes are a minute of play at 5 microseconds each.
    { how: 'file control', name: 'speed4-level3', viewerKeys: ['ArrowUp', 'q', 'Enter'], lastsMillis: 60_000,
      summary: 'closed as recorded: exit code 0, 12000000 passes, 1199 steps, 47 foods eaten, level 3' },
    // Its checkpoint writes fail as recorded, on the scratch drive, and the game says so.
    { how: 'drop', name: 'path-not-found-in-play',
      summary: 'stopped with an error: exit code 1, 115311 passes, 3 steps, 0 foods eaten, level 1',
      problems: ['snirkel: Path not found in module SNIRKEL  at address 0D2E:1F42'] },
    { how: 'desktop link', name: 'level1-top-margin',
      summary: 'game over: exit code 0, 893234 passes, 1 steps, 0 foods eaten, level 1' },
  ];
  for (const row of rows) {
    await t.test(`${row.name} by ${row.how}`, async () => {
      const { page, problems } = await engine.open();
      await playShortGame(page);
      const drive = await storedDrive(page);
      const replay = regressionReplay(row.name);
      if (row.how === 'file control') await page.chooseFile('#replay-file', replay.path);
      if (row.how === 'drop') await drop(page, `${row.name}.replay`, replay.bytes);
      if (row.how === 'desktop link') await openLink(page, kDesktopLink);
      await waitFor(page, 'the replay playing', () => window.snirkel.state() === 'watching');
      assert.equal(await page.visible('#stop'), true);
      await page.clock.runFor(1000);
      let ran = 1000;
      for (const key of row.viewerKeys ?? []) {
        await page.press(key);
        await page.clock.runFor(500);
        ran += 500;
      }
      if (row.lastsMillis) {
        // At its recorded pace: still going half a second before its end, over just after.
        for (; ran < row.lastsMillis - 500; ran += 500) await page.clock.runFor(500);
        assert.equal(await page.state(), 'watching');
        await page.clock.runFor(1000);
        assert.notEqual(await page.state(), 'watching');
      }
      await runUntilWatched(page);
      assert.equal(await page.evaluate(() => window.snirkel.watchLine()),
                   `Replay: ${row.summary} - tap or press any key to play`);
      assert.equal(await lastPictureDifference(page, replay.picture), '');
      assert.equal(await page.visible('#stop'), false);
      assert.deepEqual(await storedDrive(page), drive);
      assert.deepEqual(await problems(), row.problems ?? []);
    });
  }
});

test('Escape or the stop control ends a replay where it is', { timeout: 120_000 }, async (t) => {
  if (engine.skipped(t)) return;
  for (const how of ['Escape', 'stop control']) {
    await t.test(how, async () => {
      const { page, problems } = await engine.open();
      await drop(page, 'win.replay', regressionReplay('win').bytes);
      await page.clock.runFor(3000);
      if (how === 'Escape') await page.press('Escape'); else await page.click('#stop');
      await page.clock.runFor(100);
      assert.equal(await page.state(), 'ready');
      assert.match(await page.evaluate(() => window.snirkel.watchLine()),
                   /^Replay: playback stopped: exit code 0, \d+ passes, \d+ steps, 0 foods eaten, level 1 - /);
      // Nothing more of it runs.
      const stopped = await snapshot(page);
      await page.clock.runFor(5000);
      assert.equal((await snapshot(page)).rgba.equals(stopped.rgba), true);
      assert.deepEqual(await problems(), []);
    });
  }
});

test('the last game watched again, and as a link opened in a fresh page', { timeout: 120_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const first = await engine.open();
  const { page } = first;
  await playShortGame(page);
  const played = await snapshot(page);
  const summary = /^Replay: game over: exit code 0, \d+ passes, \d+ steps, 0 foods eaten, level 1 - /;

  await page.click('#watch-last');
  await waitFor(page, 'the last game playing', () => window.snirkel.state() === 'watching');
  await runUntilWatched(page);
  assert.match(await page.evaluate(() => window.snirkel.watchLine()), summary);
  assert.equal((await snapshot(page)).rgba.equals(played.rgba), true, 'the last game ends as it was played');

  await page.click('#share-last');
  const link = await waitFor(page, 'the link', () => window.snirkel.sharedLink());
  const fragment = link.slice(link.indexOf('#'));
  assert.match(fragment, /^#replay=[A-Za-z0-9_-]+$/);
  t.diagnostic(`${engine.name}: a short game's link: ${link.length} characters`);

  assert.deepEqual(await first.problems(), []);
  // Closed first: WebKit's driver runs one window at a time.
  await first.close();

  const fresh = await engine.open({ fragment });
  await waitFor(fresh.page, 'the link playing', () => window.snirkel.state() !== 'ready');
  assert.equal(await fresh.page.state(), 'watching');
  await runUntilWatched(fresh.page);
  assert.match(await fresh.page.evaluate(() => window.snirkel.watchLine()), summary);
  assert.equal((await snapshot(fresh.page)).rgba.equals(played.rgba), true, 'the link ends as the game was played');
  assert.deepEqual(await fresh.problems(), []);
});

test('a link\'s bytes unpack with another reader, packed by the browser or in stored blocks',
     { timeout: 60_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const win = regressionReplay('win').bytes;
  // Past one stored block's 65535 bytes.
  const long = Buffer.from(Array.from({ length: 70_000 }, (_, i) => (i * 7919) % 251));
  for (const packer of ['the browser', 'stored blocks']) {
    await t.test(packer, async () => {
      const { page, problems } = await engine.open(packer === 'stored blocks'
        ? { initScript: () => { delete window.CompressionStream; } } : {});
      for (const bytes of [win, long]) {
        const fragment = await page.evaluate((base64) => {
          const binary = atob(base64);
          const bytes = new Uint8Array(binary.length);
          for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
          return window.snirkel.linkFragment(bytes);
        }, bytes.toString('base64'));
        assert.match(fragment, /^#replay=[A-Za-z0-9_-]+$/);
        assert.equal(inflateRawSync(Buffer.from(fragment.slice(8), 'base64url')).equals(bytes), true);
        if (packer === 'the browser' && bytes === win) assert.ok(fragment.length < win.length / 2, 'packed');
        if (packer === 'stored blocks') assert.ok(fragment.length > bytes.length * 4 / 3, 'stored');
      }
      assert.deepEqual(await problems(), []);
    });
  }
});

test('a cut link, a changed link and a bad file: one line, no playback, the drive untouched',
     { timeout: 240_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const win = regressionReplay('win').bytes.toString('latin1');
  const rows = [
    { what: 'a cut link', link: kDesktopLink.slice(0, 80), line: 'not a replay link: cut off or changed' },
    { what: 'a link changed into no replay', link: kChangedToNoReplay,
      line: 'not a replay link: line 2: not a line of a replay (bytes that are not text)' },
    { what: 'a link changed into no deflate stream', link: kChangedToNoStream,
      line: 'not a replay link: cut off or changed' },
    { what: 'a file with a bad line', file: ['bad.replay', 'snirkel replay 3\nkey 0 13\nwalk 5\n'],
      line: 'bad.replay:3: not a line of a replay: "walk 5"' },
    { what: 'a file past the bound', drop: ['big.replay', Buffer.alloc((4 << 20) + 1)],
      line: 'big.replay: too large for a replay' },
    // A File made by a script may name itself anything: it stays a name in its own folder.
    { what: 'a file named out of its folder', drop: ['../drive_c/x.replay', Buffer.from('snirkel replay 3\nwalk 5\n')],
      line: '.._drive_c_x.replay:2: not a line of a replay: "walk 5"' },
    // One clock read one pass late: the game shows it at once, and the playback stops.
    { what: 'a replay the game does not follow', file: ['changed.replay', win.replace('\nc 1 786520\n', '\nc 2 786520\n')],
      plays: true,
      line: 'changed.replay:5: the game does not follow this replay: ' +
            'the game read the clock at pass 3, the recorded run at pass 4' },
  ];
  for (const row of rows) {
    await t.test(row.what, async () => {
      const { page, problems } = await engine.open();
      await playShortGame(page);
      const drive = await storedDrive(page);
      const shown = await snapshot(page);
      const ended = await page.evaluate(() => window.snirkel.watchLine());
      if (row.link) await openLink(page, row.link);
      if (row.file) await page.chooseFile('#replay-file', fileOf(...row.file));
      if (row.drop) await drop(page, ...row.drop);
      await lineChanged(page, ended);
      if (row.plays) await page.clock.runFor(1000);
      assert.equal(await page.evaluate(() => window.snirkel.watchLine()), row.line);
      assert.equal(await page.state(), 'ended');
      if (!row.plays) assert.equal((await snapshot(page)).rgba.equals(shown.rgba), true, 'the picture stays');
      assert.deepEqual(await storedDrive(page), drive);
      assert.deepEqual(await problems(), []);
    });
  }
});

});
