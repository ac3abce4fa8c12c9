#!/usr/bin/env python3
"""Writes the synthetic programs of the scaling benchmark and compiles them.

Four shapes, each at 1,000, 10,000 and 100,000 source lines (the last only with --large):

  flat      straight-line statements at the top level of the script;
  nested    blocks nested 25 deep (if / while / for / do), repeated until the size is reached;
  huge      one function holding all the code, with branches, loops and block locals;
  many      small functions of five lines, stored in a table.

Every program runs under the Luau VM and prints one checksum. The chunks are compiled with the
real compiler (--binary -O2 -g1), given by --compiler or KESTRUNE_LUAU_COMPILE; without one only
the sources are written. bench_scaling reads OUT (or KESTRUNE_SCALING_DIR) afterwards.

    bench/scaling_programs.py OUT [--compiler PATH] [--large]
"""
import argparse
import os
import subprocess
import sys


def flat(n):
    out = ["local t = {}", "local v = 1"]
    i = 0
    while len(out) < n - 1:
        k = i % 4
        if k == 0:
            out.append(f"v = (v * 31 + {i}) % 1000003")
        elif k == 1:
            out.append(f"t[{i % 97 + 1}] = v + {i}")
        elif k == 2:
            out.append(f"t.f{i % 13} = (t[{i % 97 + 1}] or 0) - v")
        else:
            out.append(f"v = v + #t + (t.f{i % 13} or 0) % 7")
        i += 1
    out.append("print(v)")
    return out


def nested(n):
    depth = 24
    out = ["local s = 0", "local limit = 3"]
    r = 0
    while len(out) < n - depth * 3 - 3:
        out.append("do")
        for d in range(depth):
            k = (d + r) % 4
            pad = "  " * (d + 1)
            if k == 0:
                out.append(f"{pad}if s % {d + 2} ~= {d + 7} then")
            elif k == 1:
                out.append(f"{pad}for i{d} = 1, 2 do")
            elif k == 2:
                out.append(f"{pad}local w{d} = 0")
                out.append(f"{pad}while w{d} < 1 do")
                out.append(f"{pad}  w{d} = w{d} + 1")
            else:
                out.append(f"{pad}do")
            out.append(f"{pad}  s = (s + {d + r}) % 65521")
        for d in reversed(range(depth + 1)):
            out.append("  " * d + "end")
        r += 1
    out.append("print(s)")
    return out


def huge(n):
    out = ["local function body(a, b)", "  local acc = 0"]
    i = 0
    while len(out) < n - 3:
        k = i % 5
        if k == 0:
            out.append(f"  acc = (acc + a * {i % 17} + b) % 1000003")
        elif k == 1:
            out.append(f"  if acc % {i % 7 + 2} == 0 then acc = acc + {i} else acc = acc - 1 end")
        elif k == 2:
            out.append(f"  for j = 1, {i % 3 + 1} do acc = acc + j end")
        elif k == 3:
            out.append(f"  do local x = acc * 2 local y = x % {i % 11 + 3} acc = acc + y end")
        else:
            out.append(f"  while acc > 900000 do acc = acc - {i % 1000 + 1} end")
        i += 1
    out += ["  return acc", "end", "print(body(3, 4))"]
    return out


def many(n):
    out = ["local M = {}"]
    i = 0
    while len(out) < n - 6:
        out += [f"M.f{i} = function(a, b)",
                f"  local c = a * {i % 9 + 1} + b",
                f"  if c > {i % 50} then return c - b end",
                "  return b",
                "end"]
        i += 1
    out += ["local s = 0", f"for k = 0, {i - 1} do s = (s + M['f' .. k](k, 2)) % 65521 end",
            "print(s)"]
    return out


SHAPES = {"flat": flat, "nested": nested, "huge": huge, "many": many}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out")
    ap.add_argument("--compiler", default=os.environ.get("KESTRUNE_LUAU_COMPILE", ""))
    ap.add_argument("--large", action="store_true", help="also the 100,000-line programs")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    sizes = [1000, 10000] + ([100000] if args.large else [])
    compiler = args.compiler if args.compiler and os.access(args.compiler, os.X_OK) else ""
    for shape, make in SHAPES.items():
        for n in sizes:
            base = os.path.join(args.out, f"{shape}_{n}")
            with open(base + ".luau", "w") as fh:
                fh.write("\n".join(make(n)) + "\n")
            if not compiler:
                continue
            with open(base + ".O2g1.luauc", "wb") as fh:
                r = subprocess.run([compiler, "--binary", "-O2", "-g1", base + ".luau"], stdout=fh)
            if r.returncode != 0:
                sys.exit(f"compiling {base}.luau failed")
    if not compiler:
        print("compiler not found (--compiler or KESTRUNE_LUAU_COMPILE): sources only")


if __name__ == "__main__":
    main()
