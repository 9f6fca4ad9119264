// The README's picture of the page on a phone held upright: level 1 a few steps in.
// Usage (after make test-web): node tests/web/phone_screenshot.mjs docs/screenshot-phone.png
import { writeFileSync } from 'node:fs';

import { launchBrowser, openPage, play, startGame } from './harness.mjs';

const out = process.argv[2];
if (!out) throw new Error('usage: node phone_screenshot.mjs OUT.png');
const launched = await launchBrowser('chromium');
if (launched.skip) throw new Error(launched.skip);
try {
  const { page } = await openPage(launched, {
    viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, phone: true,
  });
  await startGame(page);
  await play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowRight', 1500],
                    ['ArrowDown', 800], ['ArrowRight', 600]]);
  writeFileSync(out, await page.screenshot());
} finally {
  await launched.close();
}
