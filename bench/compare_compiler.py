#!/usr/bin/env python3
"""Decompiling against compiling, in CPU time, over the O2g1 chunks of the fixture corpus.

For every NAME.O2g1.luauc of the corpus (recursively) that has its NAME.luau beside it, the
kestrune command decompiles the chunk and the Luau compiler compiles the source at the same
level (--binary -O2 -g1); both write to /dev/null. The CPU time (user + system) of the child
processes is added up per tool. Two shapes are measured:

  per-file  one process per input, as a build step would run either tool;
  batch     one process over all inputs (kestrune --out-dir, the compiler with a file list),
            which leaves out the per-process start-up.

Each shape runs --rounds times and the least total is reported (the machine may be busy; the
least is the least disturbed). The compiler is found through --compiler or the environment
variable KESTRUNE_LUAU_COMPILE; without one the comparison is skipped and only kestrune's own
figures are printed.

    bench/compare_compiler.py --kestrune build/kestrune [--compiler PATH] [--rounds 5]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def cpu_of(argv, stdout=subprocess.DEVNULL):
    """Runs argv to completion; gives (cpu seconds, exit status)."""
    proc = subprocess.Popen(argv, stdout=stdout, stderr=subprocess.DEVNULL)
    _, status, ru = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    return ru.ru_utime + ru.ru_stime, proc.returncode


def corpus(fixtures):
    pairs = []
    for root, _, files in os.walk(fixtures):
        for f in files:
            if not f.endswith(".O2g1.luauc"):
                continue
            src = os.path.join(root, f[: -len(".O2g1.luauc")] + ".luau")
            if os.path.exists(src):
                pairs.append((os.path.join(root, f), src))
    pairs.sort()
    return pairs


def least_total(rounds, run_once):
    return min(run_once() for _ in range(rounds))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--kestrune", default=os.path.join(here, "..", "build", "kestrune"))
    ap.add_argument("--compiler", default=os.environ.get("KESTRUNE_LUAU_COMPILE", ""))
    ap.add_argument("--fixtures", default=os.path.join(here, "..", "..", "shared", "fixtures"))
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()

    pairs = corpus(args.fixtures)
    if not pairs:
        sys.exit(f"no O2g1 chunks with sources under {args.fixtures}")
    if not os.access(args.kestrune, os.X_OK):
        sys.exit(f"kestrune command not found: {args.kestrune}")
    compiler = args.compiler if args.compiler and os.access(args.compiler, os.X_OK) else ""
    chunks = [c for c, _ in pairs]
    sources = [s for _, s in pairs]
    chunk_bytes = sum(os.path.getsize(c) for c in chunks)
    source_lines = 0
    for s in sources:
        with open(s, "rb") as fh:
            source_lines += fh.read().count(b"\n")
    print(f"corpus: {len(pairs)} O2g1 chunks, {chunk_bytes} bytes of bytecode, "
          f"{source_lines} source lines; least of {args.rounds} rounds, CPU seconds")

    failures = []

    def kestrune_per_file():
        total = 0.0
        for c in chunks:
            t, rc = cpu_of([args.kestrune, c])
            total += t
            if rc != 0 and c not in failures:
                failures.append(c)
        return total

    def compiler_per_file():
        total = 0.0
        for s in sources:
            total += cpu_of([compiler, "--binary", "-O2", "-g1", s])[0]
        return total

    out_dir = tempfile.mkdtemp(prefix="kestrune-bench-")
    try:
        # Names must be unique inside --out-dir: one batch per folder of the corpus.
        by_dir = {}
        for c in chunks:
            by_dir.setdefault(os.path.dirname(c), []).append(c)

        def kestrune_batch():
            return sum(cpu_of([args.kestrune, "--out-dir", out_dir] + group)[0]
                       for group in by_dir.values())

        def compiler_batch():
            return cpu_of([compiler, "--binary", "-O2", "-g1"] + sources)[0]

        start = least_total(args.rounds, lambda: cpu_of([args.kestrune, "--version"])[0])
        rows = [("per-file", least_total(args.rounds, kestrune_per_file),
                 least_total(args.rounds, compiler_per_file) if compiler else None),
                ("batch", least_total(args.rounds, kestrune_batch),
                 least_total(args.rounds, compiler_batch) if compiler else None)]
    finally:
        shutil.rmtree(out_dir, ignore_errors=True)

    print(f"kestrune --version (start-up alone): {start * 1000:.1f} ms")
    print(f"{'shape':<10}{'kestrune':>12}{'compiler':>12}{'ratio':>8}")
    for shape, k, c in rows:
        if c is None:
            print(f"{shape:<10}{k:>12.3f}{'-':>12}{'-':>8}")
        else:
            print(f"{shape:<10}{k:>12.3f}{c:>12.3f}{k / c if c > 0 else float('inf'):>8.2f}")
    if not compiler:
        print("compiler not found (--compiler or KESTRUNE_LUAU_COMPILE): comparison skipped")
    if failures:
        print(f"{len(failures)} chunks failed to decompile, first: {failures[0]}")


if __name__ == "__main__":
    main()
