// Each replay played by the page as fast as it can, in headless Chromium, as the desktop's
// `snirkel --replay FILE --headless` plays it:
//
//   node tests/web/cross_host.mjs --page build/web/snirkel.html --out DIR REPLAY...
//
// For REPLAY (a path to NAME.replay) it writes DIR/NAME.line (the result line, as the
// desktop prints it on stdout; empty when the desktop prints none), DIR/NAME.err (the lines
// the desktop would print on stderr, if any), DIR/NAME.dat (the checkpoint file, when one was
// written) and DIR/NAME.png (the last screen, 640x480 RGB). Exit 0 once all were played,
// whatever they gave; 1 when the page could not run, 2 when asked wrongly.
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { execFileSync } from 'node:child_process';

import { chromium } from 'playwright-core';

import { playFast, writeRgbPng } from './replays.mjs';

function usage(line) {
  process.stderr.write(`cross_host.mjs: ${line}\n` +
                       'usage: node tests/web/cross_host.mjs --page PAGE.html --out DIR REPLAY...\n');
  process.exit(2);
}

function parse(args) {
  const options = { page: null, out: null, replays: [] };
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--page' || args[i] === '--out') {
      if (i + 1 >= args.length) usage(`${args[i]} needs a value`);
      options[args[i].slice(2)] = args[++i];
    } else if (args[i].startsWith('--')) {
      usage(`no option ${args[i]}`);
    } else {
      options.replays.push(args[i]);
    }
  }
  if (!options.page || !options.out) usage('--page and --out are needed');
  for (const replay of options.replays) {
    if (!replay.endsWith('.replay')) usage(`${replay}: not a NAME.replay`);
    if (!existsSync(replay)) usage(`${replay}: no such file`);
  }
  return options;
}

function chromiumPath() {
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

async function main() {
  const options = parse(process.argv.slice(2));
  const page = resolve(options.page);
  if (!existsSync(page)) throw new Error(`no page at ${page}`);
  const executablePath = chromiumPath();
  if (!executablePath) throw new Error('no Chromium on PATH (scripts/install-deps.sh web)');
  mkdirSync(options.out, { recursive: true });
  const browser = await chromium.launch({ executablePath, args: ['--disable-gpu', '--no-first-run'] });
  try {
    const tab = await (await browser.newContext()).newPage();
    const problems = [];
    tab.on('pageerror', (error) => problems.push(String(error)));
    await tab.goto(pathToFileURL(page).href);
    await tab.waitForFunction(() => window.snirkel && window.snirkel.state() === 'ready', null,
                              { timeout: 60_000 });
    for (const replay of options.replays) {
      const name = basename(replay, '.replay');
      const played = await playFast(tab, replay);
      const out = (extension) => join(options.out, `${name}.${extension}`);
      writeFileSync(out('line'), played.line);
      if (played.errors) writeFileSync(out('err'), played.errors);
      else rmSync(out('err'), { force: true });
      if (played.checkpoint) writeFileSync(out('dat'), played.checkpoint);
      else rmSync(out('dat'), { force: true });
      writeFileSync(out('png'), writeRgbPng(640, 480, played.picture));
    }
    if (problems.length > 0) throw new Error(`the page failed: ${problems.join('; ')}`);
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  process.stderr.write(`cross_host.mjs: ${error.message}\n`);
  process.exit(1);
});
