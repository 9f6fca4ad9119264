// Figures for the README: the page's size, the time from load to the title, and the CPU
// that Chromium takes on a blank page, on a bare page that only does what a step must (a
// timer ten times a second and a small change on a canvas like the game's: the floor), on
// the title and during play at speed 5, on real time; the last two also thread by thread.
// Not a test: it prints. SNIRKEL_WEB_BUILD=folder measures another build.
//   node bench.mjs [seconds of play]
import { readdirSync, readFileSync, statSync } from 'node:fs';

import { launchBrowser, pagePath, pageUrl } from './harness.mjs';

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

// The process's kind as Chromium names it on its command line (renderer, gpu-process...).
function processKind(pid) {
  const words = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
  const type = words.find((word) => word.startsWith('--type='));
  const service = words.find((word) => word.startsWith('--utility-sub-type='));
  if (!type) return 'browser';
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

const launched = await launchBrowser();
if (launched.skip) {
  console.log(`skipped: ${launched.skip}`);
  process.exit(0);
}
const page = await launched.browser.newPage({ viewport: { width: 1280, height: 720 } });
await page.goto('about:blank');
await wait(2000);
const blank = await cpuShare(10, (seconds) => wait(seconds * 1000));

// The turns of play: a zigzag to the right, two cells apart and twelve long, which keeps the
// snake clear of the border and of itself for about 35 s.
async function typeTurns(seconds) {
  const turns = ['ArrowRight', 'ArrowDown', 'ArrowRight', 'ArrowUp'];
  const holds = [200, 1200, 200, 1200];
  for (let i = 0, spent = 0; spent < seconds * 1000; ++i) {
    await page.keyboard.press(turns[i % 4]);
    await wait(holds[i % 4]);
    spent += holds[i % 4];
  }
}

// The floor of play: a page that does only what a step cannot do without, a timer ten times
// a second and a small square changed on a canvas the size of the game's, placed as the
// game's is; drawn as the page draws it and as a canvas usually is, with no keys and with
// the keys of play (which the page ignores).
async function floorShare(desynchronized, typing) {
  await page.setContent('<body style="margin: 0; background: #000"><canvas width="640" ' +
                        'height="480" style="position: absolute; left: 0; top: 0; width: 640px; ' +
                        'height: 480px; transform-origin: 0 0; image-rendering: pixelated; ' +
                        'transform: translate(320px, 80px) scale(1, 1)"></canvas>');
  await page.evaluate((desynchronized) => {
    const context = document.querySelector('canvas').getContext('2d', { alpha: false, desynchronized });
    const square = new ImageData(8, 8);
    let step = 0;
    const tick = () => {
      square.data.fill(++step % 2 ? 255 : 0);
      context.putImageData(square, 8 * (step % 80), 240);
      setTimeout(tick, 100);
    };
    tick();
  }, desynchronized);
  // Past the browser's own work after a new page (caches written, code compiled).
  await wait(5000);
  const share = await cpuShare(10, typing ? typeTurns : (seconds) => wait(seconds * 1000));
  await page.goto('about:blank');
  return share;
}
const floors = [];
for (const desynchronized of [true, false]) {
  for (const typing of [false, true]) {
    floors.push({ desynchronized, typing, ...(await floorShare(desynchronized, typing)) });
  }
}

await page.goto(pageUrl);
await page.waitForSelector('#start:not([hidden])');
await page.click('#start');
await page.waitForFunction(() => window.snirkel.firstPictureMillis() !== null);
const timing = await page.evaluate(() => ({
  ready: window.snirkel.readyMillis(),
  started: window.snirkel.startedMillis(),
  title: window.snirkel.firstPictureMillis(),
}));

// The module's code is compiled once more, better, in the background after the start.
await wait(3000);
const idle = await cpuShare(10, (seconds) => wait(seconds * 1000));
// The first arrow sends the snake down from its start near the top left.
for (const key of ['Enter', '5', 'Enter', 'ArrowDown']) {
  await page.keyboard.press(key);
  await wait(300);
}
const play = await cpuShare(playSeconds, typeTurns);
// An older page cannot tell.
const routine = await page.evaluate(() => window.snirkel.routine?.() ?? 'unknown');
await launched.browser.close();

const percent = ({ share }) => `${(share * 100).toFixed(2)}% of a core`;
console.log(`page:           ${pagePath}`);
console.log(`size:           ${statSync(pagePath).size} bytes`);
console.log(`load to ready:  ${timing.ready.toFixed(0)} ms (start button shown)`);
console.log(`load to title:  ${timing.title.toFixed(0)} ms, of which the click took ` +
            `${(timing.started - timing.ready).toFixed(0)} ms and the title ` +
            `${(timing.title - timing.started).toFixed(0)} ms after it`);
console.log(`CPU, blank page: ${percent(blank)} (the browser alone)`);
for (const { desynchronized, typing, share } of floors) {
  console.log(`CPU, floor:     ${percent({ share })} (10 Hz timer, small change on a ` +
              `${desynchronized ? 'desynchronized' : 'usual'} canvas${typing ? ', keys of play' : ''})`);
}
const printThreads = ({ threads }) => {
  const most = [...threads].sort((a, b) => b[1] - a[1]).slice(0, kThreadsShown);
  for (const [name, share] of most) console.log(`  ${(share * 100).toFixed(2)}%  ${name}`);
};
console.log(`CPU, title:     ${percent(idle)}`);
printThreads(idle);
// Between steps a game in play rests in its main loop; an older page cannot tell.
const inPlay = routine === 'MainLoop' || routine === 'unknown';
console.log(`CPU, speed 5:   ${percent(play)} over ${playSeconds} s (the game in ${routine} at ` +
            `the end${inPlay ? '' : ': NOT A FIGURE OF PLAY, the snake died'})`);
printThreads(play);
