// Figures for the README: the page's size, the time from load to the title, and the CPU
// that Chromium takes on a blank page (the floor), on the title and during play at speed 5,
// on real time. Not a test: it prints. SNIRKEL_WEB_BUILD=folder measures another build.
//   node bench.mjs [seconds of play]
import { readdirSync, readFileSync, statSync } from 'node:fs';

import { launchBrowser, pagePath, pageUrl } from './harness.mjs';

const playSeconds = Number(process.argv[2] ?? 20);
const kTicksPerSecond = 100;  // USER_HZ, as /proc reports CPU time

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

function cpuTicks(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch {
      // gone meanwhile
    }
  }
  return ticks;
}

async function cpuShare(seconds, during) {
  const pids = descendants(process.pid);
  const before = cpuTicks(pids);
  const start = performance.now();
  await during(seconds);
  const elapsed = (performance.now() - start) / 1000;
  return (cpuTicks(pids) - before) / kTicksPerSecond / elapsed;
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
for (const key of ['Enter', '5', 'Enter', 'ArrowDown']) {
  await page.keyboard.press(key);
  await wait(300);
}
// A zigzag to the right, three cells apart, stays clear of the border and of itself.
const play = await cpuShare(playSeconds, async (seconds) => {
  const turns = ['ArrowRight', 'ArrowUp', 'ArrowRight', 'ArrowDown'];
  const holds = [300, 1500, 300, 1500];
  for (let i = 0, spent = 0; spent < seconds * 1000; ++i) {
    await page.keyboard.press(turns[i % 4]);
    await wait(holds[i % 4]);
    spent += holds[i % 4];
  }
});
const state = await page.evaluate(() => window.snirkel.state());
await launched.browser.close();

const percent = (share) => `${(share * 100).toFixed(2)}% of a core`;
console.log(`page:           ${pagePath}`);
console.log(`size:           ${statSync(pagePath).size} bytes`);
console.log(`load to ready:  ${timing.ready.toFixed(0)} ms (start button shown)`);
console.log(`load to title:  ${timing.title.toFixed(0)} ms, of which the click took ` +
            `${(timing.started - timing.ready).toFixed(0)} ms and the title ` +
            `${(timing.title - timing.started).toFixed(0)} ms after it`);
console.log(`CPU, blank page: ${percent(blank)} (the browser alone: the floor)`);
console.log(`CPU, title:     ${percent(idle)}`);
console.log(`CPU, speed 5:   ${percent(play)} over ${playSeconds} s (game ${state} at the end)`);
