#!/usr/bin/env python3
"""Every regression replay played on each host, compared in one table.

Usage: tests/cross_host/cross_host_table.py [--out DIR] HOST...
HOST is linux (build/release), windows (build/windows under Wine) or page (build/web in
headless Chromium). Each host leaves DIR/HOST/NAME.line, NAME.dat (if the game wrote a
checkpoint) and NAME.png for every replay. A cell is "same" when the host's checkpoint
bytes and last picture are the golden ones in tests/replays and its result line is the one
the hosts agree on. One more row, a regression replay with one byte of a clock line
changed, passes only where the host sees that the game does not follow it. Exits 1 on any
disagreement.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib
from collections import Counter
from functools import lru_cache
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
REPLAYS = ROOT / "tests" / "replays"
# A replay that runs away or a host that hangs is a failed cell, not a stuck test run.
TIMEOUT = 600
# The game that has the most clock readings to get through before the changed one.
TAMPERED_FROM = "win"
TAMPERED = "win-one-clock-byte-changed"


@lru_cache(maxsize=None)
def read_png(path):
    """The picture as rows of RGB tuples, read here with zlib alone, apart from the
    program's writer: any colour type but interlaced ones, 8 bits or fewer a sample."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    if interlace or depth > 8 or (colour == 3 and palette is None):
        raise ValueError(f"a PNG this reader does not take (depth {depth}, interlace {interlace})")
    raw = zlib.decompress(idat)
    stride = (width * channels * depth + 7) // 8
    step = max(1, channels * depth // 8)
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1 : at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + guess) & 0xFF
        previous = line
        if depth < 8:
            per_byte = 8 // depth
            mask = (1 << depth) - 1
            samples = [(line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & mask
                       for x in range(width)]
        else:
            samples = list(line)
        if colour == 3:
            rows.append([palette[s] for s in samples])
        elif colour in (0, 4):
            rows.append([(samples[x * channels],) * 3 for x in range(width)])
        else:
            rows.append([tuple(samples[x * channels : x * channels + 3]) for x in range(width)])
    return width, height, rows


def picture_difference(path, golden):
    """What sets the picture at `path` apart from the golden one, or "" when nothing does."""
    if not path.exists():
        return "no picture"
    try:
        width, height, rows = read_png(path)
    except (ValueError, KeyError, zlib.error, struct.error) as error:
        return f"picture unreadable ({error})"
    g_width, g_height, g_rows = read_png(golden)
    if (width, height) != (g_width, g_height):
        return f"picture {width}x{height}, not {g_width}x{g_height}"
    wrong = [(x, y) for y in range(height) for x in range(width) if rows[y][x] != g_rows[y][x]]
    if wrong:
        x, y = wrong[0]
        return f"picture: {len(wrong)} pixels, first {x},{y}"
    return ""


def said_line(result):
    """The one line a headless run printed: its result, else its last error line."""
    for stream in (result.stdout, result.stderr):
        lines = [line for line in stream.replace("\r", "").splitlines() if line.strip()]
        if lines:
            return lines[-1] + "\n"
    return f"nothing said, exit code {result.returncode}\n"


def run_desktop(command, out, names, cwd, env=None):
    """Plays each replay with `command` from `cwd`; paths are relative, as Wine takes them."""
    for name in names:
        drive = out / "drives" / name
        relative = lambda path: os.path.relpath(path, cwd)
        try:
            result = subprocess.run(
                command + ["--replay", relative(cwd / "replays" / f"{name}.replay"), "--headless",
                           "--picture", relative(out / f"{name}.png"),
                           "--state-dir", relative(drive)],
                cwd=cwd, env=env, capture_output=True, text=True, timeout=TIMEOUT)
            line = said_line(result)
        except subprocess.TimeoutExpired:
            line = f"no end within {TIMEOUT} s\n"
        (out / f"{name}.line").write_text(line)
        checkpoint = drive / "drive_c" / "Windows" / "Stack.Dat"
        if checkpoint.exists():
            shutil.copyfile(checkpoint, out / f"{name}.dat")


def play(host, out, names, work):
    """Leaves the host's files in `out`; a host that cannot run leaves none, and says why."""
    out.mkdir(parents=True)
    try:
        play_on(host, out, names, work)
    except (OSError, subprocess.SubprocessError) as error:
        print(f"cross_host_table: {host} could not play the replays: {error}", file=sys.stderr)


def play_on(host, out, names, work):
    if host == "linux":
        run_desktop([str(ROOT / "build" / "release" / "snirkel")], out, names, work)
    elif host == "windows":
        wine = str(ROOT / "tests" / "windows" / "wine.sh")
        prefix = str(work / "wine-prefix")
        # Headless needs no display; Wine must not find one to open windows on.
        env = dict(os.environ, DISPLAY="")
        subprocess.run([wine, "fresh", prefix], check=True, env=env, timeout=TIMEOUT)
        try:
            run_desktop([wine, "run", prefix, str(ROOT / "build" / "windows" / "snirkel.exe")],
                        out, names, work, env)
        finally:
            subprocess.run([wine, "stop", prefix], env=env, timeout=TIMEOUT)
    else:
        replays = [str(work / "replays" / f"{name}.replay") for name in names]
        subprocess.run(["node", "tests/web/cross_host.mjs", "--page", "build/web/snirkel.html",
                        "--out", str(out)] + replays, cwd=ROOT, check=True, timeout=TIMEOUT)


def tamper(text):
    """The replay with the last digit of its middle clock line changed (its tick, or the
    count of reads that found the same tick)."""
    lines = text.split("\n")
    clocks = [i for i, line in enumerate(lines) if line.startswith("c ")]
    i = clocks[len(clocks) // 2]
    digit = lines[i][-1]
    lines[i] = lines[i][:-1] + str((int(digit) + 1) % 10)
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=str(ROOT / "build" / "cross-host"))
    parser.add_argument("hosts", nargs="+", choices=["linux", "windows", "page"])
    args = parser.parse_args()
    work = Path(args.out).resolve()
    shutil.rmtree(work, ignore_errors=True)
    (work / "replays").mkdir(parents=True)
    names = sorted(path.stem for path in REPLAYS.glob("*.replay"))
    for name in names:
        shutil.copyfile(REPLAYS / f"{name}.replay", work / "replays" / f"{name}.replay")
    source = (REPLAYS / f"{TAMPERED_FROM}.replay").read_text()
    (work / "replays" / f"{TAMPERED}.replay").write_text(tamper(source))

    for host in args.hosts:
        play(host, work / host, names + [TAMPERED], work)

    def line(host, name):
        path = work / host / f"{name}.line"
        return path.read_text() if path.exists() else "no line\n"

    agreed = {name: Counter(line(h, name) for h in args.hosts).most_common(1)[0][0]
              for name in names}
    rows, failed = [], False
    for name in names:
        cells = []
        for host in args.hosts:
            wrong = []
            said = line(host, name)
            if said != agreed[name] or "does not follow" in said:
                wrong.append("line: " + said.strip())
            dat, golden_dat = work / host / f"{name}.dat", REPLAYS / f"{name}.dat"
            if dat.exists() != golden_dat.exists() or (
                    dat.exists() and dat.read_bytes() != golden_dat.read_bytes()):
                wrong.append("checkpoint" if dat.exists() else "no checkpoint")
            difference = picture_difference(work / host / f"{name}.png", REPLAYS / f"{name}.png")
            if difference:
                wrong.append(difference)
            failed |= bool(wrong)
            cells.append("; ".join(wrong) if wrong else "same")
        rows.append([name] + cells)
    cells = []
    for host in args.hosts:
        said = line(host, TAMPERED)
        err = work / host / f"{TAMPERED}.err"
        # The page keeps the desktop's standard error apart; its word counts there too.
        if err.exists() and "does not follow" in err.read_text():
            said = err.read_text()
        # Seen by the game's own word, by another end than the untouched game's, or as the
        # desktop's standard output tells a mismatch: no line and no picture. A host that
        # never played or crashed has seen nothing.
        ended = re.search(r": exit code \d+, \d+ passes", said) is not None
        silent = said == "\n" and not (work / host / f"{TAMPERED}.png").exists()
        seen = "does not follow" in said or silent or (ended and said != agreed[TAMPERED_FROM])
        failed |= not seen
        cells.append("not followed, as meant" if seen else "NOT SEEN: " + said.strip())
    rows.append([TAMPERED] + cells)

    header = ["replay"] + args.hosts
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    for row in [header, ["-" * w for w in widths]] + rows:
        print("  ".join(cell.ljust(w) for cell, w in zip(row, widths)).rstrip())
    for name in names:
        print(f"  {name}: {agreed[name].strip()}")
    if failed:
        print(f"cross-host: the hosts disagree (their files: {work})", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
