// A PulseAudio of the test's own with a null sink whose monitor is recorded: the sound
// tests' server and recorder, run by their small program (tests/sound/page). Each tone
// heard is timed on the real-time clock, which the page's Date.now() reads too.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const program = resolve(process.env.SNIRKEL_PAGE_SOUND_SERVER ??
                        join(here, '../../build/release/snirkel_page_sound_server'));

// { environment, tonesUntil(millis), stop() }, or { skip } when the program is not built.
// environment: the variables a client needs to find this server (null: unset them).
// tonesUntil: once the recording has passed `millis` (ms since the epoch), every tone so
// far, each { onset (ms since the epoch), sounding (ms), frequency (Hz), peak }.
export async function startSoundServer() {
  if (!existsSync(program)) {
    return { skip: `no ${program}: cmake --build --preset release --target snirkel_page_sound_server` };
  }
  const folder = mkdtempSync(join(tmpdir(), 'snirkel-page-sound-'));
  const child = spawn(program, [folder], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const answer = async () => {
    const { value, done } = await lines.next();
    if (done) throw new Error(`the sound server ended (${program})`);
    const said = JSON.parse(value);
    if (said.error) throw new Error(`the sound server: ${said.error}`);
    return said;
  };
  const stop = async () => {
    child.stdin.end();
    if (child.exitCode === null) await new Promise((done) => child.once('exit', done));
    rmSync(folder, { recursive: true, force: true });
  };
  try {
    const { environment } = await answer();
    return {
      environment,
      async tonesUntil(millis) {
        child.stdin.write(`tones ${millis}\n`);
        return (await answer()).tones;
      },
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}
