# Installs the Debian packages the build needs when any is missing. Sourced by the other scripts.
kestrune_install_debs() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

KESTRUNE_BUILD_DEBS=(g++ cmake ninja-build pkg-config libre2-dev zlib1g-dev libssl-dev)
KESTRUNE_TEST_DEBS=(libgtest-dev libgmock-dev libbenchmark-dev clang-14 binutils)
# Node.js: some machines ship a build that bundles npm and conflicts with Debian's npm package,
# so the Debian packages are only asked for when the commands are missing.
if ! command -v node >/dev/null 2>&1; then
  KESTRUNE_TEST_DEBS+=(nodejs)
fi
if ! command -v npm >/dev/null 2>&1; then
  KESTRUNE_TEST_DEBS+=(npm)
fi

# The Windows cross-build (scripts/windows.sh): mingw-w64 with the posix thread model, its zlib,
# GoogleTest sources, Wine, and what unpacking RE2's Debian source package and generating its
# Unicode tables needs.
KESTRUNE_WINDOWS_DEBS=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev googletest wine wine64 dpkg-dev xz-utils perl python3 python3-six unicode-data)
