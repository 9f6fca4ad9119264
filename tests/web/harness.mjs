// What the browser tests share: Chromium from the system, the page, the native replay.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { inflateSync } from 'node:zlib';

import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const buildDir = resolve(process.env.SNIRKEL_WEB_BUILD ?? join(here, '../../build/web'));
export const pagePath = join(buildDir, 'snirkel.html');
export const pageUrl = pathToFileURL(pagePath).href;
// The native build's, the same game and console code compiled for this machine.
const replayTool = resolve(process.env.SNIRKEL_REPLAY_TOOL ?? join(here, '../../build/play/snirkel_web_replay'));

export const kWidth = 640;
export const kHeight = 480;
// A start time far from midnight, so that the clock never wraps during a test.
export const kStartTime = new Date(2025, 0, 6, 9, 30, 0);

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

// The browser, or the reason there is none: the tests skip only when Chromium cannot start.
export async function launchBrowser() {
  if (!existsSync(pagePath)) throw new Error(`no page at ${pagePath}: run "make web" first`);
  const executablePath = findChromium();
  if (!executablePath) return { skip: 'no Chromium on PATH (scripts/install-deps.sh web)' };
  try {
    const browser = await chromium.launch({
      executablePath,
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync'],
    });
    return { browser };
  } catch (error) {
    return { skip: `Chromium (${executablePath}) cannot start: ${error.message.split('\n')[0]}` };
  }
}

// A page on the fake clock, which moves only when the test says: the passes are then exact.
// `phone`: a touch screen, and the page laid out as a phone's browser does.
export async function openPage(browser, { initScript, viewport, deviceScaleFactor, url, phone } = {}) {
  const context = await browser.newContext({
    viewport: viewport ?? { width: 1280, height: 720 },
    deviceScaleFactor: deviceScaleFactor ?? 1,
    hasTouch: Boolean(phone),
    isMobile: Boolean(phone),
  });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.clock.install({ time: kStartTime });
  await page.goto(url ?? pageUrl);
  await page.waitForSelector('#start:not([hidden])');
  await page.clock.pauseAt(new Date(kStartTime.getTime() + 60_000));
  return { context, page, problems };
}

export async function startGame(page) {
  await page.click('#start');
  await page.clock.runFor(100);
}

// Each key, then the given milliseconds of play.
export async function play(page, steps) {
  for (const [key, millis] of steps) {
    await page.keyboard.press(key);
    await page.clock.runFor(millis);
  }
}

// The canvas, the pass count and the input record at one moment, with drive C: stored.
export async function snapshot(page) {
  const taken = await page.evaluate(async () => {
    await window.snirkel.sync();
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < pixels.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
    }
    return {
      width: canvas.width,
      height: canvas.height,
      rgba: btoa(binary),
      passes: window.snirkel.passes(),
      record: window.snirkel.inputRecord(),
      checkpointPath: window.snirkel.checkpointPath(),
    };
  });
  return { ...taken, rgba: Buffer.from(taken.rgba, 'base64') };
}

// The file as the page's IndexedDB holds it, read without the module. The database is the
// one emscripten's IDBFS keeps for the mount point, one record per path.
export async function storedFile(page, path) {
  const bytes = await page.evaluate((path) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/drive_c');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      try {
        const store = open.result.transaction('FILE_DATA').objectStore('FILE_DATA');
        const request = store.get(path);
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          open.result.close();
          resolve(request.result ? Array.from(request.result.contents) : null);
        };
      } catch (error) {
        reject(error);
      }
    };
  }), path);
  return bytes && Buffer.from(bytes);
}

// The same run on the native machine: its screen as RGBA and the checkpoint file it wrote.
export function replay(record, passes) {
  if (!existsSync(replayTool)) {
    throw new Error(`no ${replayTool}: cmake --build --preset play --target snirkel_web_replay`);
  }
  const folder = mkdtempSync(join(tmpdir(), 'snirkel-replay-'));
  try {
    const recordPath = join(folder, 'record.txt');
    const screenPath = join(folder, 'screen.rgba');
    writeFileSync(recordPath, record);
    execFileSync(replayTool, [recordPath, String(passes), join(folder, 'drive_c'), screenPath],
                 { stdio: ['ignore', 'inherit', 'pipe'] });
    const checkpointPath = join(folder, 'drive_c/Windows/Stack.Dat');
    return {
      rgba: readFileSync(screenPath),
      checkpoint: existsSync(checkpointPath) ? readFileSync(checkpointPath) : null,
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The pixels that differ, a few of them named, or '' when the pictures are equal.
export function pictureDifference(actual, expected) {
  if (actual.length !== expected.length) {
    return `sizes differ: ${actual.length} and ${expected.length} bytes`;
  }
  const named = [];
  let count = 0;
  for (let i = 0; i < actual.length; i += 4) {
    if (actual.compare(expected, i, i + 4, i, i + 4) === 0) continue;
    ++count;
    if (named.length < 8) {
      const pixel = i / 4;
      named.push(`(${pixel % kWidth}, ${Math.floor(pixel / kWidth)}): ` +
                 `${[...actual.subarray(i, i + 3)]} instead of ${[...expected.subarray(i, i + 3)]}`);
    }
  }
  return count === 0 ? '' : `${count} pixels differ, such as\n  ${named.join('\n  ')}`;
}

// The page as the screen shows it, one entry per device pixel: a screenshot, read from the
// PNG that Chromium writes (8-bit RGB or RGBA, not interlaced).
export async function screenPixels(page) {
  const png = await page.screenshot({ scale: 'device' });
  const chunks = [];
  let width = 0;
  let height = 0;
  let channels = 0;
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const kind = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      [width, height] = [data.readUInt32BE(0), data.readUInt32BE(4)];
      channels = { 2: 3, 6: 4 }[data[9]];
      if (data[8] !== 8 || !channels || data[12] !== 0) throw new Error('unexpected PNG format');
    } else if (kind === 'IDAT') {
      chunks.push(data);
    }
    at += 12 + length;
  }
  const rows = inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4, 255);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = rows[y * (stride + 1)];
    const line = Buffer.from(rows.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? line[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      const guess = left + up - upLeft;
      const paeth = [left, up, upLeft].reduce((best, c) =>
          (Math.abs(guess - c) < Math.abs(guess - best) ? c : best));
      line[i] += [0, left, up, (left + up) >> 1, paeth][filter];
    }
    for (let x = 0; x < width; ++x) line.copy(rgba, (y * width + x) * 4, x * channels, x * channels + 3);
    previous = line;
  }
  return { width, height, rgba };
}
