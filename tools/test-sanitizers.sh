#!/usr/bin/env bash
# Builds ccommit and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitizers/ (the "sanitizers" preset of CMakePresets.json: clang, Debug) and runs the
# whole ctest suite. Any sanitizer report fails the run: the first report stops the process
# with a status of its own, and every report is also written to a log file, which this script
# checks after the suite, so that a report from a process whose status a test does not look at
# (a child, a program expected to fail) is not missed.
# Usage: tools/test-sanitizers.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

logs="$(pwd)/build-sanitizers/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"
# Status 86 does not collide with the statuses the program and its tests use.
export ASAN_OPTIONS="halt_on_error=1:exitcode=86:detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$logs/asan"
export UBSAN_OPTIONS="halt_on_error=1:exitcode=86:print_stacktrace=1:log_path=$logs/ubsan"
export LSAN_OPTIONS="exitcode=86"

status=0
tools/test-preset.sh sanitizers "$@" || status=$?

reports=("$logs"/*)
if [ -e "${reports[0]}" ]; then
  echo "sanitizer reports:"
  for report in "${reports[@]}"; do
    echo "== $report"
    cat "$report"
  done
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "the test suite failed under the sanitizers (status $status)"
  exit "$status"
fi
echo "sanitizers: no report"
