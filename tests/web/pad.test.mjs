// Game pads in the page, through a stand-in for navigator.getGamepads: the same mapping as on
// the desktop, read as the machine runs; pads plugged in and pulled out disturb nothing.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { eachEngine, kLoopTurns, pictureDifference, play, replay, snapshot, startGame } from './harness.mjs';

// The pads the page finds, as the test sets them: window.pads[i] is pad i or null. As the
// browser does, it tells of a pad plugged in (at the first press of a real one) only while
// the page listens for pads, and of one it has not told of yet as soon as the page listens
// again. window.padLooks counts the page's asks for the pads while it did not listen (each
// would set the browser reading them) and window.padListened() the milliseconds it listened.
function standInPads() {
  window.pads = [];
  window.padLooks = 0;
  let listened = 0;
  const told = new Set();
  const listeners = new Set();
  let since = null;
  const tell = () => {
    window.pads.forEach((pad, index) => {
      if (!pad || told.has(index) || listeners.size === 0) return;
      told.add(index);
      window.dispatchEvent(new Event('gamepadconnected'));
    });
    window.pads.forEach((pad, index) => { if (!pad) told.delete(index); });
  };
  window.tellPads = tell;
  window.padListening = () => listeners.size > 0;
  window.padListened = () => listened + (listeners.size > 0 ? performance.now() - since : 0);
  const add = window.addEventListener;
  const remove = window.removeEventListener;
  window.addEventListener = function addEventListener(type, listener, options) {
    add.call(this, type, listener, options);
    if (type !== 'gamepadconnected') return;
    if (listeners.size === 0) since = performance.now();
    listeners.add(listener);
    setTimeout(tell, 0);
  };
  window.removeEventListener = function removeEventListener(type, listener, options) {
    remove.call(this, type, listener, options);
    if (type !== 'gamepadconnected' || !listeners.delete(listener)) return;
    if (listeners.size === 0) listened += performance.now() - since;
  };
  navigator.getGamepads = () => {
    if (listeners.size === 0) ++window.padLooks;
    return window.pads.map((pad, index) => pad && {
      index, connected: true, mapping: pad.mapping ?? 'standard', id: 'test pad',
      buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: pad.held.includes(i), value: 0 })),
      axes: [pad.x ?? 0, pad.y ?? 0, 0, 0],
    });
  };
}

// The standard layout's buttons.
const A = 0;
const B = 1;
const RightShoulder = 5;
const Start = 9;
const DpadDown = 13;

// Sets pad `index` (null pulls it out), then lets 30 ms go by.
async function pad(page, index, state) {
  await page.evaluate(([index, state]) => {
    window.pads[index] = state;
    window.tellPads();
  }, [index, state]);
  await page.clock.runFor(30);
}

async function push(page, index, button) {
  await pad(page, index, { held: [button] });
  await pad(page, index, { held: [] });
}

eachEngine((engine) => {

test('a short game by pad, with pads plugged in and pulled out', { timeout: 60_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const { page, problems } = await engine.open({ initScript: standInPads });
  await startGame(page);
  await pad(page, 0, { held: [] });
  // Junk that types nothing: a pad of another layout, a stick that gives no numbers.
  await pad(page, 1, { held: [], mapping: '' });
  await pad(page, 1, { held: [A, Start], mapping: '' });
  await pad(page, 2, { held: [], x: NaN, y: NaN });
  await push(page, 0, B);  // 3 on the title, which waits for Enter
  await push(page, 0, A);
  await page.clock.runFor(200);
  await push(page, 0, RightShoulder);  // 5
  await page.clock.runFor(200);
  await push(page, 0, Start);
  await page.clock.runFor(300);
  await pad(page, 0, { held: [], x: 1 });  // the first move, the stick held right
  await page.clock.runFor(300);
  await pad(page, 0, { held: [DpadDown], x: 1 });
  await page.clock.runFor(300);

  // Pulled out while held; a pad plugged in with A down and its stick left types nothing.
  await pad(page, 0, null);
  await pad(page, 3, { held: [A], x: -1 });
  await page.clock.runFor(300);
  await pad(page, 3, { held: [], x: 0 });
  await pad(page, 3, { held: [], x: -1 });  // left: into the border
  await page.clock.runFor(1000);
  const over = await snapshot(page);
  assert.match(over.record, new RegExp('^snirkel replay 3\\nkey \\d+ 51\\nkey \\d+ 13\\nkey \\d+ 53\\nkey \\d+ 13\\n' +
                                       '(c .*\\n)+> \\d+\\n(c .*\\n)*' +
                                       'v \\d+\\n(c .*\\n)*< \\d+\\n(c .*\\n)*$'));
  assert.equal(pictureDifference(over.rgba, replay(over.record, over.passes).rgba), '');

  await push(page, 3, A);
  await page.clock.runFor(100);
  assert.equal(await page.state(), 'ended');
  assert.deepEqual(await problems(), []);
});

// Keeps a level going on the test's clock, one call after another, as the bench steers.
function keepPlaying(page) {
  let next = 0;
  let left = 0;
  return async (millis) => {
    while (millis > 0) {
      if (left === 0) {
        const [key, hold] = kLoopTurns[next++ % kLoopTurns.length];
        await page.press(key);
        left = hold;
      }
      const run = Math.min(left, millis);
      await page.clock.runFor(run);
      left -= run;
      millis -= run;
    }
  };
}

test('with no pad the page asks for none and listens only now and then; one plugged in is found',
     { timeout: 90_000 }, async (t) => {
  if (engine.skipped(t)) return;
  // A glimpse every four seconds, on the title as in a level.
  const rows = [
    {
      where: 'the title', go: async () => {}, runFor: (page) => page.clock.runFor,
      // Its next A is Enter.
      found: async (page) => {
        await pad(page, 0, { held: [] });
        await push(page, 0, A);
        await page.clock.runFor(200);
        assert.match(await page.evaluate(() => window.snirkel.inputRecord()), /\nkey \d+ 13\n/);
      },
    },
    {
      where: 'a level in play', runFor: keepPlaying,
      go: (page) => play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowDown', 300]]),
      found: async (page) => {
        assert.match(await page.evaluate(() => window.snirkel.routine()), /^(MainLoop|Step|AdvanceTail|EatFood)/,
                     'the level is no longer in play');
      },
    },
  ];
  for (const row of rows) {
    await t.test(row.where, async () => {
      const { page, problems } = await engine.open({ initScript: standInPads });
      await startGame(page);
      await row.go(page);
      const runFor = row.runFor(page);
      const before = await page.evaluate(() => window.padListened());
      await runFor(10_000);
      const idle = await page.evaluate(() => ({ looks: window.padLooks, listened: window.padListened() }));
      assert.equal(idle.looks, 0, 'asked for the pads while not listening');
      const listened = idle.listened - before;
      assert.ok(listened <= 10_000 * 0.25, `listened ${listened} ms of 10 s`);

      // Plugged in just after a glimpse (each is 60 ms), with A held: found at the next.
      const listening = () => page.evaluate(() => window.padListening());
      while (!(await listening())) await runFor(50);
      while (await listening()) await runFor(10);
      await page.evaluate((button) => { window.pads[0] = { held: [button] }; window.tellPads(); }, A);
      await runFor(4000);
      assert.ok(await page.evaluate(() => window.padListening()), 'the pad was not found');
      await row.found(page);
      assert.deepEqual(await problems(), []);
    });
  }
});

});
