// Plays a short real game in the page (Chromium, on the test's clock) and prints its replay,
// as the page recorded it: a few foods steered to by what the canvas shows, then straight up
// into the top margin, and Enter on the game-over screen. How
// tests/replays/recorded-by-page.replay was made:
//   node record_page_game.mjs [foods] > ../replays/recorded-by-page.replay
import { launchBrowser, openPage, play, startGame, waitFor } from './harness.mjs';

const foods = Number(process.argv[2] ?? 3);
const kCell = 11;

// The playfield's cells as the canvas shows them: 'g' green, 'y' yellow, '.' black, '#' else.
const readField = (page) => page.evaluate((kCell) => {
  const canvas = document.getElementById('screen');
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const cells = {};
  for (let y = kCell; y <= 41 * kCell; y += kCell) {
    for (let x = kCell; x <= 56 * kCell; x += kCell) {
      const at = ((y + 5) * canvas.width + x + 5) * 4;
      const [r, g, b] = [pixels[at], pixels[at + 1], pixels[at + 2]];
      cells[`${x},${y}`] = r === 0 && g === 170 && b === 0 ? 'g'
                         : r === 255 && g === 255 && b === 85 ? 'y'
                         : r + g + b === 0 ? '.' : '#';
    }
  }
  return cells;
}, kCell);

const kWays = {
  ArrowRight: [kCell, 0], ArrowLeft: [-kCell, 0], ArrowUp: [0, -kCell], ArrowDown: [0, kCell],
};
const kOpposite = { ArrowRight: 'ArrowLeft', ArrowLeft: 'ArrowRight', ArrowUp: 'ArrowDown', ArrowDown: 'ArrowUp' };

function choose(field, head, heading, food) {
  const [hx, hy] = head;
  const wanted = [];
  if (food) {
    const [fx, fy] = food;
    if (fx > hx) wanted.push('ArrowRight');
    if (fx < hx) wanted.push('ArrowLeft');
    if (fy > hy) wanted.push('ArrowDown');
    if (fy < hy) wanted.push('ArrowUp');
  }
  wanted.push(heading, ...Object.keys(kWays));
  for (const way of wanted) {
    if (way === kOpposite[heading]) continue;
    const [dx, dy] = kWays[way];
    const ahead = field[`${hx + dx},${hy + dy}`];
    if (ahead === '.' || ahead === 'y') return way;
  }
  return heading;
}

const launched = await launchBrowser('chromium');
if (launched.skip) throw new Error(launched.skip);
const opened = await openPage(launched);
const { page } = opened;
await startGame(page);
await play(page, [['Enter', 200], ['5', 200], ['Enter', 300]]);
await waitFor(page, 'the first key awaited', () => window.snirkel.routine() === 'AwaitFirstKey');
let field = await readField(page);
const foodOf = (cells) => {
  const at = Object.keys(cells).find((cell) => cells[cell] === 'y');
  return at ? at.split(',').map(Number) : null;
};
let head = [22, 22];
let heading = choose(field, head, 'ArrowRight', foodOf(field));
await page.press(heading);
let eaten = 0;
let goingUp = false;
for (let steps = 0; steps < 2000; ++steps) {
  // The next step: the cell that turned green.
  let next = null;
  for (let waited = 0; !next; waited += 10) {
    if (waited > 2000) throw new Error('no step came');
    await page.clock.runFor(10);
    const now = await readField(page);
    const grown = Object.keys(now).find((cell) => now[cell] === 'g' && field[cell] !== 'g');
    if (!grown && (await page.evaluate(() => window.snirkel.routine())).startsWith('WaitGameOver')) break;
    if (grown) {
      if (field[grown] === 'y') ++eaten;
      next = grown.split(',').map(Number);
    }
    field = now;
  }
  if (!next) break;
  head = next;
  if (eaten >= foods && !goingUp) {
    goingUp = true;
    heading = heading === 'ArrowDown' ? 'ArrowLeft' : 'ArrowUp';
    await page.press(heading);
    continue;
  }
  if (goingUp) {
    if (heading !== 'ArrowUp') {
      heading = 'ArrowUp';
      await page.press(heading);
    }
    continue;
  }
  const way = choose(field, head, heading, foodOf(field));
  if (way !== heading) {
    heading = way;
    await page.press(way);
  }
}
await waitFor(page, 'the game over screen', () => window.snirkel.routine() === 'WaitGameOverEnter');
await page.clock.runFor(1000);
await page.press('Enter');
await waitFor(page, 'the end', () => window.snirkel.state() === 'ended');
process.stdout.write(await page.evaluate(() => window.snirkel.inputRecord()));
process.stderr.write(`${eaten} foods eaten\n`);
await opened.close();
await launched.close();
