// End-to-end suite: decompiles every chunk of the fixtures directory (and of the
// project's own test programs) with the kestrune CLI, in normal and in
// exact-line mode, and checks the results in the Luau VM (the luau-web package).
//
//   node tests/e2e/run.mjs --cli PATH --fixtures DIR [--programs DIR]
//                          [--mode normal|exact|both] [--jobs N] [--filter TEXT]
//                          [--work-dir DIR] [--known FILE] [--known-dispatch FILE]
//                          [--roundtrip PATH] [--update [--reason TEXT]]
//
// Run from the project root so that luau-web resolves from its node_modules.
// A chunk passes in a mode when the CLI decompiles it and the output
//   - prints exactly NAME.out under ../shared/tools/roundtrip.mjs, when the
//     chunk's directory has NAME.out for NAME.*.luauc (a runnable chunk);
//   - otherwise loads (compiles) in the VM (compile_check.mjs).
// Chunks under --programs (default: tests/e2e/programs) are named
// "programs/<file>". A case is a chunk in one mode; its key is the chunk's
// path relative to its root, followed by " (exact)" in exact-line mode.
// tests/e2e/known-failures.txt lists the cases that do not pass yet
// ("<key><TAB><reason>", '#' starts a comment); tests/e2e/known-dispatch.txt
// lists the chunks whose output may hold the dispatch loop ("<path><TAB><reason>",
// in either mode).
// The suite fails on a crash, a sanitizer report, exit status 3 or a hang of the
// CLI (listed or not), on an unlisted failure, on a listed case that passes, on
// an output with an unlisted dispatch loop, on a listed dispatch chunk whose
// outputs are all structured now and on a listed entry that does not exist.
// --update rewrites both lists from the outcomes instead (for developers; CI
// never passes it).
// Exit status: 0 success, 1 failure, 77 skipped (luau-web missing outside CI).
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { cpus, tmpdir } from 'node:os';
import { basename, dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = dirname(fileURLToPath(import.meta.url));
const SKIP = 77;
const CLI_BATCH = 40;            // chunks per CLI process
const ROUNDTRIP_BATCH = 400;     // pairs per roundtrip.mjs process
const MAX_OUTPUT_BYTES = 16 << 20;
const SANITIZER = ['ERROR: AddressSanitizer', 'runtime error:', 'LeakSanitizer'];
const MODES = ['normal', 'exact'];
const PROGRAMS_PREFIX = 'programs';
// The prologue line of the dispatch-loop fallback (the pc and top variables);
// in exact-line mode it may share its line with other statements.
const DISPATCH_LINE = /(?:^|[\s;])local ([A-Za-z_][A-Za-z0-9_]*)_pc = 0; local \1_top = \d+/m;

// ---------------------------------------------------------------- options

function parseArgs(argv) {
  const opts = {
    cli: null, fixtures: null, programs: null, mode: 'both', jobs: Math.max(1, cpus().length),
    filter: null, workDir: null, known: join(HERE, 'known-failures.txt'),
    knownDispatch: join(HERE, 'known-dispatch.txt'), update: false, reason: null, roundtrip: null,
  };
  const valued = { '--cli': 'cli', '--fixtures': 'fixtures', '--programs': 'programs', '--mode': 'mode',
    '--jobs': 'jobs', '--filter': 'filter', '--work-dir': 'workDir', '--known': 'known',
    '--known-dispatch': 'knownDispatch', '--reason': 'reason', '--roundtrip': 'roundtrip' };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--update') opts.update = true;
    else if (a in valued && i + 1 < argv.length) opts[valued[a]] = argv[++i];
    else usage(`unexpected argument ${JSON.stringify(a)}`);
  }
  if (!opts.cli || !opts.fixtures) usage('--cli and --fixtures are required');
  opts.jobs = Number(opts.jobs);
  if (!Number.isInteger(opts.jobs) || opts.jobs < 1) usage('--jobs needs a positive integer');
  if (opts.reason !== null && !opts.update) usage('--reason only goes with --update');
  if (!['normal', 'exact', 'both'].includes(opts.mode)) usage('--mode needs normal, exact or both');
  opts.modes = opts.mode === 'both' ? MODES : [opts.mode];
  opts.cli = resolve(opts.cli);
  opts.fixtures = resolve(opts.fixtures);
  opts.programs = opts.programs === null ? (existsSync(join(HERE, 'programs')) ? join(HERE, 'programs') : null)
    : resolve(opts.programs);
  opts.roundtrip = resolve(opts.roundtrip || join(opts.fixtures, '..', 'tools', 'roundtrip.mjs'));
  return opts;
}

function usage(message) {
  console.error(`e2e: ${message}`);
  console.error('usage: node tests/e2e/run.mjs --cli PATH --fixtures DIR [--programs DIR]\n' +
    '         [--mode normal|exact|both] [--jobs N] [--filter TEXT] [--work-dir DIR]\n' +
    '         [--known FILE] [--known-dispatch FILE] [--roundtrip PATH] [--update [--reason TEXT]]');
  process.exit(1);
}

function luauWebInstalled() {
  for (const base of [join(process.cwd(), 'x.js'), import.meta.url]) {
    try {
      createRequire(base).resolve('luau-web');
      return true;
    } catch (_) {}
  }
  return false;
}

// ---------------------------------------------------------------- chunks

// Every *.luauc under a root dir (any depth), sorted by relative path; `prefix`
// (empty for the fixtures dir) goes before the relative paths.
function findChunks(root, prefix = '') {
  const chunks = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.isFile() && entry.name.endsWith('.luauc')) {
        const rel = join(prefix, relative(root, path));
        const expected = join(dir, `${entry.name.split('.')[0]}.out`);
        chunks.push({
          rel, path, dir: join(prefix, relative(root, dir)),
          roblox: entry.name.endsWith('.roblox.luauc'),
          expected: existsSync(expected) ? expected : null,
        });
      }
    }
  };
  walk(root);
  return chunks.sort((a, b) => (a.rel < b.rel ? -1 : a.rel > b.rel ? 1 : 0));
}

// The chunks of the fixtures dir and of the programs dir.
function allChunks(opts) {
  const chunks = findChunks(opts.fixtures);
  if (opts.programs) chunks.push(...findChunks(opts.programs, PROGRAMS_PREFIX));
  return chunks;
}

const caseKey = (rel, mode) => (mode === 'exact' ? `${rel} (exact)` : rel);

// One case per chunk and mode.
function casesOf(chunks, modes) {
  const cases = [];
  for (const c of chunks) for (const mode of modes) cases.push({ ...c, mode, key: caseKey(c.rel, mode) });
  return cases;
}

// ---------------------------------------------------------------- known failures

function readKnown(file) {
  const entries = new Map();
  const header = [];
  if (!existsSync(file)) return { entries, header };
  let body = false;
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    if (line.trim() === '') continue;
    if (line.startsWith('#')) {
      if (!body) header.push(line);
      continue;
    }
    body = true;
    const tab = line.indexOf('\t');
    const rel = (tab < 0 ? line : line.slice(0, tab)).trim();
    entries.set(rel, tab < 0 ? '' : line.slice(tab + 1).trim());
  }
  return { entries, header };
}

function writeKnown(file, header, entries, defaultHeader) {
  const lines = header.length ? [...header] : defaultHeader;
  for (const rel of [...entries.keys()].sort()) lines.push(`${rel}\t${entries.get(rel)}`);
  writeFileSync(file, lines.join('\n') + '\n');
}

// ---------------------------------------------------------------- processes

// Runs a command; resolves { code, signal, stdout, stderr, timedOut }.
// Output beyond a few MB is dropped so a runaway child cannot exhaust memory.
function run(cmd, args, { timeoutMs, cwd } = {}) {
  return new Promise((done) => {
    const child = spawn(cmd, args, { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
    const out = [], err = [];
    let outBytes = 0, errBytes = 0, timedOut = false;
    const limit = 8 << 20;
    child.stdout.on('data', (d) => { if ((outBytes += d.length) <= limit) out.push(d); });
    child.stderr.on('data', (d) => { if ((errBytes += d.length) <= limit) err.push(d); });
    const timer = timeoutMs ? setTimeout(() => { timedOut = true; child.kill('SIGKILL'); }, timeoutMs) : null;
    child.on('error', (e) => { err.push(Buffer.from(String(e.message))); });
    child.on('close', (code, signal) => {
      if (timer) clearTimeout(timer);
      done({ code, signal, timedOut, stdout: Buffer.concat(out).toString(), stderr: Buffer.concat(err).toString() });
    });
  });
}

async function pool(items, jobs, fn) {
  let next = 0;
  await Promise.all(Array.from({ length: Math.min(jobs, items.length) }, async () => {
    while (next < items.length) await fn(items[next++]);
  }));
}

function firstLine(text, fallback) {
  const line = text.split('\n').map((l) => l.trim()).find((l) => l !== '');
  return (line || fallback).replace(/\t/g, ' ').slice(0, 300);
}

// ---------------------------------------------------------------- decompiling

// Outcome of a chunk: { status: 'pass' | 'fail' | 'fatal', reason }.
// 'fail' may be listed as a known failure; 'fatal' never passes the suite.
const fail = (reason) => ({ status: 'fail', reason });
const fatal = (reason) => ({ status: 'fatal', reason });

function outputPath(outRoot, chunk) {
  return join(outRoot, chunk.mode, chunk.dir, `${basename(chunk.rel, '.luauc')}.luau`);
}

function cliArgs(chunks, outDir) {
  const args = chunks[0].roblox ? ['--opcode-encoding', 'roblox'] : [];
  if (chunks[0].mode === 'exact') args.push('--exact');
  return [...args, '--out-dir', outDir, ...chunks.map((c) => c.path)];
}

// The CLI's message without the program name and the (machine-specific) input path.
function cleanMessage(stderr, chunkPath) {
  return stderr.split(`${chunkPath}: `).join('').split(chunkPath).join('').replace(/^kestrune: /gm, '');
}

// The sanitizer and crash checks come first: a UBSan abort exits with status 1.
function judgeCli(r, chunkPath) {
  const sanitizer = SANITIZER.find((s) => r.stderr.includes(s));
  if (r.timedOut) return fatal('CLI timed out');
  if (sanitizer) {
    const at = r.stderr.indexOf(sanitizer);
    return fatal(`sanitizer report: ${firstLine(r.stderr.slice(at), sanitizer)}`);
  }
  if (r.signal) return fatal(`CLI crashed (${r.signal})`);
  if (r.code === 3) return fatal(`internal error (exit 3): ${firstLine(r.stderr, 'no message')}`);
  if (r.code === 1 || r.code === 2) return fail(firstLine(cleanMessage(r.stderr, chunkPath), `exit ${r.code}`));
  if (r.code !== 0) return fatal(`CLI exited with status ${r.code}: ${firstLine(r.stderr, 'no message')}`);
  return null;
}

// Reads a chunk's output after a successful CLI run.
function collect(outRoot, chunk) {
  const path = outputPath(outRoot, chunk);
  let size;
  try {
    size = statSync(path).size;
  } catch (_) {
    return fail('CLI wrote no output file');
  }
  if (size > MAX_OUTPUT_BYTES) return fail(`output too large (${size} bytes)`);
  chunk.output = path;
  chunk.dispatch = DISPATCH_LINE.test(readFileSync(path, 'utf8'));
  return null;
}

// Decompiles a batch of chunks in one CLI process. The CLI goes on after a chunk
// fails and writes each output only on success, naming the failed input at the
// start of its message line. Whatever that does not explain (a crash, exit 3, a
// sanitizer report, a chunk with neither output nor message) is decompiled again
// alone, to attribute the outcome to its chunk.
async function decompileBatch(cli, outRoot, batch) {
  const outDir = join(outRoot, batch[0].mode, batch[0].dir);
  for (const chunk of batch) rmSync(outputPath(outRoot, chunk), { force: true });
  const r = await run(cli, cliArgs(batch, outDir), { timeoutMs: 60000 + 15000 * batch.length });
  const explained = [0, 1, 2].includes(r.code) && !r.signal && !r.timedOut &&
    !SANITIZER.some((s) => r.stderr.includes(s));
  const messages = r.stderr.split('\n');
  for (const chunk of batch) {
    if (explained) {
      if (existsSync(outputPath(outRoot, chunk))) {
        chunk.outcome = collect(outRoot, chunk);
        continue;
      }
      const line = messages.find((l) => l.startsWith(`${chunk.path}: `));
      if (line) {
        chunk.outcome = fail(firstLine(cleanMessage(line, chunk.path), 'no message'));
        continue;
      }
    }
    const one = await run(cli, cliArgs([chunk], outDir), { timeoutMs: 120000 });
    chunk.outcome = judgeCli(one, chunk.path) || collect(outRoot, chunk);
  }
}

async function decompileAll(opts, outRoot, chunks) {
  const groups = new Map();
  for (const c of chunks) {
    const key = `${c.dir}\0${c.roblox}\0${c.mode}`;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(c);
  }
  const batches = [];
  for (const group of groups.values()) {
    mkdirSync(join(outRoot, group[0].mode, group[0].dir), { recursive: true });
    for (let i = 0; i < group.length; i += CLI_BATCH) batches.push(group.slice(i, i + CLI_BATCH));
  }
  await pool(batches, opts.jobs, (b) => decompileBatch(opts.cli, outRoot, b));
}

// ---------------------------------------------------------------- checking

// Loads every output in the VM; one compile_check.mjs process per slice, a new
// process for the rest of a slice when the VM broke down.
async function compileCheck(workDir, chunks, jobs) {
  const slices = [];
  const size = Math.max(200, Math.ceil(chunks.length / jobs));
  for (let i = 0; i < chunks.length; i += size) slices.push(chunks.slice(i, i + size));
  let n = 0;
  await pool(slices, jobs, async (slice) => {
    let rest = slice;
    while (rest.length) {
      const list = join(workDir, `compile-list-${n++}.txt`);
      writeFileSync(list, rest.map((c) => c.output).join('\n') + '\n');
      const r = await run(process.execPath, [join(HERE, 'compile_check.mjs'), '--list', list],
        { timeoutMs: 60000 + 2000 * rest.length });
      if (r.code === 2) throw new Error(`compile_check.mjs failed: ${firstLine(r.stderr, 'bad usage')}`);
      const lines = r.stdout.split('\n').filter((l) => l !== '');
      let k = 0;
      for (; k < lines.length && k < rest.length; k++) {
        const [verdict, , message] = lines[k].split('\t');
        rest[k].compileError = verdict === 'ok' ? null : message || 'load failed';
      }
      if (k < rest.length) {
        rest[k].compileError = r.timedOut ? 'compile check timed out' : 'compile check process failed';
        k++;
      }
      rest = rest.slice(k);
    }
  });
}

// Runs the runnable outputs with roundtrip.mjs. Identical (output, transcript)
// pairs run once.
async function roundtrip(chunks, script, jobs) {
  const byKey = new Map();
  for (const c of chunks) {
    const h = createHash('sha256').update(readFileSync(c.output)).update('\0').update(c.expected).digest('hex');
    if (!byKey.has(h)) byKey.set(h, []);
    byKey.get(h).push(c);
  }
  const groups = [...byKey.values()];
  // roundtrip.mjs prints one line per pair, "same NAME", "differs NAME: ..." or
  // "error NAME: ...", in the order given. Verdicts are matched by name when the
  // names of a batch are unique (a message spanning lines cannot shift them),
  // else by position; pairs left without a verdict are run once more on their own.
  const runBatch = async (part) => {
    const args = [script];
    for (const g of part) args.push(g[0].output, g[0].expected);
    const r = await run(process.execPath, args,
      { timeoutMs: 120000 + Math.ceil(part.length / jobs) * 31000 });
    if (r.code === 2) throw new Error(`roundtrip.mjs failed: ${firstLine(r.stderr, 'bad usage')}`);
    const names = part.map((g) => basename(g[0].output));
    const unique = new Set(names).size === names.length;
    const verdictLines = r.stdout.split('\n').filter((l) => /^(same|differs|error) /.test(l));
    const byName = new Map();
    for (const line of verdictLines) {
      const rest = line.slice(line.indexOf(' ') + 1);
      const name = line.startsWith('same ') ? rest : rest.slice(0, rest.indexOf(': ') < 0 ? rest.length : rest.indexOf(': '));
      if (!byName.has(name)) byName.set(name, line);
    }
    const missing = [];
    part.forEach((g, k) => {
      const line = unique ? byName.get(names[k]) || '' : verdictLines[k] || '';
      let verdict;
      if (line.startsWith('same ')) verdict = null;
      else if (line.startsWith('differs ') || line.startsWith('error ')) {
        const colon = line.indexOf(': ');
        verdict = `${line.split(' ')[0]}: ${colon < 0 ? line : line.slice(colon + 2)}`.slice(0, 300);
      } else {
        verdict = r.timedOut ? 'roundtrip timed out' : 'roundtrip gave no verdict';
        missing.push(g);
      }
      for (const c of g) c.runError = verdict;
    });
    return r.timedOut ? [] : missing;
  };
  for (let i = 0; i < groups.length; i += ROUNDTRIP_BATCH) {
    const missing = await runBatch(groups.slice(i, i + ROUNDTRIP_BATCH));
    for (const g of missing) await runBatch([g]);
  }
  return groups.length;
}

// ---------------------------------------------------------------- main

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  if (!luauWebInstalled()) {
    const message = 'the npm package luau-web is not installed (run npm install in the project root)';
    if (process.env.CI) {
      console.error(`e2e: ${message}`);
      return 1;
    }
    console.log(`e2e: skipped: ${message}`);
    return SKIP;
  }
  const needed = [[opts.cli, 'CLI'], [opts.fixtures, 'fixtures dir'], [opts.roundtrip, 'roundtrip.mjs']];
  if (opts.programs) needed.push([opts.programs, 'programs dir']);
  for (const [path, what] of needed) {
    if (!existsSync(path)) {
      console.error(`e2e: no ${what} at ${path}`);
      return 1;
    }
  }
  if (opts.programs && existsSync(join(opts.fixtures, PROGRAMS_PREFIX))) {
    console.error(`e2e: the fixtures dir has a ${PROGRAMS_PREFIX}/ dir, which clashes with the programs' names`);
    return 1;
  }

  const inScope = (rel) => opts.filter === null || rel.includes(opts.filter);
  const everyChunk = allChunks(opts);
  const cases = casesOf(everyChunk.filter((c) => inScope(c.rel)), opts.modes);
  const known = readKnown(opts.known);
  const knownDispatch = readKnown(opts.knownDispatch);

  const workDir = opts.workDir ? resolve(opts.workDir) : mkdtempSync(join(tmpdir(), 'kestrune-e2e-'));
  const outRoot = join(workDir, 'out');
  mkdirSync(outRoot, { recursive: true });
  try {
    let t = Date.now();
    const phase = (text) => {
      console.log(`e2e: ${text} (${((Date.now() - t) / 1000).toFixed(1)} s)`);
      t = Date.now();
    };
    await decompileAll(opts, outRoot, cases);
    const decompiled = cases.filter((c) => !c.outcome);
    phase(`decompiled ${decompiled.length} of ${cases.length} cases (${opts.modes.join(' and ')} mode)`);
    await compileCheck(workDir, decompiled, opts.jobs);
    const runnable = decompiled.filter((c) => c.expected && !c.compileError);
    phase(`compile-checked ${decompiled.length} outputs`);
    const distinct = await roundtrip(runnable, opts.roundtrip, opts.jobs);
    phase(`ran ${runnable.length} runnable outputs (${distinct} distinct)`);
  } finally {
    if (!opts.workDir) rmSync(workDir, { recursive: true, force: true });
  }
  for (const c of cases) {
    if (c.outcome) continue;
    if (c.compileError) c.outcome = fail(`does not compile: ${c.compileError}`);
    else if (c.runError) c.outcome = fail(c.runError);
    else c.outcome = { status: 'pass' };
  }

  // Compare with the lists.
  const unexpected = [];
  let passed = 0, expectedFailures = 0;
  for (const c of cases) {
    const listed = known.entries.has(c.key);
    const { status, reason } = c.outcome;
    if (status === 'pass') {
      passed++;
      if (listed) unexpected.push(`${c.key}: passes now but is listed in known-failures.txt`);
    } else if (status === 'fatal') unexpected.push(`${c.key}: ${reason}`);
    else if (listed) expectedFailures++;
    else unexpected.push(`${c.key}: unlisted failure: ${reason}`);
  }
  const allKeys = new Set(casesOf(everyChunk, MODES).map((c) => c.key));
  for (const key of known.entries.keys()) {
    if (!allKeys.has(key)) unexpected.push(`${key}: listed in known-failures.txt but no such chunk`);
  }

  // The dispatch loop: every output that holds it must be listed, and every
  // listed chunk must still hold it in some mode that produced an output.
  const dispatchChunks = new Set(cases.filter((c) => c.dispatch).map((c) => c.rel));
  const withOutput = new Set(cases.filter((c) => c.output).map((c) => c.rel));
  const allRels = new Set(everyChunk.map((c) => c.rel));
  let knownDispatches = 0;
  for (const rel of [...dispatchChunks].sort()) {
    if (knownDispatch.entries.has(rel)) knownDispatches++;
    else unexpected.push(`${rel}: unlisted dispatch loop in the output`);
  }
  for (const rel of knownDispatch.entries.keys()) {
    if (!allRels.has(rel)) unexpected.push(`${rel}: listed in known-dispatch.txt but no such chunk`);
    else if (inScope(rel) && withOutput.has(rel) && !dispatchChunks.has(rel)) {
      unexpected.push(`${rel}: structured now but listed in known-dispatch.txt`);
    }
  }

  if (opts.update) {
    const entries = new Map();
    const caseInScope = (key) => inScope(key.replace(/ \(exact\)$/, '')) &&
      opts.modes.includes(key.endsWith(' (exact)') ? 'exact' : 'normal');
    for (const [key, reason] of known.entries) if (allKeys.has(key) && !caseInScope(key)) entries.set(key, reason);
    for (const c of cases) {
      if (c.outcome.status === 'pass') continue;
      entries.set(c.key, known.entries.get(c.key) || opts.reason || c.outcome.reason);
    }
    writeKnown(opts.known, known.header, entries, [
      '# Cases (chunk and mode) that do not pass the end-to-end suite yet.',
      '# <path relative to its root>[ (exact)]<TAB><reason>; rewrite with run.mjs --update.',
    ]);
    const dispatchEntries = new Map();
    for (const [rel, reason] of knownDispatch.entries) {
      // Kept unless this run produced an output of the chunk without the loop.
      const rerun = inScope(rel) && withOutput.has(rel);
      if (allRels.has(rel) && (!rerun || dispatchChunks.has(rel))) dispatchEntries.set(rel, reason);
    }
    for (const rel of dispatchChunks) {
      if (!dispatchEntries.has(rel)) dispatchEntries.set(rel, opts.reason || 'dispatch loop, cause not yet known');
    }
    writeKnown(opts.knownDispatch, knownDispatch.header, dispatchEntries, [
      '# Chunks whose output may hold the dispatch loop, each with the rule that refuses its structured form.',
      '# <path relative to its root><TAB><reason>; rewrite with run.mjs --update.',
    ]);
    const fatals = cases.filter((c) => c.outcome.status === 'fatal');
    console.log(`e2e: wrote ${entries.size} known failures to ${opts.known}`);
    console.log(`e2e: wrote ${dispatchEntries.size} known dispatch loops to ${opts.knownDispatch}`);
    for (const c of fatals) console.log(`  ${c.key}: ${c.outcome.reason}`);
    console.log(`e2e: ${cases.length} cases, ${passed} passed, ${entries.size} known failures, ` +
      `${dispatchEntries.size} known dispatch, ${fatals.length} unexpected`);
    return fatals.length ? 1 : 0;
  }

  for (const u of unexpected) console.log(`  ${u}`);
  for (const mode of opts.modes) {
    const mine = cases.filter((c) => c.mode === mode);
    const dispatched = new Set(mine.filter((c) => c.dispatch).map((c) => c.rel));
    console.log(`e2e: ${mode} mode: ${mine.length} chunks, ` +
      `${mine.filter((c) => c.outcome.status === 'pass').length} passed, ` +
      `${mine.filter((c) => c.outcome.status !== 'pass' && known.entries.has(c.key)).length} known failures, ` +
      `${dispatched.size} with the dispatch loop`);
  }
  console.log(`e2e: ${cases.length} cases, ${passed} passed, ${expectedFailures} known failures, ` +
    `${knownDispatches} known dispatch, ${unexpected.length} unexpected`);
  return unexpected.length ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => {
  console.error(`e2e: ${e && e.stack ? e.stack : e}`);
  process.exit(1);
});
