// Figures for the README: the page's size, the time from load to the title, and the CPU
// that each engine takes (all its processes, and for WebKit its driver and the Xvfb it draws
// to) on a blank page, on a bare page that only does what a step must (a timer ten times a
// second and a small change on a canvas like the game's: the floor), on the title and during
// play at speed 5, on real time; the last two also thread by thread. All in the same run.
// Not a test: it prints. SNIRKEL_WEB_BUILD=folder measures another build;
// SNIRKEL_WEB_ENGINES picks the engines, as for the tests.
//   node bench.mjs [seconds of play]
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { engines, launchBrowser, pageHtml, pagePath, startShown, waitFor } from './harness.mjs';

const playSeconds = Number(process.argv[2] ?? 20);
const kTicksPerSecond = 100;  // USER_HZ, as /proc reports CPU time
const kThreadsShown = 8;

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

// CPU ticks of the processes (with their threads that have ended) and nanoseconds on a CPU
// of each thread still there, by thread id.
function cpuNow(pids) {
  let ticks = 0;
  const threads = new Map();
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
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
  return { ticks, threads };
}

// The share of one core the browser took while `during` ran, and each kind of thread's.
async function cpuShare(seconds, during) {
  const pids = descendants(process.pid);
  const before = cpuNow(pids);
  const start = performance.now();
  await during(seconds);
  const elapsed = (performance.now() - start) / 1000;
  const after = cpuNow(pids);
  const threads = new Map();
  for (const [tid, { name, nanos }] of after.threads) {
    const spent = nanos - (before.threads.get(tid)?.nanos ?? 0);
    threads.set(name, (threads.get(name) ?? 0) + spent / 1e9 / elapsed);
  }
  return { share: (after.ticks - before.ticks) / kTicksPerSecond / elapsed, threads };
}

const wait = (millis) => new Promise((resolve) => setTimeout(resolve, millis));
const percent = ({ share }) => `${(share * 100).toFixed(2)}% of a core`;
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

const folder = mkdtempSync(join(tmpdir(), 'snirkel-bench-'));
writeFileSync(join(folder, 'bare.html'), kBare);
writeFileSync(join(folder, 'snirkel.html'), pageHtml({ clock: false }));
// The same page without Web Audio: what keeping the sound running in play costs.
writeFileSync(join(folder, 'silent.html'), pageHtml({
  clock: false, initScript: () => { delete window.AudioContext; delete window.webkitAudioContext; },
}));
const bareUrl = pathToFileURL(join(folder, 'bare.html')).href;
const pageUrl = pathToFileURL(join(folder, 'snirkel.html')).href;
const silentUrl = pathToFileURL(join(folder, 'silent.html')).href;

async function measure(name) {
  const launched = await launchBrowser(name);
  if (launched.skip) {
    console.log(`${name}: skipped: ${launched.skip}`);
    return;
  }
  const window = await launched.newWindow({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
  const tab = window.tab;

  // The turns of play: a zigzag to the right, two cells apart and twelve long, which keeps
  // the snake clear of the border and of itself for about 35 s.
  async function typeTurns(seconds) {
    const turns = ['ArrowRight', 'ArrowDown', 'ArrowRight', 'ArrowUp'];
    const holds = [200, 1200, 200, 1200];
    for (let i = 0, spent = 0; spent < seconds * 1000; ++i) {
      await tab.press(turns[i % 4]);
      await wait(holds[i % 4]);
      spent += holds[i % 4];
    }
  }

  await tab.goto('about:blank');
  await wait(2000);
  const blank = await cpuShare(10, (seconds) => wait(seconds * 1000));
  // The floor, with no keys and with the keys of play (which the bare page ignores); past the
  // browser's own work after a new page (caches written, code compiled).
  const floors = [];
  for (const typing of [false, true]) {
    await tab.goto(bareUrl);
    await wait(5000);
    floors.push({ typing, ...(await cpuShare(10, typing ? typeTurns : (seconds) => wait(seconds * 1000))) });
  }

  await tab.goto(pageUrl);
  await startShown(tab);
  await tab.click('#start');
  await waitFor(tab, 'the title', () => window.snirkel.firstPictureMillis() !== null);
  const timing = await tab.evaluate(() => ({
    ready: window.snirkel.readyMillis(),
    started: window.snirkel.startedMillis(),
    title: window.snirkel.firstPictureMillis(),
  }));
  // The module's code is compiled once more, better, in the background after the start.
  await wait(3000);
  const idle = await cpuShare(10, (seconds) => wait(seconds * 1000));
  // The first arrow sends the snake down from its start near the top left.
  for (const key of ['Enter', '5', 'Enter', 'ArrowDown']) {
    await tab.press(key);
    await wait(300);
  }
  const play = await cpuShare(playSeconds, typeTurns);
  const routine = await tab.evaluate(() => window.snirkel.routine());
  const sound = await tab.evaluate(() => window.snirkel.sound());

  await tab.goto(silentUrl);
  await startShown(tab);
  await tab.click('#start');
  await wait(3000);
  for (const key of ['Enter', '5', 'Enter', 'ArrowDown']) {
    await tab.press(key);
    await wait(300);
  }
  const silent = await cpuShare(playSeconds, typeTurns);
  const silentRoutine = await tab.evaluate(() => window.snirkel.routine());
  await window.close();
  await launched.close();

  console.log(`${name}:`);
  console.log(`  load to ready:  ${timing.ready.toFixed(0)} ms (start button shown)`);
  console.log(`  load to title:  ${timing.title.toFixed(0)} ms, of which the click took ` +
              `${(timing.started - timing.ready).toFixed(0)} ms and the title ` +
              `${(timing.title - timing.started).toFixed(0)} ms after it`);
  console.log(`  CPU, blank page: ${percent(blank)} (the browser alone)`);
  for (const { typing, share } of floors) {
    console.log(`  CPU, floor:     ${percent({ share })} (10 Hz timer, small change on a canvas` +
                `${typing ? ', keys of play' : ''})`);
  }
  console.log(`  CPU, title:     ${percent(idle)}`);
  printThreads(idle);
  // Between steps a game in play rests in its main loop.
  console.log(`  CPU, speed 5:   ${percent(play)} over ${playSeconds} s (the game in ${routine} at ` +
              `the end${routine === 'MainLoop' ? '' : ': NOT A FIGURE OF PLAY, the snake died'}; ` +
              `its sound ${sound})`);
  printThreads(play);
  console.log(`  CPU, speed 5 without Web Audio: ${percent(silent)} (the game in ${silentRoutine} at the end)`);
  console.log(`  page above the floor with keys, in play: ${((play.share - floors[1].share) * 100).toFixed(2)}% of a core`);
}

console.log(`page:           ${pagePath}`);
console.log(`size:           ${statSync(pagePath).size} bytes`);
try {
  for (const name of engines()) await measure(name);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
