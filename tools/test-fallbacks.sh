#!/usr/bin/env bash
# Builds ccommit and its tests in build-fallbacks/ with the fallback of every platform feature
# check forced on (pipe and FD_CLOEXEC instead of pipe2, fork instead of vfork, /dev/urandom
# instead of getentropy, no WCOREDUMP, a dynamic executable), as a system without those
# features would build it, and runs the whole test suite on that build. Debug, so that
# assertions are checked too.
# Usage: tools/test-fallbacks.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-packages.sh g++ cmake make libgtest-dev git
cmake -S . -B build-fallbacks -DCMAKE_BUILD_TYPE=Debug -DCCOMMIT_FORCE_FALLBACKS=ON >/dev/null
grep -q 'CCOMMIT_HAVE_PIPE2 0' build-fallbacks/base/include/base/platform.h
cmake --build build-fallbacks -j"$(nproc)"
status=0
ctest --test-dir build-fallbacks --output-on-failure -j"$(nproc)" --output-junit ctest-results.xml \
  "$@" || status=$?
tools/skipped-tests.sh build-fallbacks/ctest-results.xml
exit "$status"
