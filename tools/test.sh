#!/usr/bin/env bash
# Builds ccommit and its tests in build-test/ and runs every test with ctest, then lists the
# skipped tests with their reasons.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-packages.sh g++ cmake make libgtest-dev git strace
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j"$(nproc)"
status=0
ctest --test-dir build-test --output-on-failure -j"$(nproc)" --output-junit ctest-results.xml ||
  status=$?
tools/skipped-tests.sh build-test/ctest-results.xml
exit "$status"
