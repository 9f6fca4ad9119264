// Figures for the README: the page's size, the time from load to the title, and the CPU
// that each engine takes (all its processes, and for WebKit its driver and the Xvfb it draws
// to) on a blank page, on a bare page that only does what a step must (a timer ten times a
// second and a small change on a canvas like the game's: the floor of play; and the same
// showing each key as it comes, as the game shows a turn) and on the same standing still
// (the floor of the title), on the title and during play at speed 5, on real
// time; thread by thread. All in the same run, in rounds (SNIRKEL_BENCH_ROUNDS, 3), each page
// right after its floor. A figure is the middle of its windows (four seconds, in play three
// cycles of the keys; the mean beside it, and the threads' shares, are over all of it), and the
// page's own work is the middle of the rounds' figures. Not a test: it prints.
// SNIRKEL_WEB_BUILD=folder measures another build; SNIRKEL_WEB_BASELINE=folder measures
// another build's page too, in the same run, to compare; SNIRKEL_WEB_ENGINES picks the
// engines, as for the tests.
//   node bench/web_page.mjs [seconds of play]   (after make test-web, for its packages)
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { engines, kLoopTurns, launchBrowser, pageHtml, pagePath, startShown, waitFor } from '../tests/web/harness.mjs';

const playSeconds = Number(process.argv[2] ?? 42);
const kThreadsShown = 8;
const kWarmSeconds = 5;
// The windows a share is measured in: each holds what recurs in the page's own work (a pad
// glimpse every four seconds, the drive stored every two in play) and in play whole cycles of
// the keys (four in 2.8 s), so that the bare page and the game get the same keys in each.
// One cycle was too short: its middle one could leave out the glimpses.
const kWindowSeconds = 4;
const kPlayWindowSeconds = 3 * kLoopTurns.reduce((sum, [, hold]) => sum + hold, 0) / 1000;
// Rounds of the floors and the page, one after the other in the same run.
const kRounds = Number(process.env.SNIRKEL_BENCH_ROUNDS ?? 3);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Every process below this one: Chromium's browser, renderer, GPU and audio processes, all
// counted as the browser's CPU.
function descendants(root) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  const walk = (pid) => {
    for (const [child, parent] of parents) {
      if (parent === pid) {
        found.push(child);
        walk(child);
      }
    }
  };
  walk(root);
  return found;
}

// The process's kind as Chromium names it on its command line (renderer, gpu-process...),
// else the program's name.
function processKind(pid) {
  const words = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
  const type = words.find((word) => word.startsWith('--type='));
  const service = words.find((word) => word.startsWith('--utility-sub-type='));
  if (!type) return words[0].split('/').pop();
  return type.slice(7) + (service ? ':' + service.split('.').pop() : '');
}

// Nanoseconds on a CPU of each thread of the processes, by thread id: finer than the
// processes' ticks (a hundredth of a second, a tenth of a percent over ten seconds).
function cpuNow(pids) {
  const threads = new Map();
  for (const pid of pids) {
    try {
      const kind = processKind(pid);
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        const task = `/proc/${pid}/task/${tid}`;
        const name = `${kind} ${readFileSync(`${task}/comm`, 'utf8').trim()}`;
        threads.set(tid, { name, nanos: Number(readFileSync(`${task}/schedstat`, 'utf8').split(' ')[0]) });
      }
    } catch {
      // gone meanwhile
    }
  }
  return { threads };
}

// The share of one core the browser took while `during` ran, and each kind of thread's, over
// all of it; and the share in each window of `windowSeconds`, of which the middle one is the
// figure. The browser's own housekeeping (a memory dump every minute, a collection of a
// renderer's garbage, a file written) comes every half minute or so at its own times and
// takes a window or two, the same for a bare page as for the game's, where the page's own
// work recurs within a window.
async function cpuShare(seconds, during, windowSeconds = kWindowSeconds) {
  const pids = descendants(process.pid);
  // What the threads there at `later` took since `earlier`; one that ended meanwhile is lost
  // to both.
  const spent = (earlier, later) => {
    const byKind = new Map();
    for (const [tid, { name, nanos }] of later.threads) {
      byKind.set(name, (byKind.get(name) ?? 0) + nanos - (earlier.threads.get(tid)?.nanos ?? 0));
    }
    return byKind;
  };
  const total = (byKind) => [...byKind.values()].reduce((sum, nanos) => sum + nanos, 0);
  const count = Math.max(1, Math.round(seconds / windowSeconds));
  const measured = count * windowSeconds;
  const windows = [];
  const start = performance.now();
  const before = cpuNow(pids);
  let last = { at: start, snapshot: before };
  const closeWindow = () => {
    const at = performance.now();
    const snapshot = cpuNow(pids);
    windows.push(total(spent(last.snapshot, snapshot)) / 1e6 / (at - last.at));
    last = { at, snapshot };
  };
  const sampling = (async () => {
    for (let i = 1; i < count; ++i) {
      await wait(start + i * windowSeconds * 1000 - performance.now());
      closeWindow();
    }
  })();
  await during(measured);
  await sampling;
  closeWindow();
  const elapsed = (last.at - start) / 1000;
  const threads = new Map([...spent(before, last.snapshot)].map(([name, nanos]) => [name, nanos / 1e9 / elapsed]));
  return { share: median(windows), mean: total(threads), windows, threads };
}

const wait = (millis) => new Promise((resolve) => setTimeout(resolve, millis));
const percent = ({ share, mean }) =>
  `${(share * 100).toFixed(2)}% of a core` + (mean === undefined ? '' : ` (mean ${(mean * 100).toFixed(2)}%)`);
const printThreads = ({ threads }) => {
  const most = [...threads].sort((a, b) => b[1] - a[1]).slice(0, kThreadsShown);
  for (const [name, share] of most) console.log(`  ${(share * 100).toFixed(2)}%  ${name}`);
};

// The bare page: a canvas the size of the game's, placed as the game's is, whose small square
// changes ten times a second from a timer, drawn as the page draws.
const kBare = '<!doctype html><body style="margin: 0; background: #000"><canvas width="640" ' +
              'height="480" style="position: absolute; left: 0; top: 0; width: 640px; ' +
              'height: 480px; transform-origin: 0 0; image-rendering: pixelated; ' +
              'transform: translate(320px, 80px) scale(1, 1)"></canvas><script>' +
              'const context = document.querySelector("canvas").getContext("2d", ' +
              '{ alpha: false, desynchronized: true });' +
              'const square = new ImageData(8, 8); let step = 0;' +
              'const tick = () => { square.data.fill(++step % 2 ? 255 : 0); ' +
              'context.putImageData(square, 8 * (step % 80), 240); setTimeout(tick, 100); }; tick();' +
              '</script>';

// The same page standing still: drawn once, then nothing. The floor of the title.
const kStill = kBare.replace('setTimeout(tick, 100); }; tick();', '}; tick();');

// The bare page that also shows each key as it comes, changing a second square: the game
// shows a turn at once (it draws at the key's pass), and in Chromium each picture costs
// the same whatever it changes.
const kTurning = kBare.replace('</script>', 'window.addEventListener("keydown", () => { ' +
                               'square.data.fill(128); context.putImageData(square, 8 * (step % 80), 260); });' +
                               '</script>');

// The builds measured, each in the same run: this one, and SNIRKEL_WEB_BASELINE's page
// (a folder holding another build's snirkel.html) to compare it with.
const builds = [{ label: 'this build', path: pagePath }];
if (process.env.SNIRKEL_WEB_BASELINE) {
  builds.push({ label: 'baseline', path: join(process.env.SNIRKEL_WEB_BASELINE, 'snirkel.html') });
}

const folder = mkdtempSync(join(tmpdir(), 'snirkel-bench-'));
const fileUrl = (name, html) => {
  writeFileSync(join(folder, name), html);
  return pathToFileURL(join(folder, name)).href;
};
const bareUrl = fileUrl('bare.html', kBare);
const stillUrl = fileUrl('still.html', kStill);
const turningUrl = fileUrl('turning.html', kTurning);
for (const [i, build] of builds.entries()) {
  build.pageUrl = fileUrl(`snirkel${i}.html`, pageHtml({ clock: false, path: build.path }));
  // The same page without Web Audio: what keeping the sound running in play costs.
  build.silentUrl = fileUrl(`silent${i}.html`, pageHtml({
    clock: false, path: build.path,
    initScript: () => { delete window.AudioContext; delete window.webkitAudioContext; },
  }));
}

async function measure(name) {
  const launched = await launchBrowser(name);
  if (launched.skip) {
    console.log(`${name}: skipped: ${launched.skip}`);
    return;
  }
  const window = await launched.newWindow({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
  const tab = window.tab;

  // The turns of play, round the harness's loop. Typed by the page itself from a timer, the
  // same on the bare page as on the game's: a key sent by the driver also goes through the
  // browser's input routing, the same for both pages and no part of either page's work, and
  // with it the differences between the two spread about twice as wide. Whole rounds: each
  // call ends as its last key's hold does, where the next begins.
  async function typeTurns(seconds) {
    const turns = kLoopTurns;
    let keys = 0;
    let spent = 0;
    for (; spent < seconds * 1000 - 1e-6 || keys % turns.length; ++keys) spent += turns[keys % turns.length][1];
    await tab.evaluate(({ turns, keys }) => {
      let typed = 0;
      const next = () => {
        const [key, hold] = turns[typed % turns.length];
        window.dispatchEvent(new KeyboardEvent('keydown', { key }));
        window.dispatchEvent(new KeyboardEvent('keyup', { key }));
        if (++typed < keys) setTimeout(next, hold);
      };
      next();
    }, { turns, keys });
    await wait(spent);
  }

  const still = (seconds) => wait(seconds * 1000);

  await tab.goto('about:blank');
  await wait(2000);
  const blank = await cpuShare(10, still);
  // A game begun, with its first arrow sending the snake down from its start near the top left.
  const begin = async () => {
    for (const key of ['Enter', '5', 'Enter', 'ArrowDown']) {
      await tab.press(key);
      await wait(300);
    }
  };

  // One round: each build on the title and in play, each measurement right after its floor,
  // so that what the browser's own work drifts by over a round falls on both alike. The first
  // round also measures the ticking floor without keys and play with Web Audio; the builds
  // take turns at going first, so that neither is always the first page after the floors.
  async function round(first, order) {
    const floor = async (url, seconds, during, windowSeconds) => {
      await tab.goto(url);
      await wait(5000);
      return cpuShare(seconds, during, windowSeconds);
    };
    const floors = {};
    if (first) floors.ticking = await floor(bareUrl, 10, still);
    const results = [];
    for (const b of order) {
      const build = builds[b];
      const result = {};
      result.stillFloor = await floor(stillUrl, 20, still);
      await tab.goto(build.pageUrl);
      await startShown(tab);
      await tab.click('#start');
      await waitFor(tab, 'the title', () => window.snirkel.firstPictureMillis() !== null);
      result.timing = await tab.evaluate(() => ({
        ready: window.snirkel.readyMillis(),
        started: window.snirkel.startedMillis(),
        title: window.snirkel.firstPictureMillis(),
      }));
      // The module's code is compiled once more, better, in the background after the start,
      // and what runs hot in play once more: measured past both.
      await wait(6000);
      result.idle = await cpuShare(20, still);
      if (first) {
        await begin();
        await typeTurns(kWarmSeconds);
        result.play = await cpuShare(playSeconds, typeTurns, kPlayWindowSeconds);
        result.routine = await tab.evaluate(() => window.snirkel.routine());
        result.sound = await tab.evaluate(() => window.snirkel.sound());
      }

      result.turningFloor = await floor(turningUrl, playSeconds, typeTurns, kPlayWindowSeconds);
      result.keyedFloor = await floor(bareUrl, playSeconds, typeTurns, kPlayWindowSeconds);
      await tab.goto(build.silentUrl);
      await startShown(tab);
      await tab.click('#start');
      await wait(3000);
      await begin();
      await typeTurns(kWarmSeconds);
      result.silent = await cpuShare(playSeconds, typeTurns, kPlayWindowSeconds);
      result.silentRoutine = await tab.evaluate(() => window.snirkel.routine());
      results[b] = result;
    }
    // The first build's floors stand for the round's.
    floors.still = results[0].stillFloor;
    floors.keyed = results[0].keyedFloor;
    floors.turning = results[0].turningFloor;
    return { floors, results };
  }
  const measured = [];
  for (let i = 0; i < kRounds; ++i) {
    const order = builds.map((_, b) => b);
    if (i % 2) order.reverse();
    measured.push(await round(i === 0, order));
  }
  await window.close();
  await launched.close();

  const above = (a, b) => `${((a.share - b.share) * 100).toFixed(2)}% of a core`;
  const { floors, results } = measured[0];
  console.log(`${name}:`);
  console.log(`  CPU, blank page: ${percent(blank)} (the browser alone)`);
  console.log(`  CPU, floor:     ${percent(floors.still)} (the bare page standing still)`);
  printThreads(floors.still);
  console.log(`  CPU, floor:     ${percent(floors.ticking)} (10 Hz timer, small change on a canvas)`);
  console.log(`  CPU, floor:     ${percent(floors.keyed)} (10 Hz timer, small change on a canvas, keys of play)`);
  printThreads(floors.keyed);
  console.log(`  CPU, floor:     ${percent(floors.turning)} (the same, showing each key as it comes)`);
  const died = (at) => (at === 'MainLoop' ? '' : ': NOT A FIGURE OF PLAY, the snake died');
  for (const [b, build] of builds.entries()) {
    const { timing, idle, play, routine, sound, silent, silentRoutine } = results[b];
    console.log(` ${build.label} (${build.path}):`);
    console.log(`  load to ready:  ${timing.ready.toFixed(0)} ms (start button shown)`);
    console.log(`  load to title:  ${timing.title.toFixed(0)} ms, of which the click took ` +
                `${(timing.started - timing.ready).toFixed(0)} ms and the title ` +
                `${(timing.title - timing.started).toFixed(0)} ms after it`);
    console.log(`  CPU, title:     ${percent(idle)}`);
    printThreads(idle);
    // Between steps a game in play rests in its main loop.
    console.log(`  CPU, speed 5:   ${percent(play)} over ${playSeconds} s (the game in ${routine} at ` +
                `the end${died(routine)}; its sound ${sound})`);
    printThreads(play);
    console.log(`  CPU, speed 5 without Web Audio: ${percent(silent)} (the game in ${silentRoutine} ` +
                `at the end${died(silentRoutine)})`);
    printThreads(silent);
    console.log(`  its sound in play: ${above(play, silent)} above play without Web Audio`);
    // Each round's page beside the floors measured just before it; the middle one of the rounds
    // is the figure, since one round can catch the browser's own work (a memory dump, a
    // cache written) on either side.
    const title = measured.map((m) => m.results[b].idle.share - m.results[b].stillFloor.share);
    const inPlay = measured.map((m) => m.results[b].silent.share - m.results[b].keyedFloor.share);
    const aboveTurning = measured.map((m) => m.results[b].silent.share - m.results[b].turningFloor.share);
    const endings = measured.map((m) => m.results[b].silentRoutine);
    const top = ({ threads }) => [...threads].sort((x, y) => y[1] - x[1]).slice(0, 4)
      .map(([thread, share]) => `${thread} ${(share * 100).toFixed(2)}`).join(', ');
    for (const [i, m] of measured.entries()) {
      const r = m.results[b];
      console.log(`  round ${i + 1}: still floor ${percent(r.stillFloor)}, title ${percent(r.idle)}; ` +
                  `keyed floor ${percent(r.keyedFloor)} (${top(r.keyedFloor)}), showing the keys ` +
                  `${percent(r.turningFloor)}, play without ` +
                  `Web Audio ${percent(r.silent)} (${top(r.silent)})`);
    }
    const shown = (shares) => shares.map((share) => (share * 100).toFixed(2)).join(', ');
    console.log(`  the page's own work above the bare page, the middle of ${kRounds} rounds: title ` +
                `${(median(title) * 100).toFixed(2)}% of a core (still; rounds ${shown(title)}), play ` +
                `${(median(inPlay) * 100).toFixed(2)}% of a core (keyed; without Web Audio; rounds ` +
                `${shown(inPlay)})${endings.every((at) => at === 'MainLoop') ? '' : died('')}`);
    console.log(`  play above the bare page that also shows each key (the goal's floor): ${(median(aboveTurning) * 100).toFixed(2)}% ` +
                `of a core (rounds ${shown(aboveTurning)})`);
  }
}

console.log(`page:           ${pagePath}`);
console.log(`size:           ${statSync(pagePath).size} bytes`);
try {
  for (const name of engines()) await measure(name);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
