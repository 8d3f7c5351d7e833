#!/usr/bin/env bash
# Cross-builds ccommit and its tests for 64-bit ARM (aarch64) in build-arm64/ with Debian's
# cross compiler (the "arm64" preset of CMakePresets.json, with tools/aarch64-linux-gnu.cmake),
# runs every test under qemu-user, and makes the arm64 Debian package there
# (build-arm64/ccommit_<version>_arm64.deb).
#
# The tests start ccommit by its path, and ccommit starts the fake git as "git": both are
# aarch64 programs, which the kernel runs only once qemu is registered with binfmt_misc. This
# script registers it (root or sudo: update-binfmts --enable qemu-aarch64, which mounts
# binfmt_misc if needed; the registration stays). Where that is not allowed, only the unit
# tests run, under qemu-aarch64-static, and the end-to-end tests are left out.
# A few cases cannot be reproduced under qemu-user; the tests skip them and give the reason,
# which is repeated at the end.
# Usage: tools/test-arm64.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build="build-arm64"
# update-binfmts comes with binfmt-support; the preset's own packages are installed by
# tools/test-preset.sh.
tools/ensure-packages.sh qemu-user-static binfmt-support

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# update-binfmts mounts binfmt_misc first where it is not mounted yet.
if [ ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]; then
  $sudo update-binfmts --enable qemu-aarch64 || true
fi

if ! grep -qx enabled /proc/sys/fs/binfmt_misc/status 2>/dev/null ||
  ! grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-aarch64 2>/dev/null; then
  echo "test-arm64: the kernel cannot run aarch64 programs (qemu-aarch64 is not registered" \
    "with binfmt_misc): only the unit tests run; the end-to-end tests (label e2e) and" \
    "dist.bash_completion need it"
  set -- -LE e2e -E '^dist\.' "$@"
fi

status=0
tools/test-preset.sh arm64 "$@" || status=$?
# The tests print "skipped under qemu-user: <test> (<case>): <reason>"; listed here by reason.
skipped=$(grep -h '^skipped under qemu-user: ' $build/Testing/Temporary/LastTest.log |
  LC_ALL=C sort -u | sed 's/^skipped under qemu-user: //' |
  awk '{ name = $0; sub(/: .*/, "", name); reason = substr($0, length(name) + 3)
         cases[reason] = cases[reason] "\n    " name }
       END { for (reason in cases) print "  " reason ":" cases[reason] }' || true)
if [ -n "$skipped" ]; then
  echo "cases skipped under qemu-user, by reason:"
  printf '%s\n' "$skipped"
fi

# The package, for arm64.
cmake --build --preset arm64 --target deb >/dev/null
version=$(sed -n 's/^project(ccommit VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$build/ccommit_${version}_arm64.deb
[ -f "$deb" ] || { echo "test-arm64: the deb target did not make $deb" >&2; exit 1; }
architecture=$(dpkg-deb -f "$deb" Architecture)
[ "$architecture" == arm64 ] || { echo "test-arm64: $deb is for $architecture" >&2; exit 1; }
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
kind=$(file -b "$unpacked/usr/bin/ccommit")
[[ $kind == *"ARM aarch64"* ]] || { echo "test-arm64: packed ccommit is $kind" >&2; exit 1; }
qemu-aarch64-static "$unpacked/usr/bin/ccommit" -h 2>/dev/null
echo "test-arm64: $deb: Architecture $architecture, usr/bin/ccommit: $kind"
if [ "$status" -ne 0 ]; then
  echo "test-arm64: the tests failed under qemu-user (status $status)"
  exit "$status"
fi
