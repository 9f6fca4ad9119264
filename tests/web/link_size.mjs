// Figures for the README: how long a link to the page is that holds a replay, as each
// engine's page makes it (the fragment, and with a page address of a typical length), and
// whether the desktop program opens it to the same result line. Not a test: it prints.
//   node link_size.mjs [REPLAY...]    (tests/replays/win.replay when none is named)
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines, launchBrowser, openPage } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const desktop = resolve(process.env.SNIRKEL_DESKTOP ?? join(here, '../../build/play/snirkel'));
const replays = process.argv.length > 2 ? process.argv.slice(2) : [join(here, '../replays/win.replay')];
const kAddress = 'https://example.org/snirkel/snirkel.html';

const headlessLine = (what) => {
  try {
    return execFileSync(desktop, ['--replay', what, '--headless'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim();
  } catch (error) {
    return `fails: ${String(error.stderr).trim()}`;
  }
};

for (const name of engines()) {
  const launched = await launchBrowser(name);
  if (launched.skip) {
    console.log(`${name}: skipped: ${launched.skip}`);
    continue;
  }
  const opened = await openPage(launched);
  for (const path of replays) {
    const bytes = readFileSync(path);
    const fragment = await opened.page.evaluate((base64) => {
      const binary = atob(base64);
      const bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
      return window.snirkel.linkFragment(bytes);
    }, bytes.toString('base64'));
    console.log(`${name}: ${path}: ${bytes.length} bytes; fragment ${fragment.length} characters, ` +
                `link at ${kAddress} ${kAddress.length + fragment.length} characters`);
    if (existsSync(desktop)) {
      const same = headlessLine(fragment) === headlessLine(path);
      console.log(`  the desktop opens it: ${same ? 'the same result line as the file' : 'NOT the same: ' + headlessLine(fragment)}`);
    }
  }
  await opened.close();
  await launched.close();
}
