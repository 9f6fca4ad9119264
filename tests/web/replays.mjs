// The regression replays and their goldens (tests/replays), the page's fast playback, and
// the PNG pictures both are compared in: read from the goldens the desktop writes (indexed
// 4-bit, or 8-bit RGB/RGBA), written as 640x480 RGB.
import { readFileSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync, inflateSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
export const replaysDir = resolve(join(here, '../replays'));

// A PNG's pixels as RGB rows: colour types 2 (RGB), 3 (palette) and 6 (RGBA), not interlaced.
export function readPng(png) {
  let width = 0;
  let height = 0;
  let depth = 0;
  let type = 0;
  let palette = null;
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const kind = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      [width, height, depth, type] = [data.readUInt32BE(0), data.readUInt32BE(4), data[8], data[9]];
      if (data[12] !== 0) throw new Error('an interlaced PNG');
    } else if (kind === 'PLTE') {
      palette = data;
    } else if (kind === 'IDAT') {
      chunks.push(data);
    }
    at += 12 + length;
  }
  const samples = { 2: 3, 3: 1, 6: 4 }[type];
  if (!samples || (type !== 3 && depth !== 8)) throw new Error(`PNG colour type ${type} depth ${depth}`);
  const bitsPerPixel = samples * depth;
  const stride = Math.ceil(width * bitsPerPixel / 8);
  const step = Math.max(1, bitsPerPixel >> 3);
  const rows = inflateSync(Buffer.concat(chunks));
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = rows[y * (stride + 1)];
    const line = Buffer.from(rows.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= step ? line[i - step] : 0;
      const up = previous[i];
      const upLeft = i >= step ? previous[i - step] : 0;
      const guess = left + up - upLeft;
      const paeth = [left, up, upLeft].reduce((best, c) =>
          (Math.abs(guess - c) < Math.abs(guess - best) ? c : best));
      line[i] += [0, left, up, (left + up) >> 1, paeth][filter];
    }
    for (let x = 0; x < width; ++x) {
      const out = (y * width + x) * 3;
      if (type === 3) {
        const bit = x * depth;
        const index = (line[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        palette.copy(rgb, out, index * 3, index * 3 + 3);
      } else {
        line.copy(rgb, out, x * samples, x * samples + 3);
      }
    }
    previous = line;
  }
  return { width, height, rgb };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(kind, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(kind, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// An 8-bit RGB PNG of the rows.
export function writeRgbPng(width, height, rgb) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const rows = Buffer.alloc(height * (width * 3 + 1));
  for (let y = 0; y < height; ++y) {
    rgb.copy(rows, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                        chunk('IHDR', header), chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

// The pixels that differ between two pictures of the screen of `channels` bytes a pixel
// (the first three its colour), a few named; '' if none.
export function pixelDifference(actual, expected, channels, width = 640) {
  if (actual.length !== expected.length) return `sizes differ: ${actual.length} and ${expected.length} bytes`;
  const named = [];
  let count = 0;
  for (let i = 0; i < actual.length; i += channels) {
    if (actual.compare(expected, i, i + channels, i, i + channels) === 0) continue;
    ++count;
    if (named.length < 8) {
      const pixel = i / channels;
      named.push(`(${pixel % width}, ${Math.floor(pixel / width)}): ` +
                 `${[...actual.subarray(i, i + 3)]} instead of ${[...expected.subarray(i, i + 3)]}`);
    }
  }
  return count === 0 ? '' : `${count} pixels differ, such as\n  ${named.join('\n  ')}`;
}

export function rgbDifference(actual, expected, width = 640) {
  return pixelDifference(actual, expected, 3, width);
}

// The canvas's RGBA as RGB.
export function rgbFromRgba(rgba) {
  const rgb = Buffer.alloc(rgba.length / 4 * 3);
  for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) rgba.copy(rgb, o, i, i + 3);
  return rgb;
}

// The regression replay NAME's file and goldens: its bytes, last picture and checkpoint.
export function regressionReplay(name) {
  const golden = (extension) => readFileSync(join(replaysDir, `${name}.${extension}`));
  return { name, path: join(replaysDir, `${name}.replay`), bytes: golden('replay'),
           picture: readPng(golden('png')).rgb, checkpoint: golden('dat') };
}

// The replay file at `path` played as fast as it can in the page (an evaluate(fn, arg) of a
// tab on it), as the desktop's `--replay FILE --headless` plays it.
export async function playFast(tab, path) {
  const bytes = readFileSync(path);
  const played = await tab.evaluate(({ name, base64 }) => {
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return window.snirkel.playFast(name, bytes);
  }, { name: basename(path), base64: bytes.toString('base64') });
  return {
    ...played,
    checkpoint: played.checkpoint === null ? null : Buffer.from(played.checkpoint, 'base64'),
    picture: Buffer.from(played.picture, 'base64'),
  };
}
