#!/usr/bin/env bash
# Runs the test suite with every run of ccommit under valgrind's memcheck, in build-valgrind/
# (the "valgrind" preset of CMakePresets.json: Debug, linked dynamically so that memcheck can
# replace malloc and free). The end-to-end tests put CCOMMIT_TEST_WRAPPER in front of the
# ccommit binary; the unit tests do not start it and run as usual. Any memory error, and any
# leak that is definitely or indirectly lost, fails the run: memcheck then exits with status
# 99, which no test expects, and writes a report to a log file (not to standard error, whose
# bytes the tests compare), which this script checks after the suite.
# Usage: tools/test-valgrind.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

logs="$(pwd)/build-valgrind/valgrind-logs"
rm -rf "$logs"
mkdir -p "$logs"
export CCOMMIT_TEST_WRAPPER="valgrind -q --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect --error-exitcode=99 --log-file=$logs/memcheck.%p.log"

# Tests that cannot work under valgrind, with the reason.
excluded=()
reasons=()
exclude() { excluded+=("$1"); reasons+=("$2"); }
exclude GitRunTest.GitGetsOnlyNullInputAndOnePipeForBothOutputs \
  "lists git's descriptors, and memcheck's own log files stay open across the exec of git"

if [ ${#excluded[@]} -gt 0 ]; then
  echo "left out under valgrind:"
  for i in "${!excluded[@]}"; do echo "  ${excluded[$i]}: ${reasons[$i]}"; done
  pattern="^($(IFS='|'; echo "${excluded[*]}"))\$"
  set -- -E "$pattern" "$@"
fi

status=0
tools/test-preset.sh valgrind "$@" || status=$?

runs=$(find "$logs" -name 'memcheck.*.log' | wc -l)
reports=$(find "$logs" -name 'memcheck.*.log' -size +0)
if [ -n "$reports" ]; then
  echo "memcheck reports:"
  for report in $reports; do
    echo "== $report"
    cat "$report"
  done
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "the test suite failed under valgrind (status $status)"
  exit "$status"
fi
echo "memcheck: $runs runs of ccommit, no error and no leak"
