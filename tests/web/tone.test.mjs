// The page's tone as a player hears it: each engine plays to a real PulseAudio of the
// test's own (the sound tests' server, its null sink recorded), a short game is played with
// keys, and every food eaten must sound its tone within 20 ms of the step that ate it, as the
// desktop's must, or where the engine says its own output lags near that, soon after it.
// The steps are timed by the page: each write of the checkpoint file (before every step, and
// when the snake eats) on its real-time clock, which the recording's times are given in too.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { engines, launchBrowser, openPage, waitFor } from './harness.mjs';
import { startSoundServer } from './sound_server.mjs';

const kEats = 4;
const kWorstOnsetMs = 20;
// What an engine's own audio adds, as it says (its context's baseLatency and outputLatency),
// is not the page's to remove: where that is near 20 ms, the tones are held to it and this
// much more. A smaller latencyHint than the default would shorten Chromium's by 9 ms at
// twice the CPU of its audio.
const kBeyondOutputMs = 10;
// A sound this long after an eat at most answers it; later, it answers nothing.
const kMatchMs = 60;
const kLowC = 130.81;

// Put in the page: every write of the checkpoint file, when it was made (Date.now()'s
// clock, to the page's finer performance.now()) and the fields the test judges by. Once
// testSteer is set, the page steers the snake to the food itself, a key after each step's
// write: a key sent by the driver can take longer than a step on a loaded machine and land
// a step late, into the border.
function checkpointRecord() {
  // The page's audio context, for what the engine says of its output.
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...given) {
      super(...given);
      window.testAudio = this;
    }
  };
  const kCell = 11;
  const kDelta = { Right: [1, 0], Left: [-1, 0], Up: [0, -1], Down: [0, 1] };
  const kFar = 31 * kCell;
  const kMiddle = 16 * kCell;

  // The fields steered and judged by, of the file's sixteen (two lines of them).
  const stateOf = (text) => {
    const fields = text.split(/\r\n|,/).map((field) => field.trim().replace(/^"|"$/g, ''));
    const number = (i) => Number(fields[i]);
    return {
      foodY: number(2), foodX: number(3), tailX: number(4), tailY: number(5), heading: fields[7],
      headX: number(8), headY: number(9), foodLeft: number(13), level: number(14),
    };
  };

  // The key that heads for the food from where this step takes the head, or null to go on;
  // never into the body (every cell the head passed since it was where the tail is now),
  // nor out of the food's corner of the field (cells 1 to 30 each way), so never into the
  // border.
  const steer = (steps) => {
    const state = steps.at(-1).state;
    // An eat's own write comes after its step's move, and still shows the food just eaten.
    const eating = steps.length > 1 && state.foodLeft !== steps.at(-2).state.foodLeft;
    const [dx, dy] = kDelta[state.heading] ?? [0, 0];
    const x = state.headX + (eating ? 0 : dx * kCell);
    const y = state.headY + (eating ? 0 : dy * kCell);
    const sideways = dx !== 0;
    let wanted = state.heading;
    if (!eating) {
      const across = Math.abs(state.foodX - x) < kCell ? null : state.foodX > x ? 'Right' : 'Left';
      const down = Math.abs(state.foodY - y) < kCell ? null : state.foodY > y ? 'Down' : 'Up';
      const along = sideways ? across : down;
      const turn = sideways ? down : across;
      // Past the food's line, or the food behind: turn towards it, or to the roomier side.
      if (along !== state.heading && turn) wanted = turn;
      else if (along !== state.heading && along) wanted = sideways ? (y > kMiddle ? 'Up' : 'Down') : (x > kMiddle ? 'Left' : 'Right');
    }
    const tail = steps.findLastIndex(({ state: s }) => s.headX === state.tailX && s.headY === state.tailY);
    const body = new Set(steps.slice(Math.max(0, tail)).map(({ state: s }) => `${s.headX},${s.headY}`));
    body.add(`${state.tailX},${state.tailY}`);
    const free = (way) => {
      const [nx, ny] = [x + kDelta[way][0] * kCell, y + kDelta[way][1] * kCell];
      return nx >= kCell && ny >= kCell && nx <= kFar && ny <= kFar && !body.has(`${nx},${ny}`);
    };
    const way = [wanted, state.heading, ...(sideways ? ['Up', 'Down'] : ['Left', 'Right'])].find(free) ?? wanted;
    return way === state.heading ? null : `Arrow${way}`;
  };

  window.testSteps = [];
  window.testSteer = false;
  let steering = false;
  const waiting = [];
  const hook = setInterval(() => {
    if (!window.snirkel || window.snirkel.state() !== 'ready') return;
    clearInterval(hook);
    const offset = Date.now() - performance.now();
    const path = window.snirkel.checkpointPath();
    // The game writes the whole file at once from its start: its writes are what is
    // followed, with the bytes each stores. A drive the module has alone keeps them in its
    // memory between the page's storage writes, written over in place; a shared one gets
    // each as it is made, written beside the file and moved onto it.
    const write = window.snirkel.fs.write;
    FS.write = function wrote(stream, buffer, start, length, position) {
      const at = offset + performance.now();
      const from = position ?? stream.position;
      const result = write.apply(this, arguments);
      if ((stream.path === path || stream.path === `${path}.new`) && from === 0) {
        const bytes = buffer.slice(start, start + length);
        window.testSteps.push({ at, state: stateOf(new TextDecoder().decode(bytes)) });
        // After the step that wrote it has returned, long before the next; once a step,
        // though an eat writes twice in it: the game keeps keys in a buffer and takes one a
        // step, so a second key would hold every later turn back a step.
        if (!steering) {
          steering = true;
          setTimeout(() => {
            steering = false;
            const key = window.testSteer && steer(window.testSteps);
            window.testSteps.at(-1).key = key || null;
            if (key) window.dispatchEvent(new KeyboardEvent('keydown', { key }));
          }, 0);
        }
        for (const wake of waiting.splice(0)) wake();
      }
      return result;
    };
  }, 1);
  window.testStepsAfter = (n) => new Promise((resolve) => {
    const check = () => (window.testSteps.length > n ? resolve(window.testSteps.slice(n)) : waiting.push(check));
    check();
    setTimeout(() => resolve([]), 1000);
  });
}

// An eat leaves one food fewer in the same level; timed by its own write.
function eatsIn(steps) {
  const eats = [];
  for (let i = 1; i < steps.length; ++i) {
    const [before, now] = [steps[i - 1].state, steps[i].state];
    if (now.level === before.level && now.foodLeft === before.foodLeft - 1) eats.push(steps[i].at);
  }
  return eats;
}

// Each eat must have one tone, on time and at its pitch, and every tone an eat.
function judge(eats, tones, worstOnsetMs) {
  const faults = [];
  const rows = [];
  const taken = new Set();
  const origin = eats[0] ?? 0;
  const seconds = (at) => `${((at - origin) / 1000).toFixed(3)} s`;
  for (const eat of eats) {
    const found = tones.findIndex((tone, i) => !taken.has(i) && tone.onset - eat >= -5 && tone.onset - eat <= kMatchMs);
    if (found < 0) {
      faults.push(`no tone for the eat at ${seconds(eat)}`);
      rows.push(`${seconds(eat)}  no tone`);
      continue;
    }
    taken.add(found);
    const tone = tones[found];
    const onset = tone.onset - eat;
    rows.push(`${seconds(eat)}  onset ${onset.toFixed(1)} ms  sounding ${tone.sounding.toFixed(1)} ms  ` +
              `${tone.frequency.toFixed(2)} Hz  peak ${tone.peak.toFixed(3)}`);
    if (onset > worstOnsetMs) faults.push(`the tone for the eat at ${seconds(eat)} is ${onset.toFixed(1)} ms late`);
    if (Math.abs(tone.frequency - kLowC) > 1.5) faults.push(`the tone for the eat at ${seconds(eat)} is at ${tone.frequency} Hz`);
  }
  tones.forEach((tone, i) => {
    if (!taken.has(i)) faults.push(`a sound at ${seconds(tone.onset)} (${tone.sounding.toFixed(1)} ms) that no eat asked for`);
  });
  return { faults, rows };
}

const routine = (page, name) =>
  waitFor(page, `the game at ${name}`, (name) => window.snirkel.routine() === name, { arg: name });

for (const name of engines()) {
  describe(name, () => {
    let server = null;
    let launched = null;
    before(async () => {
      server = await startSoundServer();
      launched = await launchBrowser(name, { sound: server.environment });
    });
    after(async () => {
      await launched?.close?.();
      await server?.stop();
    });

    // One game, judged: what was wrong with it, or nothing.
    async function playOnce(t) {
      const { page, problems, close } = await openPage(launched, { initScript: checkpointRecord, clock: false });
      try {
        await page.click('#start');
        await routine(page, 'WaitTitleEnter');
        await page.press('Enter');
        await routine(page, 'WaitSpeedKey');
        await page.press('5');
        await routine(page, 'WaitLevelEnter');
        await page.press('Enter');
        await routine(page, 'AwaitFirstKey');
        await waitFor(page, 'the sound running', () => window.snirkel.sound() === 'running', { millis: 10_000 });
        // It starts at the top left corner.
        await page.evaluate(() => { window.testSteer = true; });
        await page.press('ArrowRight');
        const steps = [];
        const until = Date.now() + 90_000;
        while (eatsIn(steps).length < kEats) {
          if (Date.now() > until) return [`only ${eatsIn(steps).length} of ${kEats} foods eaten in 90 s`];
          const more = await page.evaluate((n) => window.testStepsAfter(n), steps.length);
          steps.push(...more);
          if (more.length === 0) {
            // How it came to an end: where the head was, heading where, and the key after.
            const last = (await page.evaluate(() => window.testSteps.slice(-8))).map(({ state: s, key }) =>
              `(${s.headX},${s.headY}) ${s.heading} food (${s.foodX},${s.foodY})${key ? ' ' + key : ''}`);
            return [`no step for a second, the game at ${await page.evaluate(() => window.snirkel.routine())}; ` +
                    `the last steps: ${last.join(', ')}`];
          }
        }
        const eats = eatsIn(steps);
        const tones = await server.tonesUntil(steps.at(-1).at + 300);
        const output = await page.evaluate(() => ((window.testAudio.baseLatency || 0) +
                                                   (window.testAudio.outputLatency || 0)) * 1000);
        const worst = Math.max(kWorstOnsetMs, output + kBeyondOutputMs);
        if (worst > kWorstOnsetMs) {
          t.diagnostic(`${name} cannot: its audio output on PulseAudio lags ${output.toFixed(1)} ms by its own ` +
                       `account (baseLatency and outputLatency): each tone held to ${worst.toFixed(1)} ms after its step`);
        }
        const { faults, rows } = judge(eats, tones.filter((tone) => tone.onset >= steps[0].at - 5), worst);
        for (const row of rows) t.diagnostic(`${name}: eat at ${row}`);
        return [...faults, ...await problems()];
      } catch (error) {
        return [error.message];
      } finally {
        await close();
      }
    }

    // As the desktop's sound tests do, a failed game gets one more try: a real server on a
    // loaded machine can lose a moment of sound once; a fault of the page's loses it twice.
    test('every eat\'s tone is heard on time, in a recording of a real sound server', { timeout: 300_000 }, async (t) => {
      if (launched.skip) {
        t.skip(launched.skip);
        return;
      }
      let faults = await playOnce(t);
      if (faults.length > 0) {
        t.diagnostic(`${name}: the first try failed (${faults.join('; ')}); one more`);
        faults = await playOnce(t);
      }
      assert.deepEqual(faults, []);
    });
  });
}
