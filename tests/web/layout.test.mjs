// The whole picture on any screen: whole device pixels per picture pixel when they fit, else
// the largest fraction that does; never cut off, never scrolled; the start control and the
// end line in view. What the screen shows, scaled back, is the native machine's screen.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { kHeight, kWidth, eachEngine, play, replay, screenPixels, snapshot,
         startGame } from './harness.mjs';

// Viewport, device pixel ratio, the picture's size in device pixels, in play. Worked out by
// hand: the room is the viewport less the two lines under the picture (24 px each) and the
// footer (18 px a line: two at 480 px wide, where its version and the replay's link do not
// fit on one); the scale is the smaller of width / 640 and room / 480 in device pixels, cut
// to a whole number when that is 1 or more.
const kCases = [
  [320, 480, 1, 320, 240],  // 0.5
  [320, 480, 2, 640, 480],
  [320, 480, 3, 640, 480],  // 1.5 cut to 1
  [480, 320, 1, 314, 236],  // room 236: 0.492
  [480, 320, 2, 629, 472],  // 472 / 480
  [480, 320, 3, 640, 480],  // 1.475 cut to 1
  [800, 400, 1, 445, 334],  // room 334: 0.696
  [800, 400, 2, 640, 480],
  [800, 400, 3, 1280, 960],  // 2.09 cut to 2
  [800, 600, 1, 640, 480],
  [800, 600, 2, 1280, 960],
  [800, 600, 3, 1920, 1440],
  [1920, 1080, 1, 1280, 960],
  [1920, 1080, 2, 2560, 1920],
  [1920, 1080, 3, 3840, 2880],
  [1000, 800, 1.5, 1280, 960],  // a ratio that is not whole
];

// Boxes in device pixels, as the page lays them out once the browser has drawn a frame since
// the last change (a line that wraps is seen by the page at the next frame).
function boxes(page) {
  return page.evaluate(async () => {
    await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)));
    const ratio = devicePixelRatio;
    const inDevicePixels = (element) => {
      const box = element.getBoundingClientRect();
      return { left: Math.round(box.left * ratio), top: Math.round(box.top * ratio),
               right: Math.round(box.right * ratio), bottom: Math.round(box.bottom * ratio) };
    };
    const root = document.documentElement;
    return {
      view: { left: 0, top: 0, right: Math.round(root.clientWidth * ratio),
              bottom: Math.round(root.clientHeight * ratio) },
      scrolls: root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight,
      picture: inDevicePixels(document.getElementById('screen')),
      start: inDevicePixels(document.getElementById('start')),
      ended: inDevicePixels(document.getElementById('ended')),
      lines: inDevicePixels(document.getElementById('lines')),
      footer: inDevicePixels(document.querySelector('footer')),
      rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
    };
  });
}

const inside = (box, view) => box.left >= view.left && box.top >= view.top &&
                              box.right <= view.right && box.bottom <= view.bottom;

// The device pixels of the picture's box that do not show the screen memory: each must be
// one of the screen pixels under it (exactly the one, at a whole scale).
function wrongPixels(shown, box, expected) {
  const width = box.right - box.left;
  const height = box.bottom - box.top;
  const wrong = [];
  for (let y = 0; y < height; ++y) {
    const rowFrom = Math.floor(y * kHeight / height);
    const rowTo = Math.min(kHeight - 1, Math.ceil((y + 1) * kHeight / height) - 1);
    for (let x = 0; x < width; ++x) {
      const at = ((box.top + y) * shown.width + box.left + x) * 4;
      const columnFrom = Math.floor(x * kWidth / width);
      const columnTo = Math.min(kWidth - 1, Math.ceil((x + 1) * kWidth / width) - 1);
      let found = false;
      for (let row = rowFrom; row <= rowTo && !found; ++row) {
        for (let column = columnFrom; column <= columnTo && !found; ++column) {
          const from = (row * kWidth + column) * 4;
          found = shown.rgba.compare(expected, from, from + 3, at, at + 3) === 0;
        }
      }
      if (!found && wrong.length < 5) wrong.push(`(${x}, ${y}): ${[...shown.rgba.subarray(at, at + 3)]}`);
    }
  }
  return wrong;
}

eachEngine((engine) => {

test('the whole picture at every viewport and pixel ratio', { timeout: 300_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const rows = [];
  // What the engine cannot be set to is said, case by case.
  const cases = kCases.filter(([width, height, ratio]) => {
    const limit = engine.launched.viewportLimit({ width, height }, ratio);
    if (limit) t.diagnostic(`${engine.name} cannot: ${width}x${height} at ${ratio}: ${engine.launched.cannot[limit]}`);
    return !limit;
  });
  for (const [width, height, deviceScaleFactor] of cases) {
    const name = `${width}x${height} at ${deviceScaleFactor}`;
    const { close, page, problems } = await engine.open({
      viewport: { width, height }, deviceScaleFactor,
    });
    const ready = await boxes(page);
    assert.deepEqual(ready.start, ready.picture, `${name}: the start control is not on the picture`);

    await startGame(page);
    await play(page, [['Enter', 200], ['5', 200], ['Enter', 300], ['ArrowDown', 300]]);
    const playing = await boxes(page);
    const shot = await snapshot(page);
    const native = replay(shot.record, shot.passes);
    const wrong = wrongPixels(await screenPixels(page), playing.picture, native.rgba);
    assert.deepEqual(wrong, [], `${name}: the screen shows other pixels than the game's`);

    // Down into the border, and Enter on the game-over screen: the end line shows.
    await play(page, [['ArrowDown', 5000], ['Enter', 200]]);
    assert.equal(await page.state(), 'ended', name);
    const ended = await boxes(page);
    const { picture } = playing;
    rows.push({
      name,
      size: [picture.right - picture.left, picture.bottom - picture.top],
      // Centred across: the margins differ by at most a device pixel.
      centred: Math.abs(picture.left - (playing.view.right - picture.right)) <= 1,
      rendering: playing.rendering,
      // The lines under the picture never under the footer either.
      inView: [ready, playing, ended].every((at) => !at.scrolls && inside(at.picture, at.view) &&
                                                    inside(at.footer, at.view) &&
                                                    at.lines.bottom <= at.footer.top),
      startInView: inside(ready.start, ready.view),
      endedInView: inside(ended.ended, ended.view) && ended.ended.top >= ended.picture.bottom,
    });
    assert.deepEqual(await problems(), [], name);
    await close();
  }
  assert.deepEqual(rows, cases.map(([width, height, ratio, pictureWidth, pictureHeight]) => ({
    name: `${width}x${height} at ${ratio}`, size: [pictureWidth, pictureHeight], centred: true,
    rendering: 'pixelated', inView: true, startInView: true, endedInView: true,
  })));
});

test('the page names its own icon and shows the version', { timeout: 60_000 }, async (t) => {
  if (engine.skipped(t)) return;
  const { page } = await engine.open();
  const icons = await page.evaluate(() => [...document.querySelectorAll('link[rel=icon]')].map(
      (link) => ({ sizes: link.sizes.value, href: link.href })));
  assert.deepEqual(icons.map((icon) => icon.sizes), ['16x16', '32x32', '64x64']);
  // The 16x16 icon as the browser reads it: the red frame, the green snake, the yellow food.
  const drawn = await page.evaluate(async (href) => {
    const image = new Image();
    image.src = href;
    await image.decode();
    const canvas = new OffscreenCanvas(16, 16);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, 16, 16).data;
    const letter = { '170,0,0': 'R', '0,170,0': 'G', '255,255,85': 'Y', '0,0,0': '.' };
    let rows = '';
    for (let i = 0; i < pixels.length; i += 4) {
      rows += letter[`${pixels[i]},${pixels[i + 1]},${pixels[i + 2]}`] ?? '?';
      if ((i / 4) % 16 === 15) rows += '\n';
    }
    return rows;
  }, icons[0].href);
  assert.equal(drawn, [
    'RRRRRRRRRRRRRRRR', 'R..............R', 'R..............R', 'R.GGGGGGGGGG...R',
    'R.GGGGGGGGGG...R', 'R.........GG...R', 'R.........GG...R', 'R.........GG...R',
    'R.........GG...R', 'R.YY.GGGGGGG...R', 'R.YY.GGGGGGG...R', 'R..............R',
    'R..............R', 'R..............R', 'R..............R', 'RRRRRRRRRRRRRRRR', '',
  ].join('\n'));
  const version = /project\(snirkel VERSION ([0-9.]+)/.exec(
      readFileSync(new URL('../../CMakeLists.txt', import.meta.url), 'utf8'))[1];
  assert.equal(await page.evaluate(() => document.querySelector('footer').firstChild.textContent.trim()),
               `Snirkel ${version}`);
});

});
