// What the browser tests share: the three engines from the system's packages behind one small
// API, the page with a clock of the test's own, the native replay.
//   Chromium through playwright-core; Firefox ESR through puppeteer-core over WebDriver BiDi;
//   WebKitGTK's MiniBrowser through WebKitWebDriver (plain WebDriver over HTTP) under Xvfb.
// SNIRKEL_WEB_ENGINES=chromium,firefox,webkit picks some; CHROMIUM, FIREFOX, WEBKIT_WEBDRIVER
// and MINIBROWSER name the programs when they are not on PATH or where Debian puts them.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, afterEach, before, describe } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';

import { pixelDifference, readPng } from './replays.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const buildDir = resolve(process.env.SNIRKEL_WEB_BUILD ?? join(here, '../../build/web'));
export const pagePath = join(buildDir, 'snirkel.html');
// The native build's, the same game and console code compiled for this machine.
const replayTool = resolve(process.env.SNIRKEL_REPLAY_TOOL ?? join(here, '../../build/play/snirkel_web_replay'));

export const kWidth = 640;
export const kHeight = 480;
// A time far from midnight, so that the clock never wraps during a test.
export const kStartTime = new Date(2025, 0, 6, 9, 31, 0);

export const kEngines = ['chromium', 'firefox', 'webkit'];

// Turns that keep a level going for minutes: round a loop two cells wide and twelve long at
// speed 5, each key held so many milliseconds before the next. Clear of the border and, short
// as the snake stays, of itself (a zigzag to the right reached the border in 38 s).
export const kLoopTurns = [['ArrowRight', 200], ['ArrowDown', 1200], ['ArrowLeft', 200], ['ArrowUp', 1200]];

function onPath(names) {
  for (const name of names) {
    if (name.startsWith('/')) {
      if (existsSync(name)) return name;
      continue;
    }
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

const sleep = (millis) => new Promise((resolve) => setTimeout(resolve, millis));

// --- the page's own clock ---

// Put in the page before its scripts: Date, performance.now and the timers move only when the
// test says, so pass counts are exact. Page errors and console errors are kept for the test.
function pageClock(startMillis) {
  const RealDate = Date;
  let now = 1000;
  const epoch = startMillis - now;
  const timers = new Map();
  let nextId = 1;
  class FakeDate extends RealDate {
    constructor(...given) {
      if (given.length === 0) super(epoch + now); else super(...given);
    }
    static now() { return epoch + now; }
  }
  window.Date = FakeDate;
  performance.now = () => now;
  const add = (callback, delay, args, every) => {
    const id = nextId++;
    const wait = Math.max(0, Number(delay) || 0);
    timers.set(id, { at: now + wait, callback, args, every: every ? Math.max(1, wait) : null });
    return id;
  };
  window.setTimeout = (callback, delay, ...args) => add(callback, delay, args, false);
  window.setInterval = (callback, delay, ...args) => add(callback, delay, args, true);
  window.clearTimeout = window.clearInterval = (id) => { timers.delete(id); };
  const due = (until) => {
    let first = null;
    for (const [id, timer] of timers) {
      if (timer.at <= until && (!first || timer.at < first[1].at)) first = [id, timer];
    }
    return first;
  };
  const fire = async (id, timer) => {
    if (timer.every) timer.at += timer.every; else timers.delete(id);
    if (typeof timer.callback === 'function') timer.callback(...timer.args);
    // What the callback's promises do next comes before the next timer.
    for (let i = 0; i < 5; ++i) await null;
  };
  window.testClock = {
    async runFor(millis) {
      const until = now + millis;
      for (let next = due(until); next; next = due(until)) {
        now = Math.max(now, next[1].at);
        await fire(...next);
      }
      now = until;
    },
    // Time jumps; each timer then due fires once, as after a stalled page.
    async fastForward(millis) {
      now += millis;
      for (const [id, timer] of [...timers].filter(([, timer]) => timer.at <= now)) {
        if (timers.has(id)) await fire(id, timer);
      }
    },
  };
}

function problemWatch() {
  window.testProblems = [];
  const error = console.error.bind(console);
  console.error = (...words) => {
    window.testProblems.push(words.map((word) => String(word)).join(' '));
    error(...words);
  };
  window.addEventListener('error', (event) => window.testProblems.push(event.message));
  window.addEventListener('unhandledrejection', (event) => window.testProblems.push(String(event.reason)));
}

// The page's HTML with the test's scripts put in before its own; `path`, another build's.
export function pageHtml({ initScript, clock = true, path = pagePath } = {}) {
  const scripts = [`(${problemWatch})();`];
  if (clock) scripts.push(`(${pageClock})(${kStartTime.getTime()});`);
  if (initScript) scripts.push(`(${initScript})();`);
  return readFileSync(path, 'utf8').replace('<head>', `<head><script>${scripts.join('\n')}</script>`);
}

// The page served over HTTP, as a web site: every request is told to onRequest.
export async function servePage(options = {}, onRequest = () => {}) {
  const server = createServer((request, response) => {
    onRequest(request.url);
    if (request.url !== '/snirkel.html') {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html' });
    response.end(pageHtml(options));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/snirkel.html`, close: () => server.close() };
}

// --- the three engines ---

// Each engine's tab gives: goto, reload, back, front (the tab shown), evaluate(fn, arg), press(key), click(selector),
// chooseFile(selector, path) (a file picked in a file input),
// screenshot() (a PNG in device pixels) and close(); touch(steps) where the engine can.
// What an engine cannot do is in `cannot`, each with the reason, for the tests to print.

const kChromiumArgs = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                       '--disable-component-update', '--disable-sync'];

// The environment an engine runs in: the test's, with `sound` (a sound server's client
// variables, null for one to unset) laid over it. Without one, the engines are silent.
function engineEnvironment(sound) {
  const environment = { ...process.env };
  for (const [name, value] of Object.entries(sound ?? {})) {
    if (value === null) delete environment[name]; else environment[name] = value;
  }
  return environment;
}

async function launchChromium({ sound } = {}) {
  if (!existsSync(pagePath)) throw new Error(`no page at ${pagePath}: run "make web" first`);
  const executablePath = process.env.CHROMIUM ?? onPath(['chromium', 'chromium-browser', 'google-chrome']);
  if (!executablePath) return { skip: 'no Chromium on PATH (scripts/install-deps.sh web)' };
  // playwright passes --no-sandbox itself when run as root. The back/forward cache stays
  // on, as in a player's browser.
  const browser = await chromium.launch({
    executablePath, args: kChromiumArgs, env: engineEnvironment(sound),
    ignoreDefaultArgs: ['--disable-back-forward-cache', ...(sound ? ['--mute-audio'] : [])],
  });
  return {
    name: 'chromium',
    cannot: {},
    viewportLimit: () => null,
    browser,
    async newWindow({ viewport, deviceScaleFactor, phone }) {
      const context = await browser.newContext({
        viewport, deviceScaleFactor, hasTouch: Boolean(phone), isMobile: Boolean(phone),
      });
      const tab = (page) => ({
        goto: (url) => page.goto(url),
        reload: () => page.reload({ waitUntil: 'commit' }),
        back: () => page.goBack({ waitUntil: 'commit' }),
        front: () => page.bringToFront(),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        press: (key) => page.keyboard.press(key),
        click: (selector) => page.click(selector),
        chooseFile: (selector, path) => page.setInputFiles(selector, path),
        screenshot: () => page.screenshot({ scale: 'device' }),
        // Fingers through the browser's own input pipeline, as a touch screen gives them.
        async touch(steps) {
          const cdp = await context.newCDPSession(page);
          let down = 0;
          for (const points of steps) {
            if (typeof points === 'number') {
              await sleep(points);
              continue;
            }
            const touchPoints = points.map(([x, y], id) => ({ x, y, id }));
            const type = points.length === 0 ? 'touchEnd' : points.length > down ? 'touchStart' : 'touchMove';
            await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
            down = points.length;
          }
          await cdp.detach();
        },
        close: () => page.close(),
      });
      const first = await context.newPage();
      return {
        tab: tab(first),
        // `window`: a window of its own rather than a tab, opened by the page as a popup.
        async newTab({ window } = {}) {
          if (!window) return tab(await context.newPage());
          const [popup] = await Promise.all([
            context.waitForEvent('page'),
            first.evaluate(() => { open('about:blank', '_blank', 'popup,width=1280,height=720'); }),
          ]);
          return tab(popup);
        },
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

// Puppeteer's names of the modifier keys in a chord such as "Shift+A".
async function pressChord(keyboard, chord) {
  const keys = chord.length > 1 ? chord.split('+') : [chord];
  const main = keys.pop();
  for (const key of keys) await keyboard.down(key);
  await keyboard.press(main);
  for (const key of keys.reverse()) await keyboard.up(key);
}

async function launchFirefox({ sound } = {}) {
  if (!existsSync(pagePath)) throw new Error(`no page at ${pagePath}: run "make web" first`);
  const executablePath = process.env.FIREFOX ?? onPath(['firefox-esr', 'firefox']);
  if (!executablePath) return { skip: 'no Firefox on PATH (scripts/install-deps.sh web)' };
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath, headless: true, env: engineEnvironment(sound),
    // Touch events as a touch screen gives them, for the touch tests.
    extraPrefsFirefox: { 'dom.w3c_touch_events.enabled': 1 },
  });
  return {
    name: 'firefox',
    cannot: {
      phone: 'Firefox has no phone emulation over WebDriver BiDi: the phone viewport on a desktop page',
    },
    viewportLimit: () => null,
    browser,
    async newWindow({ viewport, deviceScaleFactor }) {
      const context = await browser.createBrowserContext();
      let first = null;
      const tab = async ({ window } = {}) => {
        let page;
        if (window) {
          [page] = await Promise.all([
            new Promise((resolve) => first.once('popup', resolve)),
            first.evaluate(() => { open('about:blank', '_blank', 'popup,width=1280,height=720'); }),
          ]);
        } else {
          page = await context.newPage();
        }
        first ??= page;
        await page.setViewport({ ...viewport, deviceScaleFactor });
        return {
          goto: (url) => page.goto(url),
          reload: () => page.reload(),
          // Puppeteer would wait for a load, which a page from the back/forward cache never
          // has: the history goes back, and the test waits for what it wants to see.
          back: () => page.evaluate(() => { history.back(); }),
          front: () => page.bringToFront(),
          evaluate: (fn, arg) => page.evaluate(fn, arg),
          press: (key) => pressChord(page.keyboard, key),
          click: (selector) => page.click(selector),
          chooseFile: async (selector, path) => (await page.$(selector)).uploadFile(path),
          screenshot: async () => Buffer.from(await page.screenshot()),
          // Each step the places of the fingers down then: a finger is the nth in the list.
          async touch(steps) {
            const fingers = [];
            for (const points of steps) {
              if (typeof points === 'number') {
                await sleep(points);
                continue;
              }
              for (const [i, [x, y]] of points.entries()) {
                if (fingers[i]) await fingers[i].move(x, y);
                else fingers[i] = await page.touchscreen.touchStart(x, y);
              }
              while (fingers.length > points.length) await fingers.pop().end();
            }
          },
          close: () => page.close(),
        };
      };
      return { tab: await tab(), newTab: tab, close: () => context.close() };
    },
    close: () => browser.close(),
  };
}

const freePort = () => new Promise((resolve, reject) => {
  const server = createNetServer();
  server.on('error', reject);
  server.listen(0, '127.0.0.1', () => {
    const { port } = server.address();
    server.close(() => resolve(port));
  });
});

// Waits for a program to come up, as `ready` tells; fails with what it said if it ended.
async function started(child, what, ready) {
  let said = '';
  child.stderr?.on('data', (data) => { said += data; });
  for (let tries = 0; tries < 200; ++tries) {
    if (child.exitCode !== null) throw new Error(`${what} ended: ${said.trim()}`);
    if (await ready()) return;
    await sleep(50);
  }
  throw new Error(`${what} did not come up: ${said.trim()}`);
}

// A server of the tests' own that ends with this process however it ends, killed or crashed
// as well as at its end, as the window tests' servers do: util-linux's setpriv gives it its
// parent's death as a signal, and an exec keeps it.
function spawnTied(program, args, options) {
  const setpriv = onPath(['setpriv']);
  if (!setpriv) return spawn(program, args, options);
  return spawn(setpriv, ['--pdeathsig', 'KILL', '--', program, ...args], options);
}

// The X server for MiniBrowser: a display of its own, as the window tests start theirs.
async function startXvfb() {
  const xvfb = onPath(['Xvfb']);
  if (!xvfb) return { skip: 'no Xvfb (scripts/install-deps.sh test)' };
  for (let display = 90 + (process.pid % 60); ; ++display) {
    if (existsSync(`/tmp/.X11-unix/X${display}`) || existsSync(`/tmp/.X${display}-lock`)) continue;
    const child = spawnTied(xvfb, [`:${display}`, '-screen', '0', '3840x2400x24', '-nolisten', 'tcp'],
                            { stdio: ['ignore', 'ignore', 'pipe'] });
    await started(child, 'Xvfb', () => existsSync(`/tmp/.X11-unix/X${display}`));
    return { display: `:${display}`, stop: () => child.kill() };
  }
}

// The WebDriver keys for the key names the tests use.
const kWebDriverKeys = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009',
  Alt: '\uE00A', Escape: '\uE00C', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010',
  Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Insert: '\uE016', Delete: '\uE017', Meta: '\uE03D',
  ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`, String.fromCharCode(0xE031 + i)])),
};

// Where Debian's WebKitGTK libraries keep MiniBrowser, for any architecture and API version.
function debianMiniBrowsers() {
  const found = [];
  for (const lib of readdirSync('/usr/lib', { withFileTypes: true })) {
    if (!lib.isDirectory()) continue;
    for (const api of ['webkit2gtk-4.1', 'webkitgtk-6.0', 'webkit2gtk-4.0']) found.push(`/usr/lib/${lib.name}/${api}/MiniBrowser`);
  }
  return found;
}

// The narrowest MiniBrowser's window becomes, its toolbar's width.
const kMiniBrowserWidth = 447;

async function launchWebKit({ sound } = {}) {
  if (!existsSync(pagePath)) throw new Error(`no page at ${pagePath}: run "make web" first`);
  const driver = process.env.WEBKIT_WEBDRIVER ?? onPath(['WebKitWebDriver']);
  const binary = process.env.MINIBROWSER ?? onPath(['MiniBrowser', ...debianMiniBrowsers()]);
  if (!driver || !binary) return { skip: 'no WebKitWebDriver or MiniBrowser (scripts/install-deps.sh web)' };
  const x = await startXvfb();
  if (x.skip) return x;
  const port = await freePort();
  const child = spawnTied(driver, [`--port=${port}`], {
    env: { ...engineEnvironment(sound), DISPLAY: x.display, WAYLAND_DISPLAY: '' }, stdio: ['ignore', 'ignore', 'pipe'],
  });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(base + path, {
      method, headers: { 'content-type': 'application/json' },
      body: method === 'POST' ? JSON.stringify(body ?? {}) : undefined,
    });
    const { value } = await response.json();
    if (value?.error) {
      const crashed = /page crash or hang/.test(value.message) ? `${kEngineCrashed}: ` : '';
      throw new Error(`${crashed}WebDriver ${path}: ${value.error}: ${value.message}`);
    }
    return value;
  };
  try {
    await started(child, 'WebKitWebDriver', () => fetch(`${base}/status`).then((r) => r.ok, () => false));
  } catch (error) {
    x.stop();
    throw error;
  }
  return {
    name: 'webkit',
    cannot: {
      phone: 'WebKitGTK has no phone emulation over WebDriver',
      touch: 'WebKitGTK\'s WebDriver takes touch actions, but the page gets no touch events from them',
      ratio: 'WebKitGTK sets no device pixel ratio over WebDriver: ratio 1 only',
      narrow: 'MiniBrowser\'s window is at least 447 CSS pixels wide',
      tabs: 'MiniBrowser over WebDriver never shows a tab but the first: a second tab stays hidden, its game paused',
    },
    // Why this viewport cannot be had, or null.
    viewportLimit: ({ width }, ratio) => (ratio !== 1 ? 'ratio' : width < kMiniBrowserWidth ? 'narrow' : null),
    // Each window a session of its own, with storage of its own.
    async newWindow({ viewport }) {
      const { sessionId } = await call('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } } },
      });
      const session = `/session/${sessionId}`;
      let current = await call('GET', `${session}/window`);
      let evaluations = 0;
      const tab = (handle) => {
        const on = async (method, path, body) => {
          if (current !== handle) {
            await call('POST', `${session}/window`, { handle });
            current = handle;
          }
          return call(method, session + path, body);
        };
        const keys = (actions) => on('POST', '/actions', { actions: [{ type: 'key', id: 'keys', actions }] });
        return {
          handle,
          goto: (url) => on('POST', '/url', { url }),
          reload: () => on('POST', '/refresh'),
          back: () => on('POST', '/back'),
          // Switching to the tab's window is what WebDriver has for showing it.
          front: () => on('GET', '/title').then(() => {}),
          // The page keeps the last answer, for when the driver cannot read one back ("Could
          // not parse script result"): running the script again could do twice what it does.
          // Mostly the page has crashed meanwhile, and asking again tells so.
          async evaluate(fn, arg) {
            const id = ++evaluations;
            let answer;
            try {
              answer = await on('POST', '/execute/async', {
                script: `const done = arguments[arguments.length - 1];
                         Promise.resolve().then(() => (${fn})(arguments[0]))
                           .then((value) => ({ value }), (error) => ({ error: String(error && error.stack || error) }))
                           .then((answer) => { window.testLastAnswer = { id: arguments[1], answer }; done(answer); });`,
                args: [arg ?? null, id],
              });
            } catch (error) {
              if (!/Could not parse script result/.test(error.message)) throw error;
              answer = await on('POST', '/execute/sync', {
                script: 'const kept = window.testLastAnswer; return kept && kept.id === arguments[0] ? kept.answer : null;',
                args: [id],
              }).catch((asked) => { throw asked.message.startsWith(kEngineCrashed) ? asked : error; });
              if (!answer) throw error;
            }
            if (answer.error) throw new Error(answer.error);
            return answer.value;
          },
          press(chord) {
            const names = chord.length > 1 ? chord.split('+') : [chord];
            const codes = names.map((name) => kWebDriverKeys[name] ?? name);
            const main = codes.pop();
            return keys([...codes.map((value) => ({ type: 'keyDown', value })),
                         { type: 'keyDown', value: main }, { type: 'keyUp', value: main },
                         ...codes.reverse().map((value) => ({ type: 'keyUp', value }))]);
          },
          async click(selector) {
            const element = await on('POST', '/element', { using: 'css selector', value: selector });
            await on('POST', `/element/${Object.values(element)[0]}/click`, {});
          },
          // A file input takes the file's path as typed text.
          async chooseFile(selector, path) {
            const element = await on('POST', '/element', { using: 'css selector', value: selector });
            await on('POST', `/element/${Object.values(element)[0]}/value`, { text: path });
          },
          screenshot: async () => Buffer.from(await on('GET', '/screenshot'), 'base64'),
          close: () => on('DELETE', '/window'),
        };
      };
      // The window's size for this viewport: the viewport plus MiniBrowser's own bars.
      const first = tab(current);
      const size = viewport ?? { width: 1280, height: 720 };
      await call('POST', `${session}/window/rect`, size);
      const [innerWidth, innerHeight] = await first.evaluate(() => [innerWidth, innerHeight]);
      await call('POST', `${session}/window/rect`, {
        width: size.width * 2 - innerWidth, height: size.height * 2 - innerHeight,
      });
      return {
        tab: first,
        async newTab({ window } = {}) {
          const { handle } = await call('POST', `${session}/window/new`, { type: window ? 'window' : 'tab' });
          return tab(handle);
        },
        close: () => call('DELETE', session).catch(() => {}),
      };
    },
    async close() {
      child.kill();
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once('exit', resolve)));
      x.stop();
    },
  };
}

// Begins the error of a test whose page the engine itself lost (WebKitGTK's web process
// stops on one of its own assertions now and then, seen in play with no sound server):
// run.mjs runs such a test's file once more in that engine.
export const kEngineCrashed = 'the engine\'s page crashed';

const kLaunchers = { chromium: launchChromium, firefox: launchFirefox, webkit: launchWebKit };

// The engines the tests run in: all three unless SNIRKEL_WEB_ENGINES says.
export function engines() {
  const wanted = (process.env.SNIRKEL_WEB_ENGINES ?? kEngines.join(',')).split(',').filter(Boolean);
  for (const name of wanted) {
    if (!kLaunchers[name]) throw new Error(`SNIRKEL_WEB_ENGINES: no engine "${name}" (${kEngines})`);
  }
  return wanted;
}

// The engine, or the reason there is none: only an engine that cannot start is skipped.
// `options.sound`: the sound server it plays to (engineEnvironment).
export async function launchBrowser(name = 'chromium', options = {}) {
  try {
    return await kLaunchers[name](options);
  } catch (error) {
    return { skip: `${name} cannot start: ${error.message.split('\n')[0]}` };
  }
}

// The tests of `body` once for each engine, each engine a group of its own named after it:
// body(engine) declares them. In a test, engine.skipped(t) says why the engine is not there,
// engine.open(options) opens the page (see openPage), closed after the test.
export function eachEngine(body) {
  for (const name of engines()) {
    describe(name, () => {
      const opened = [];
      const engine = {
        name,
        launched: null,
        skipped(t) {
          if (!engine.launched.skip) return false;
          t.skip(engine.launched.skip);
          return true;
        },
        async open(options) {
          const page = await openPage(engine.launched, options);
          opened.push(page);
          return page;
        },
        cannot: (t, what) => cannot(t, engine.launched, what),
      };
      before(async () => { engine.launched = await launchBrowser(name); });
      afterEach(async () => {
        for (const page of opened.splice(0)) await page.close().catch(() => {});
      });
      after(async () => { await engine.launched?.close?.(); });
      body(engine);
    });
  }
}

// Says in the test's output what this engine cannot do of it; true if it cannot.
export function cannot(t, launched, what) {
  const reason = launched.cannot?.[what];
  if (reason) t.diagnostic(`${launched.name} cannot: ${reason}`);
  return Boolean(reason);
}

// What test(arg) gives in the page once it is something, asked again until then.
export async function waitFor(tab, what, test, { millis = 30_000, arg } = {}) {
  const until = Date.now() + millis;
  for (;;) {
    // Asked while the tab goes from one page to another, the engine may fail to answer.
    const value = await tab.evaluate(test, arg).catch((error) => {
      if (Date.now() > until) throw error;
      return null;
    });
    if (value) return value;
    if (Date.now() > until) throw new Error(`waited ${millis} ms for ${what}`);
    await sleep(20);
  }
}

export const startShown = (tab) =>
  waitFor(tab, 'the start button', () => Boolean(document.querySelector('#start:not([hidden])')));

// A tab with the page on the test's clock, which moves only when the test says: the passes
// are then exact. `url`: where the page is (the served page), else a file of it with the
// test's scripts. `clock: false` keeps real time. `phone`: a touch screen, and the page laid
// out as a phone's browser does (Chromium only). `fragment`: put after the address, as a link
// to the page gives it; the page is then taken as loaded once it has left 'loading'.
export async function openPage(launched, { initScript, viewport, deviceScaleFactor, url, phone, clock = true,
                                           fragment } = {}) {
  const window = await launched.newWindow({
    viewport: viewport ?? { width: 1280, height: 720 }, deviceScaleFactor: deviceScaleFactor ?? 1, phone,
  });
  let folder = null;
  if (!url) {
    folder = mkdtempSync(join(tmpdir(), 'snirkel-page-'));
    writeFileSync(join(folder, 'snirkel.html'), pageHtml({ initScript, clock }));
    url = pathToFileURL(join(folder, 'snirkel.html')).href;
  }
  const page = withHelpers(window.tab);
  if (fragment) {
    await page.goto(url + fragment);
    await waitFor(page, 'the page loaded', () => Boolean(window.snirkel) && window.snirkel.state() !== 'loading');
  } else {
    await page.goto(url);
    await startShown(page);
  }
  return {
    page,
    window,
    newTab: async (options) => withHelpers(await window.newTab(options)),
    problems: () => page.evaluate(() => window.testProblems),
    close: async () => {
      await window.close();
      if (folder) rmSync(folder, { recursive: true, force: true });
    },
  };
}

// What the tests ask of any tab, in the page's own terms.
function withHelpers(tab) {
  return Object.assign(tab, {
    clock: {
      runFor: (millis) => tab.evaluate((millis) => window.testClock.runFor(millis), millis),
      fastForward: (millis) => tab.evaluate((millis) => window.testClock.fastForward(millis), millis),
    },
    text: (selector) => tab.evaluate((selector) => document.querySelector(selector).textContent, selector),
    visible: (selector) => tab.evaluate((selector) => {
      const element = document.querySelector(selector);
      return Boolean(element) && element.getClientRects().length > 0 &&
             getComputedStyle(element).visibility !== 'hidden';
    }, selector),
    box: (selector) => tab.evaluate((selector) => {
      const { x, y, width, height } = document.querySelector(selector).getBoundingClientRect();
      return { x, y, width, height };
    }, selector),
    state: () => tab.evaluate(() => window.snirkel.state()),
  });
}

export async function startGame(page) {
  await page.click('#start');
  await page.clock.runFor(100);
}

// Each key, then the given milliseconds of play.
export async function play(page, steps) {
  for (const [key, millis] of steps) {
    await page.press(key);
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
  return pixelDifference(actual, expected, 4, kWidth);
}

// The page as the screen shows it, one entry per device pixel: a screenshot, read from the
// PNG that the engine writes.
export async function screenPixels(page) {
  const { width, height, rgb } = readPng(await page.screenshot());
  const rgba = Buffer.alloc(width * height * 4, 255);
  for (let p = 0; p < width * height; ++p) rgb.copy(rgba, p * 4, p * 3, p * 3 + 3);
  return { width, height, rgba };
}

// Makes the page look hidden or shown, as switching tabs does.
export function setHidden(page, hidden) {
  return page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', {
      configurable: true, get: () => (hidden ? 'hidden' : 'visible'),
    });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}
