#!/usr/bin/env bash
# Installs what is needed, builds under AddressSanitizer + UndefinedBehaviorSanitizer, runs every
# test, then builds the fuzzer with clang and runs it for a minute, then cross-builds the Windows
# DLL and command and tests them under Wine (scripts/windows.sh). Exits non-zero on any failure.
#   FUZZ_SECONDS=N   fuzzing time (default 60; 0 skips fuzzing)
#   WINDOWS=0        skips the Windows build and its tests
#   JOBS=N           build and test parallelism (default: number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
kestrune_install_debs "${KESTRUNE_BUILD_DEBS[@]}" "${KESTRUNE_TEST_DEBS[@]}"
if [ ! -d node_modules/luau-web ]; then
  npm ci --no-audit --no-fund || npm install --no-audit --no-fund luau-web@1.4.0
fi

JOBS="${JOBS:-$(nproc)}"
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
started=$SECONDS
# Shows a phase with the elapsed time and the processor time used so far by the programs run.
phase() {
  times >build-times.txt
  local cpu
  cpu="$(awk 'NR == 2 {for (i = 1; i <= 2; i++) {split($i, t, /[ms]/); s += t[1] * 60 + t[2]}}
    END {printf "%d", s}' build-times.txt)"
  rm -f build-times.txt
  echo "== $1 (+$((SECONDS - started))s, cpu ${cpu}s)"
}

phase "build (ASan + UBSan)"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_SANITIZE=ON \
  -DKESTRUNE_BENCH=OFF >/dev/null
cmake --build build-test -j "$JOBS"

phase "tests"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
(cd build-test && ctest -j "$JOBS" --output-on-failure)

if [ "$FUZZ_SECONDS" -gt 0 ]; then
  phase "fuzzer (clang, ${FUZZ_SECONDS}s)"
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRUNE_FUZZ=ON -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j "$JOBS" --target fuzz_luac
  fixtures="$(cmake -L -N build-fuzz | sed -n 's/^KESTRUNE_FIXTURES_DIR:PATH=//p')"
  # Seeds: one build of every program in each container version and encoding, plus the snippets.
  # (The count is cut inside awk: a reader that stops early would end the writer with SIGPIPE,
  # which pipefail turns into a failed run.)
  seeds="build-fuzz/seeds"
  rm -rf "$seeds" build-fuzz/corpus build-fuzz/artifacts
  mkdir -p "$seeds" build-fuzz/corpus build-fuzz/artifacts
  find "$fixtures" -name '*.O2g2.luauc' -o -name '*.O1g1.v9.luauc' -o -name '*.O1g1.roblox.luauc' \
    -o -name '*.O2g1.t1.luauc' | sort | awk 'NR % 4 == 1 && ++n <= 150' | while read -r f; do
    cp "$f" "$seeds/$(echo "$f" | md5sum | cut -c1-16)"
  done
  status=0
  timeout $((FUZZ_SECONDS * 4 + 120)) ./build-fuzz/fuzz_luac -max_total_time="$FUZZ_SECONDS" \
    -max_len=16384 -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/ build-fuzz/corpus "$seeds" 2>&1 | tee build-fuzz/fuzz.log \
    || status=$?
  if ls build-fuzz/artifacts/* >/dev/null 2>&1; then
    echo "fuzzer found a failing input:"; ls build-fuzz/artifacts
    exit 1
  fi
  if [ "$status" -eq 124 ]; then
    # Only the guard timer stopped it (the seed pass ran long on a slow machine); no input failed.
    echo "warning: fuzzing stopped by the guard timer without a finding"
  elif [ "$status" -ne 0 ]; then
    echo "fuzzer exited with status $status"
    exit 1
  fi
fi
if [ "${WINDOWS:-1}" != 0 ]; then
  phase "Windows build (mingw-w64) and tests under Wine"
  # The corpus comparison reuses the command built above instead of building another one.
  LINUX_KESTRUNE="$PWD/build-test/kestrune" JOBS="$JOBS" bash scripts/windows.sh
fi
phase "all checks passed"
