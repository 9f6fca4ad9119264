// A reporter for node --test: at the end, a table of every page test against the engines it
// ran in (the groups named after them), each cell how it went; "ok, cannot" when the test
// said that the engine cannot do part of it, "skip" with the reason said above it.
const kEngines = ['chromium', 'firefox', 'webkit'];

export default async function* engineTable(source) {
  const rows = new Map();
  let waiting = [];
  for await (const { type, data } of source) {
    // A test's diagnostics come after its result.
    if (type === 'test:diagnostic' && /^\w+ cannot: /.test(data.message) && waiting.length > 0) {
      waiting.at(-1).cannot = true;
    }
    if (type !== 'test:pass' && type !== 'test:fail') continue;
    if (data.nesting === 1) {
      waiting.push({ name: data.name, result: type === 'test:fail' ? 'FAILED' : data.skip ? 'skip' : 'ok' });
    } else if (data.nesting === 0 && kEngines.includes(data.name)) {
      for (const { name, result, cannot } of waiting) {
        if (!rows.has(name)) rows.set(name, {});
        rows.get(name)[data.name] = cannot && result === 'ok' ? 'ok, cannot' : result;
      }
      waiting = [];
    }
  }
  if (rows.size === 0) return;
  const engines = kEngines.filter((engine) => [...rows.values()].some((row) => row[engine]));
  const width = Math.min(72, Math.max(...[...rows.keys()].map((name) => name.length)));
  const cell = (text) => text.padEnd(12);
  yield `\n${'test'.padEnd(width)}  ${engines.map(cell).join('')}\n`;
  for (const [name, row] of rows) {
    const shown = name.length > width ? `${name.slice(0, width - 3)}...` : name.padEnd(width);
    yield `${shown}  ${engines.map((engine) => cell(row[engine] ?? '-')).join('')}\n`;
  }
}
