// The page's sound: its audio context runs while a level is in play, so that a tone starts
// on its step, and sleeps on the title, the menus, the end screens and a hidden page; one
// that never starts (no sound server) leaves the game playing silent, said in one line.
// The context is a stand-in over the engine's own, whose resume() either starts it at once
// or never settles, as without a sound server; and the engine's own where it starts.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { eachEngine, pictureDifference, play, replay, snapshot, setHidden, startGame } from './harness.mjs';

function soundStandIn(starts) {
  const Real = window.AudioContext;
  class StandIn extends Real {
    #state = 'suspended';
    get state() { return this.#state; }
    resume() {
      if (!starts) return new Promise(() => {});
      this.#become('running');
      return Promise.resolve();
    }
    suspend() {
      this.#become('suspended');
      return Promise.resolve();
    }
    #become(state) {
      if (state === this.#state) return;
      this.#state = state;
      this.dispatchEvent(new Event('statechange'));
    }
  }
  window.AudioContext = StandIn;
  window.webkitAudioContext = StandIn;
}

const standIn = (starts) => `() => (${soundStandIn})(${starts})`;


eachEngine((engine) => {

// With the stand-in, and with the engine's own context where it starts on this machine
// (its state then changes in real time, which the test waits for).
test('the sound runs while a level is in play and sleeps elsewhere', { timeout: 90_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const kRows = [
    ['the title', 'suspended', (page) => startGame(page).then(() => page.clock.runFor(1500))],
    ['the speed menu', 'suspended', (page) => play(page, [['Enter', 1500]])],
    ['the level screen', 'suspended', (page) => play(page, [['5', 1500]])],
    ['the snake waiting for its first move', 'running', (page) => play(page, [['Enter', 300]])],
    ['two seconds of play', 'running', (page) => play(page, [['ArrowDown', 2000]])],
    ['the page hidden in play', 'suspended', (page) => setHidden(page, true).then(() => page.clock.runFor(500))],
    ['shown again', 'running', (page) => setHidden(page, false).then(() => page.clock.runFor(100))],
    ['the game-over screen', 'suspended', (page) => page.clock.runFor(5000)],
    ['the end', 'suspended', (page) => play(page, [['Enter', 1500]])],
  ];
  for (const [context, initScript] of [['the stand-in', standIn(true)], ['the engine\'s own', undefined]]) {
    const { page, problems, close } = await engine.open({ initScript });
    const rows = [];
    for (const [what, expected, act] of kRows) {
      await act(page);
      const state = () => page.evaluate(() => window.snirkel.sound());
      // A state on its way, as a real context's is, is waited for a while.
      for (let tries = 0; tries < 100 && (await state()) !== expected; ++tries) {
        await new Promise((resolve) => setTimeout(resolve, 30));
      }
      rows.push([what, await state()]);
      if (context !== 'the stand-in' && what === 'the snake waiting for its first move' && rows.at(-1)[1] !== 'running') {
        t.diagnostic(`${engine.name} cannot: its own audio context does not start on this machine (no sound server)`);
        break;
      }
    }
    if (rows.length < kRows.length) {
      await close();
      continue;
    }
    assert.deepEqual(rows, kRows.map(([what, expected]) => [what, expected]), context);
    assert.equal(await page.state(), 'ended', context);
    assert.equal(await page.text('#notice'), '', context);
    assert.deepEqual(await problems(), [], context);
    await close();
  }
});

// Without sound the game keeps its pace: the same screen as the native run at the same pass.
test('without sound the game plays on silent and says so once', { timeout: 60_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const kCases = [
    ['a context that never starts', standIn(false), 'No sound (the browser\'s audio does not start); playing silent.'],
    ['no Web Audio', () => { delete window.AudioContext; delete window.webkitAudioContext; },
     'No sound (the browser has no Web Audio); playing silent.'],
  ];
  for (const [name, initScript, line] of kCases) {
    const { page, problems, close } = await engine.open({ initScript });
    await startGame(page);
    await play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowRight', 3000]]);
    const shot = await snapshot(page);
    assert.ok(shot.passes > 29 * 20001, `${name}: only ${shot.passes} passes`);
    assert.equal(pictureDifference(shot.rgba, replay(shot.record, shot.passes).rgba), '', name);
    assert.equal(await page.text('#notice'), line, name);
    assert.equal(await page.state(), 'running', name);
    assert.deepEqual(await problems(), [], name);
    await close();
  }
});

});
