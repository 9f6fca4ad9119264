// tests/web/cross_host.mjs as the cross-host table calls it: each regression replay's result
// line, checkpoint and last picture from the page equal the desktop's goldens, and a replay
// changed in one clock line gives the desktop's stderr line and no result line.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { test } from 'node:test';

import { engines, pagePath } from './harness.mjs';
import { readPng, regressionReplay, replaysDir, rgbDifference } from './replays.mjs';

// The desktop's result lines, as the regression table has them.
const kLines = {
  'level1-top-margin': 'game over: exit code 0, 893234 passes, 1 steps, 0 foods eaten, level 1',
  'path-not-found-in-play': 'stopped with an error: exit code 1, 115311 passes, 3 steps, 0 foods eaten, level 1',
  'recorded-by-page': 'game over: exit code 0, 2042001 passes, 84 steps, 3 foods eaten, level 1',
  'recorded-by-windows': 'closed as recorded: exit code 0, 3970502 passes, 146 steps, 5 foods eaten, level 1',
  'speed4-level3': 'closed as recorded: exit code 0, 12000000 passes, 1199 steps, 47 foods eaten, level 3',
  'win': 'won: exit code 0, 96764866 passes, 4838 steps, 160 foods eaten, level 9',
};

test('cross_host.mjs plays each replay in the page as the desktop does', { timeout: 120_000 }, async (t) => {
  if (!engines().includes('chromium')) {
    t.skip('Chromium is not among SNIRKEL_WEB_ENGINES');
    return;
  }
  const out = mkdtempSync(join(tmpdir(), 'snirkel-cross-'));
  try {
    const names = readdirSync(replaysDir).filter((name) => name.endsWith('.replay')).map((name) => name.slice(0, -7));
    assert.deepEqual(names.sort(), Object.keys(kLines).sort());
    const changed = join(out, 'changed.replay');
    writeFileSync(changed, readFileSync(join(replaysDir, 'win.replay'), 'latin1')
                               .replace('\nc 1 786520\n', '\nc 2 786520\n'), 'latin1');
    await promisify(execFile)(process.execPath, [
      join(import.meta.dirname, 'cross_host.mjs'), '--page', pagePath, '--out', out,
      ...names.map((name) => join(replaysDir, `${name}.replay`)), changed,
    ]);
    for (const name of names) {
      const golden = regressionReplay(name);
      assert.equal(readFileSync(join(out, `${name}.line`), 'utf8'), `${kLines[name]}\n`, name);
      assert.deepEqual(readFileSync(join(out, `${name}.dat`)), golden.checkpoint, name);
      const picture = readPng(readFileSync(join(out, `${name}.png`)));
      assert.deepEqual([picture.width, picture.height], [640, 480]);
      assert.equal(rgbDifference(picture.rgb, golden.picture), '', name);
    }
    // The game's own error line, on stderr as the desktop says it.
    assert.equal(readFileSync(join(out, 'path-not-found-in-play.err'), 'utf8'),
                 'snirkel: Path not found in module SNIRKEL  at address 0D2E:1F42\n');
    assert.equal(readFileSync(join(out, 'changed.line'), 'utf8'), '');
    assert.equal(readFileSync(join(out, 'changed.err'), 'utf8'),
                 'snirkel: changed.replay:5: the game does not follow this replay: ' +
                 'the game read the clock at pass 3, the recorded run at pass 4\n');
    assert.equal(existsSync(join(out, 'changed.png')), true);
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
});
