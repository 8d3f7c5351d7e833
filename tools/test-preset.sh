#!/usr/bin/env bash
# Runs the test suite of one build of CMakePresets.json: installs the Debian packages that
# build needs, configures and builds it in build-<preset>/, runs its tests with ctest (one job
# a processor, the JUnit file in build-<preset>/ctest-results.xml), lists the skipped tests
# with their reasons, and says how long the build and the tests took. Exits with ctest's
# status. Extra arguments go to ctest (for example -R PATTERN, -E PATTERN, -LE LABEL).
# The other test scripts call it and add what is their own: the sanitizers' and valgrind's
# settings and report checks, the qemu set-up and the package of the arm64 build.
# Usage: tools/test-preset.sh PRESET [ctest arguments...]
#   PRESET: test, release, debug, sanitizers, fallbacks, valgrind or arm64
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: tools/test-preset.sh PRESET [ctest arguments...]" >&2
  exit 2
fi
preset=$1
shift
build=build-$preset

# What each build needs. strace is for the system-call sweep, python3-pyte for the screen
# tests and python3-yaml for the READMEs' CI jobs, each skipped without it; unicode-data holds
# the Unicode data that the generated tables are checked against. The parsers of the contract
# library (contract/CMakeLists.txt): the arm64 build takes the header-only ones from the build
# machine and libyaml from Debian's arm64 package (multiarch: tools/ensure-packages.sh adds the
# architecture).
parsers=(libtomlplusplus-dev nlohmann-json3-dev libyaml-dev)
case $preset in
  test | release | debug)
    packages=(g++ cmake make libgtest-dev git strace unicode-data python3-pyte python3-yaml
      "${parsers[@]}") ;;
  fallbacks) packages=(g++ cmake make libgtest-dev git unicode-data python3-pyte python3-yaml
    "${parsers[@]}") ;;
  sanitizers) packages=(clang-14 libclang-rt-14-dev cmake make libgtest-dev git unicode-data
    "${parsers[@]}") ;;
  valgrind) packages=(g++ cmake make libgtest-dev git valgrind unicode-data python3-pyte
    python3-yaml "${parsers[@]}") ;;
  arm64) packages=(g++-aarch64-linux-gnu qemu-user-static binfmt-support cmake make libgtest-dev
    git dpkg-dev file unicode-data libtomlplusplus-dev nlohmann-json3-dev libyaml-dev:arm64) ;;
  *)
    echo "test-preset: no preset named '$preset'" >&2
    exit 2
    ;;
esac
# The differential test against commitlint (tests/commitlint_diff_test.py) needs Node.js and
# npm: Debian's where the machine has no npm (a Node.js that brings its own npm, which
# conflicts with Debian's npm package, is kept as it is). The arm64 build leaves that test out.
if [ "$preset" != arm64 ] && ! command -v npm >/dev/null; then
  command -v node >/dev/null || packages+=(nodejs)
  packages+=(npm)
fi
tools/ensure-packages.sh "${packages[@]}"

jobs=$(nproc)
start=$SECONDS
cmake --preset "$preset" >/dev/null
# Statically linked test programs contain GoogleTest's unused result streaming over a socket,
# about which the linker warns for every one of them; that warning is left out.
cmake --build --preset "$preset" -j"$jobs" 2>&1 |
  { grep --line-buffered -v "Using 'getaddrinfo' in statically linked applications" || true; }
built=$SECONDS

status=0
rm -f "$build/ctest-results.xml"
ctest --preset "$preset" -j"$jobs" --output-junit ctest-results.xml "$@" || status=$?
tested=$SECONDS
tools/skipped-tests.sh "$build/ctest-results.xml"
echo "test-preset $preset: build $((built - start)) s, tests $((tested - built)) s," \
  "ctest status $status"
exit "$status"
