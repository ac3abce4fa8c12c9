// Checks that Luau source files load in the Luau VM (the luau-web package):
// each file is compiled with loadstring in a fresh VM state and never called.
//
//   node compile_check.mjs FILE... | node compile_check.mjs --list LISTFILE
//
// LISTFILE holds one path per line. Prints one line per file, in order:
// "ok<TAB>FILE" or "error<TAB>FILE<TAB>message" (message on one line).
// Exit status 0 when every file loads, 1 when some do not, 2 on bad usage or
// when luau-web is missing, 3 when the VM itself broke down (its WebAssembly
// heap is fixed in size and an abort poisons the module): the file being
// checked is reported as an error and the files after it are not checked,
// so the caller can go on with them in a new process.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

async function loadLuau() {
  for (const base of [join(process.cwd(), 'x.js'), import.meta.url]) {
    try {
      const where = createRequire(base).resolve('luau-web');
      return await import(pathToFileURL(where).href);
    } catch (_) {}
  }
  return null;
}

function oneLine(text) {
  return String(text).replace(/\s*\n\s*/g, ' ').replace(/\t/g, ' ').trim();
}

let files = process.argv.slice(2);
if (files[0] === '--list') {
  if (files.length !== 2) files = [];
  else files = readFileSync(files[1], 'utf8').split('\n').filter((l) => l !== '');
}
if (files.length === 0) {
  console.error('usage: node compile_check.mjs FILE... | --list LISTFILE');
  process.exit(2);
}
const luau = await loadLuau();
if (!luau) {
  console.error('compile_check: the npm package luau-web is not installed (npm install luau-web@1.4.0)');
  process.exit(2);
}
const { LuauState, CompileError } = luau;

let failed = 0;
for (const file of files) {
  let source;
  try {
    source = readFileSync(file, 'utf8');
  } catch (e) {
    failed++;
    console.log(`error\t${file}\t${oneLine(`cannot read: ${e.message}`)}`);
    continue;
  }
  let state = null;
  try {
    state = await LuauState.createAsync();
    state.loadstring(source, 'chunk', true);
    console.log(`ok\t${file}`);
  } catch (e) {
    failed++;
    const message = oneLine((e && e.message) || e);
    console.log(`error\t${file}\t${message || 'load failed'}`);
    if (!(e instanceof CompileError)) process.exit(3);
  } finally {
    try {
      if (state && !state.destroyed) state.destroy();
    } catch (_) {
      process.exit(3);
    }
  }
}
process.exit(failed ? 1 : 0);
