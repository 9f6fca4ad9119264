// Game pads in the page, through a stand-in for navigator.getGamepads: the same mapping as on
// the desktop, read as the machine runs; pads plugged in and pulled out disturb nothing.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage, pictureDifference, replay, snapshot, startGame } from './harness.mjs';

let launched;
before(async () => { launched = await launchBrowser(); });
after(async () => { await launched?.browser?.close(); });

// The pads the page finds, as the test sets them: window.pads[i] is pad i or null.
function standInPads() {
  window.pads = [];
  navigator.getGamepads = () => window.pads.map((pad, index) => pad && {
    index, connected: true, mapping: pad.mapping ?? 'standard', id: 'test pad',
    buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: pad.held.includes(i), value: 0 })),
    axes: [pad.x ?? 0, pad.y ?? 0, 0, 0],
  });
}

// The standard layout's buttons.
const A = 0;
const B = 1;
const RightShoulder = 5;
const Start = 9;
const DpadDown = 13;

// Sets pad `index` (null pulls it out), then lets 30 ms go by. The browser tells of a pad
// plugged in, as the first press of a real one makes it do.
async function pad(page, index, state) {
  await page.evaluate(([index, state]) => {
    const plugged = state && !window.pads[index];
    window.pads[index] = state;
    if (plugged) window.dispatchEvent(new Event('gamepadconnected'));
  }, [index, state]);
  await page.clock.runFor(30);
}

async function push(page, index, button) {
  await pad(page, index, { held: [button] });
  await pad(page, index, { held: [] });
}

test('a short game by pad, with pads plugged in and pulled out', { timeout: 60_000 }, async (t) => {
  if (launched.skip) return t.skip(launched.skip);
  const { page, problems } = await openPage(launched.browser, { initScript: standInPads });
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
  assert.match(over.record, new RegExp('^snirkel replay 2\\nkey \\d+ 51\\nkey \\d+ 13\\nkey \\d+ 53\\nkey \\d+ 13\\n' +
                                       '(c .*\\n)+> \\d+\\n(c .*\\n)*' +
                                       'v \\d+\\n(c .*\\n)*< \\d+\\n(c .*\\n)*$'));
  assert.equal(pictureDifference(over.rgba, replay(over.record, over.passes).rgba), '');

  await push(page, 3, A);
  await page.clock.runFor(100);
  assert.equal(await page.evaluate(() => window.snirkel.state()), 'ended');
  assert.deepEqual(problems, []);
});
