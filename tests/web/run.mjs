// The page's tests, as `npm test` runs them. A file whose only failures were WebKit losing its
// page (see kEngineCrashed) runs once more in WebKit, and the output says so; any other
// failure stands.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';

const folder = mkdtempSync(join(tmpdir(), 'snirkel-web-run-'));

// Whether the files passed, and what failed.
function run(files, engines) {
  const list = join(folder, 'failures.jsonl');
  rmSync(list, { force: true });
  const { status, error } = spawnSync(process.execPath, [
    // Three reporters on one stream pass Node's count of listeners, which is no leak.
    '--disable-warning=MaxListenersExceededWarning',
    '--test', '--test-concurrency=1',
    '--test-reporter=tap', '--test-reporter-destination=stdout',
    '--test-reporter=./engine_table.mjs', '--test-reporter-destination=stderr',
    '--test-reporter=./failures.mjs', `--test-reporter-destination=${list}`,
    ...files,
  ], { stdio: 'inherit', env: engines ? { ...process.env, SNIRKEL_WEB_ENGINES: engines } : process.env });
  if (error) throw error;
  let failed = [];
  try {
    failed = readFileSync(list, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
  } catch (e) { /* no failure written */ }
  return { passed: status === 0, failed };
}

const files = process.argv.slice(2);
let { passed, failed } = run(files);
if (!passed && failed.length > 0 && failed.every(({ crashed }) => crashed)) {
  const again = [...new Set(failed.map(({ file }) => file))];
  for (const { file, name } of failed) {
    console.error(`run: in ${basename(file)}, WebKit lost its page in "${name}"`);
  }
  console.error(`run: ${again.map((file) => basename(file)).join(', ')} once more in WebKit`);
  ({ passed } = run(again, 'webkit'));
}
rmSync(folder, { recursive: true, force: true });
process.exit(passed ? 0 : 1);
