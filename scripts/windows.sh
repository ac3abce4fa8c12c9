#!/usr/bin/env bash
# Cross-builds the Windows x86-64 kestrune.dll (with its import library kestrune.lib) and
# kestrune.exe with mingw-w64, checks their export and import tables, and tests them under Wine:
# the unit tests, a host program that loads the DLL and decompiles from eight threads, and the
# whole fixture corpus decompiled by kestrune.exe compared byte for byte with the Linux command.
#   JOBS=N               build and test parallelism (default: number of processors)
#   LINUX_KESTRUNE=PATH  the Linux command to compare with (default: a Release build made here)
#   WINDOWS_TESTS=0      build and check the tables only
# Results: build-windows/kestrune/{kestrune.dll,kestrune.lib,kestrune.exe}.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
. scripts/deps.sh
kestrune_install_debs "${KESTRUNE_BUILD_DEBS[@]}" "${KESTRUNE_WINDOWS_DEBS[@]}"

JOBS="${JOBS:-$(nproc)}"
WINDOWS_TESTS="${WINDOWS_TESTS:-1}"
out="$root/build-windows"
prefix="$out/deps"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
triple=x86_64-w64-mingw32
mkdir -p "$out"

# RE2 from its Debian source package (the release the Linux build links), pinned by version and
# by the digest of the upstream tarball.
RE2_DEBIAN_VERSION=20220601+dfsg-1
RE2_ORIG_TARBALL=re2_20220601+dfsg.orig.tar.xz
RE2_ORIG_SHA256=3bc61251da3b0b97be40a8a127818c517c62516e4eda11fc901d29496663df54

# Each phase shows the elapsed time and the processor time used so far by the programs run.
phase_start=$SECONDS
phase() {
  times >"$out/times.txt"
  local cpu
  cpu="$(awk 'NR == 2 {for (i = 1; i <= 2; i++) {split($i, t, /[ms]/); s += t[1] * 60 + t[2]}}
    END {printf "%d", s}' "$out/times.txt")"
  echo "== windows: $1 (+$((SECONDS - phase_start))s, cpu ${cpu}s)"
}

# Downloads the source package through a private apt configuration that lists only the Debian
# archive's source index, so the machine's own apt setup is left as it is.
fetch_re2_source() {
  local apt="$out/apt" codename uri
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  local find_uri='$3 == s && $2 ~ /:\/\// && !uri {uri = $2} END {print uri}'
  uri="$(apt-cache policy | awk -v s="$codename/main" "$find_uri")"
  if [ -z "$uri" ]; then
    apt-get update >/dev/null
    uri="$(apt-cache policy | awk -v s="$codename/main" "$find_uri")"
  fi
  if [ -z "$codename" ] || [ -z "$uri" ]; then
    echo "cannot find the Debian archive for '$codename' in the apt sources" >&2
    return 1
  fi
  rm -rf "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$apt/src"
  local keyring=""
  [ -f /usr/share/keyrings/debian-archive-keyring.gpg ] &&
    keyring="[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] "
  echo "deb-src ${keyring}$uri $codename main" >"$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
  apt-get "${opts[@]}" update >/dev/null
  (cd "$apt/src" && apt-get "${opts[@]}" source --download-only "re2=$RE2_DEBIAN_VERSION" >/dev/null)
  echo "$RE2_ORIG_SHA256  $apt/src/$RE2_ORIG_TARBALL" | sha256sum -c --quiet
  rm -rf "$out/re2-src"
  dpkg-source --no-check -x "$apt/src/re2_$RE2_DEBIAN_VERSION.dsc" "$out/re2-src" >/dev/null
}

build_re2() {
  local stamp="$prefix/re2-$RE2_DEBIAN_VERSION.stamp"
  [ -f "$stamp" ] && return 0
  fetch_re2_source
  # The Debian source leaves out the generated Unicode and Perl class tables; make them as the
  # Debian build does, from the system's Unicode data.
  (cd "$out/re2-src" &&
    perl re2/make_perl_groups.pl >re2/perl_groups.cc &&
    python3 re2/make_unicode_casefold.py >re2/unicode_casefold.cc &&
    python3 re2/make_unicode_groups.py >re2/unicode_groups.cc)
  cmake -S "$out/re2-src" -B "$out/re2-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DRE2_BUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$out/re2-build" -j "$JOBS" >/dev/null
  cmake --install "$out/re2-build" >/dev/null
  touch "$stamp"
}

build_googletest() {
  local version stamp
  version="$(dpkg-query -W -f='${Version}' googletest)"
  stamp="$prefix/googletest-$version.stamp"
  [ -f "$stamp" ] && return 0
  cmake -S /usr/src/googletest -B "$out/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=ON \
    -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$out/googletest-build" -j "$JOBS" >/dev/null
  cmake --install "$out/googletest-build" >/dev/null
  touch "$stamp"
}

# The DLL exports exactly the five functions, undecorated, at ordinals 1 to 5; neither program
# imports anything but Windows system DLLs (and the command, kestrune.dll).
check_tables() {
  local dir="$1" bad=0 headers exports ordinals imports dll file
  headers="$("$triple-objdump" -p "$dir/kestrune.dll" | tr -d '\r')"
  exports="$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
    on && NF == 0 {exit} on {printf "%s%s", sep, $NF; sep = " "}' <<<"$headers")"
  ordinals="$(awk '/^Export Address Table/ {on = 1; next} on && NF == 0 {exit}
    on {sub(/.*\+base\[ */, ""); sub(/\].*/, ""); printf "%s%s", sep, $0; sep = " "}' <<<"$headers")"
  echo "kestrune.dll exports (ordinal base 1): $exports"
  local expected="kestrune_clear_cache kestrune_free kestrune_is_bytecode kestrune_luac kestrune_version"
  if [ "$exports" != "$expected" ] || [ "$ordinals" != "1 2 3 4 5" ]; then
    echo "kestrune.dll must export exactly '$expected' at ordinals 1 to 5 (has ordinals '$ordinals')" >&2
    bad=1
  fi
  for file in kestrune.dll kestrune.exe; do
    imports="$("$triple-objdump" -p "$dir/$file" | tr -d '\r' | sed -n 's/^[[:space:]]*DLL Name: //p')"
    echo "$file imports: $(echo $imports)"
    while read -r dll; do
      case "$(echo "$dll" | tr '[:upper:]' '[:lower:]')" in
        kernel32.dll | msvcrt.dll | bcrypt.dll | advapi32.dll | shell32.dll | user32.dll | ntdll.dll) ;;
        kestrune.dll) [ "$file" = kestrune.exe ] || bad=1 ;;
        *)
          echo "$file imports $dll, which is not a Windows system DLL" >&2
          bad=1
          ;;
      esac
    done <<<"$imports"
  done
  return "$bad"
}

start_wine() {
  export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  # The server changes into the prefix before anything creates it.
  mkdir -p "$WINEPREFIX"
  # One persistent server, and Wine's own services started here, outside the test runner: a
  # service started by a test would hold the test's output pipe open and the runner would wait.
  wineserver -p
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  wineboot -i </dev/null >/dev/null 2>&1 || true
}

linux_command() {
  if [ -n "${LINUX_KESTRUNE:-}" ]; then
    echo "$LINUX_KESTRUNE"
    return
  fi
  cmake -S . -B "$out/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TESTS=OFF \
    -DKESTRUNE_BENCH=OFF >/dev/null
  cmake --build "$out/linux" -j "$JOBS" --target kestrune_cli >/dev/null
  echo "$out/linux/kestrune"
}

# Runs the command on a list of files, 200 at a time (a Windows command line holds at most 32767
# characters), writing DIR/<name>.luau; appends the exit statuses and the messages.
run_batches() {
  local dest="$1" enc="$2" log="$3"
  shift 3
  local files=("$@") i status
  for ((i = 0; i < ${#files[@]}; i += 200)); do
    status=0
    "${command[@]}" --opcode-encoding "$enc" --out-dir "$dest" "${files[@]:i:200}" \
      2>>"$log.err" || status=$?
    echo "$status" >>"$log.status"
  done
}

compare_corpus() {
  local linux="$1" fixtures cmp dir rel enc n chunks=0
  fixtures="$(cmake -L -N "$out/kestrune" | sed -n 's/^KESTRUNE_FIXTURES_DIR:PATH=//p')"
  fixtures="$(cd "$fixtures" && pwd)"
  cmp="$out/compare"
  rm -rf "$cmp"
  for side in linux windows; do
    local started=$SECONDS
    if [ "$side" = linux ]; then
      command=("$linux")
    else
      command=(wine "$out/kestrune/kestrune.exe")
    fi
    while read -r dir; do
      rel="${dir#"$fixtures"}"
      rel="${rel#/}"
      for enc in standard roblox; do
        local files=()
        if [ "$enc" = roblox ]; then
          mapfile -t files < <(cd "$dir" && ls | grep '\.roblox\.luauc$' || true)
        else
          mapfile -t files < <(cd "$dir" && ls | grep '\.luauc$' | grep -v '\.roblox\.luauc$' || true)
        fi
        [ "${#files[@]}" -gt 0 ] || continue
        local dest="$cmp/$side/${rel:-main}/$enc"
        mkdir -p "$dest"
        [ "$side" = linux ] && chunks=$((chunks + ${#files[@]}))
        (cd "$dir" && run_batches "$dest" "$enc" "$dest" "${files[@]}")
      done
    done < <(find "$fixtures" -type d | sort)
    echo "$side command: $((SECONDS - started))s"
  done
  # Standard error carries the same messages; Windows ends its lines with CR LF.
  find "$cmp/windows" -name '*.err' -exec sed -i 's/\r$//' {} +
  local produced differing
  produced="$(find "$cmp/linux" -name '*.luau' | wc -l)"
  differing="$(diff -rq "$cmp/linux" "$cmp/windows" |
    grep -c -e "^Files $cmp/linux/.*\.luau and " -e "^Only in $cmp/linux/.*\.luau\$" || true)"
  echo "corpus: $chunks chunks, $produced decompiled on Linux," \
    "$((produced - differing)) of them identical on Windows"
  if ! diff -r "$cmp/linux" "$cmp/windows" >"$cmp/diff.txt"; then
    echo "the Windows command's output differs from the Linux command's:" >&2
    head -n 40 "$cmp/diff.txt" >&2
    return 1
  fi
}

# The command's own Windows paths: binary standard streams, replacing an existing output through
# the temporary file, device names in --out-dir, and the exit statuses.
check_command() {
  local linux="$1" exe="$out/kestrune/kestrune.exe" dir="$out/command" chunk status fixtures
  fixtures="$(cmake -L -N "$out/kestrune" | sed -n 's/^KESTRUNE_FIXTURES_DIR:PATH=//p')"
  chunk="$(find "$fixtures" -maxdepth 1 -name '*.O2g1.luauc' | sort | sed -n 1p)"
  rm -rf "$dir"
  mkdir -p "$dir/out"
  "$linux" "$chunk" >"$dir/expected.luau"
  wine "$exe" - <"$chunk" >"$dir/stdin.luau"
  cmp "$dir/expected.luau" "$dir/stdin.luau"
  echo "stale" >"$dir/replaced.luau"
  wine "$exe" -o "$dir/replaced.luau" "$chunk"
  cmp "$dir/expected.luau" "$dir/replaced.luau"
  # "con.luauc" itself names the console device; the \\?\ form reads the file of that name.
  cp "$chunk" "$dir/con.luauc"
  cp "$chunk" "$dir/x.luauc"
  wine "$exe" --out-dir "$dir/out" "\\\\?\\Z:${dir//\//\\}\\con.luauc" "$dir/x.luauc"
  cmp "$dir/expected.luau" "$dir/out/_con.luau"
  cmp "$dir/expected.luau" "$dir/out/x.luau"
  if [ -n "$(find "$dir" -name '*.tmp*')" ]; then
    echo "kestrune.exe left a temporary file behind" >&2
    return 1
  fi
  printf 'not bytecode' >"$dir/text.luauc"
  status=0
  wine "$exe" "$dir/text.luauc" >/dev/null 2>&1 || status=$?
  [ "$status" -eq 2 ] || { echo "kestrune.exe gave $status for a text file, expected 2" >&2; return 1; }
  status=0
  wine "$exe" "$dir/missing.luauc" >/dev/null 2>&1 || status=$?
  [ "$status" -eq 1 ] || { echo "kestrune.exe gave $status for a missing file, expected 1" >&2; return 1; }
  echo "command: standard input, -o over an existing file, device names, exit statuses: ok"
}

phase "dependencies (RE2 $RE2_DEBIAN_VERSION, GoogleTest)"
build_re2
build_googletest

phase "build"
tests=ON
[ "$WINDOWS_TESTS" = 0 ] && tests=OFF
cmake -S . -B "$out/kestrune" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DKESTRUNE_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TESTS="$tests" \
  -DKESTRUNE_BENCH=OFF >/dev/null
cmake --build "$out/kestrune" -j "$JOBS"

phase "export and import tables"
check_tables "$out/kestrune"

if [ "$WINDOWS_TESTS" = 0 ]; then
  phase "done"
  exit 0
fi

start_wine
phase "unit tests and the DLL host under Wine"
(cd "$out/kestrune" && ctest -j "$JOBS" --output-on-failure)

phase "Linux command for the comparison"
linux="$(linux_command)"

phase "corpus comparison under Wine"
compare_corpus "$linux"
check_command "$linux"
phase "done"
