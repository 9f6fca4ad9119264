// A reporter for node --test: one line of JSON for each test that failed of itself (not only
// through its subtests): its file, and whether the engine had lost its page.
import { kEngineCrashed } from './harness.mjs';

export default async function* failures(source) {
  for await (const { type, data } of source) {
    if (type !== 'test:fail') continue;
    const { error } = data.details;
    if (error?.failureType === 'subtestsFailed') continue;
    const message = String(error?.cause?.message ?? error?.message ?? '');
    yield `${JSON.stringify({ file: data.file, name: data.name, crashed: message.startsWith(kEngineCrashed) })}\n`;
  }
}
