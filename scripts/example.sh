#!/usr/bin/env bash
# Builds kestrune and decompiles the bundled example chunk (examples/number_literals.luauc,
# compiled from examples/number_literals.luau).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
kestrune_install_debs "${KESTRUNE_BUILD_DEBS[@]}"

cmake -S . -B build-example -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF >/dev/null
cmake --build build-example --target kestrune_cli
[ "$#" -gt 0 ] || set -- examples/number_literals.luauc
./build-example/kestrune "$@"
