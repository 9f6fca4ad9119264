// A game in the page, checked against the same run on the native machine: the canvas pixel
// for pixel, and the checkpoint file in the page's storage byte for byte.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { eachEngine, pictureDifference, play, replay, servePage, snapshot, startGame,
         storedFile, waitFor } from './harness.mjs';

// The page's picture and stored checkpoint against the native replay of its input record.
async function expectSameAsNative(page) {
  const shot = await snapshot(page);
  assert.equal(`${shot.width}x${shot.height}`, '640x480');
  const native = replay(shot.record, shot.passes);
  const difference = pictureDifference(shot.rgba, native.rgba);
  assert.equal(difference, '', `the canvas differs from the native screen at pass ${shot.passes}`);
  return { shot, native };
}

eachEngine((engine) => {

test('a game at speed 5 looks and checkpoints as on the desktop', { timeout: 60_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const { page, problems } = await engine.open();
  await startGame(page);
  await play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowRight', 1000]]);

  const { shot, native } = await expectSameAsNative(page);
  assert.match(shot.record, /^snirkel replay 3\nkey \d+ 13\nkey \d+ 53\nkey \d+ 13\n(c .*\n)+> \d+\n$/);
  // About ten steps of 20001 passes went by after the arrow.
  assert.ok(shot.passes > 9 * 20001, `only ${shot.passes} passes`);
  assert.ok(native.checkpoint?.length > 0, 'the native run wrote no checkpoint file');
  const stored = await storedFile(page, shot.checkpointPath);
  assert.ok(stored, `no ${shot.checkpointPath} in the page's IndexedDB`);
  assert.equal(stored.toString('latin1'), native.checkpoint.toString('latin1'));
  assert.deepEqual(await problems(), []);
});

test('the end shows a line under the picture and a key plays again', { timeout: 60_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const { page, problems } = await engine.open();
  await startGame(page);
  // Straight on to the right until the game stops; Enter leaves the game-over screen.
  await play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowRight', 8000]]);
  if (await page.state() === 'running') {
    await play(page, [['Enter', 200]]);
  }
  assert.equal(await page.state(), 'ended');
  assert.equal(await page.text('#ended'), 'Game ended - tap or press any key to play again');
  const line = await page.box('#ended');
  const picture = await page.box('#screen');
  assert.ok(line.y >= picture.y + picture.height, 'the line is drawn over the picture');
  await expectSameAsNative(page);

  await play(page, [['x', 300]]);
  assert.equal(await page.state(), 'running');
  assert.equal(await page.text('#ended'), '');
  const { shot } = await expectSameAsNative(page);
  assert.equal(shot.record, 'snirkel replay 3\n', 'the key that restarts is not the new game\'s');
  // The fresh run's title waits on a key: nothing has run.
  assert.equal(shot.passes, 0, `${shot.passes} passes in a fresh run`);
  assert.deepEqual(await problems(), []);
});

// Records the square waves the page starts through Web Audio.
function recordTones() {
  window.tones = [];
  const create = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function createOscillator() {
    const oscillator = create.call(this);
    const tone = { type: null, frequencies: [], start: null, stop: null };
    const setFrequency = oscillator.frequency.setValueAtTime.bind(oscillator.frequency);
    oscillator.frequency.setValueAtTime = (value, at) => {
      tone.frequencies.push(value);
      return setFrequency(value, at);
    };
    const start = oscillator.start.bind(oscillator);
    oscillator.start = (at) => {
      window.tones.push(tone);
      tone.type = oscillator.type;
      tone.start = at;
      return start(at);
    };
    const stop = oscillator.stop.bind(oscillator);
    oscillator.stop = (at) => {
      if (tone.stop === null) tone.stop = at;
      return stop(at);
    };
    return oscillator;
  };
}

const kStep = { Right: [11, 0], Left: [-11, 0], Up: [0, -11], Down: [0, 11] };
const kReverse = { Right: 'Left', Left: 'Right', Up: 'Down', Down: 'Up' };

// Steers to the food by what the checkpoint file says (the state before the last step).
async function steerToFood(page) {
  let pressed = 'Down';
  await play(page, [['ArrowDown', 150]]);
  for (let tick = 0; tick < 1000; ++tick) {
    if (await page.evaluate(() => window.tones.length > 0)) return true;
    const fields = await page.evaluate(() => new TextDecoder().decode(
        window.snirkel.readDrive(window.snirkel.checkpointPath())).split(/,|\r\n/));
    const [foodY, foodX] = [Number(fields[2]), Number(fields[3])];
    const heading = fields[7].replaceAll('"', '');
    const headX = Number(fields[8]) + kStep[heading][0];
    const headY = Number(fields[9]) + kStep[heading][1];
    const wanted = [headY < foodY && 'Down', headY > foodY && 'Up', headX < foodX && 'Right',
                    headX > foodX && 'Left', 'Right', 'Down']
        .find((way) => way && way !== kReverse[heading]);
    if (wanted !== heading && wanted !== pressed) {
      await page.press(`Arrow${wanted}`);
      pressed = wanted;
    } else if (wanted === heading) {
      pressed = heading;
    }
    await page.clock.runFor(10);
  }
  return false;
}

test('eating sounds the 131 Hz square wave for a tenth of a second', { timeout: 60_000 },
     async (t) => {
  if (engine.skipped(t)) return;
  const { page, problems } = await engine.open({ initScript: recordTones });
  await startGame(page);
  await play(page, [['Enter', 200], ['5', 200], ['Enter', 300]]);
  assert.ok(await steerToFood(page), 'the snake never reached the food');
  const [tone] = await page.evaluate(() => window.tones);
  assert.equal(tone.type, 'square');
  assert.ok(tone.frequencies.length > 0 && tone.frequencies.every((f) => Math.abs(f - 130.81) < 0.01),
            `frequencies ${tone.frequencies}`);
  // 87.5 ms of tone, 12.5 ms of silence and the fade-out.
  assert.ok(Math.abs(tone.stop - tone.start - 0.1015) < 0.001, `${tone.stop - tone.start} s`);
  await expectSameAsNative(page);
  assert.deepEqual(await problems(), []);
});

// Served, the page asks for nothing but itself: no icon of the site's, nothing that 404s.
test('the page plays from a web server too', { timeout: 60_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const asked = [];
  const server = await servePage({}, (url) => asked.push(url));
  try {
    const { page, problems } = await engine.open({ url: server.url });
    assert.equal(await page.evaluate(() => window.snirkel.storage()), 'indexeddb');
    await startGame(page);
    await expectSameAsNative(page);
    assert.deepEqual(await problems(), []);
    assert.deepEqual(asked, ['/snirkel.html']);
  } finally {
    server.close();
  }
});

// The link the page makes and clicks for the download, and the text behind it.
function catchDownload() {
  window.downloaded = null;
  HTMLAnchorElement.prototype.click = function click() {
    const link = this;
    fetch(link.href).then((response) => response.text()).then((text) => {
      window.downloaded = { name: link.download, text };
    });
  };
}

test('the page downloads its last replay, which plays natively to the same screen', { timeout: 60_000 },
     async (t) => {
  if (engine.skipped(t)) return;
  const { page, problems } = await engine.open({ initScript: catchDownload });
  assert.equal(await page.visible('#replay'), false, 'a replay to download before any game');
  await startGame(page);
  await play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowRight', 500]]);
  const shot = await snapshot(page);
  await page.click('#replay');
  const download = await waitFor(page, 'the download', () => window.downloaded);
  assert.match(download.name, /^\d{4}-\d\d-\d\d-\d{6}\.replay$/);
  assert.equal(download.text, shot.record);
  assert.equal(await page.state(), 'running', 'the click reached the game');
  const native = replay(download.text, shot.passes);
  assert.equal(pictureDifference(shot.rgba, native.rgba), '');
  assert.deepEqual(await problems(), []);
});

});
