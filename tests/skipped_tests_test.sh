#!/usr/bin/env bash
# Checks tools/skipped-tests.sh on a JUnit file of the kinds of skip that ctest reports: a
# GTEST_SKIP() with a text (followed directly by gtest's own line), the harness's "[ SKIPPED  ]"
# line with an empty GTEST_SKIP(), a script that exits with its SKIP_RETURN_CODE, one that
# printed nothing, and tests that passed or failed, which are not listed.
# Usage: skipped_tests_test.sh SKIPPED_TESTS_SCRIPT
set -euo pipefail
junit=$(mktemp)
trap 'rm -f "$junit"' EXIT
cat >"$junit" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="ccommit" tests="6" failures="1" disabled="0" skipped="4">
	<testcase name="Expected.Checked" classname="Expected.Checked" time="0.01" status="notrun">
		<skipped message="Skip regular expression found in output. Regex=[\[  SKIPPED \]]"/>
		<system-out>[ RUN      ] Expected.Checked
./base/error_test.cc:22: Skipped
assertions are compiled out &amp; the &lt;debug&gt; build runs this
[  SKIPPED ] Expected.Checked (0 ms)
</system-out>
	</testcase>
	<testcase name="Faults.Tmpfs" classname="Faults.Tmpfs" time="0.02" status="notrun">
		<skipped message="Skip regular expression found in output. Regex=[\[  SKIPPED \]]"/>
		<system-out>[ RUN      ] Faults.Tmpfs
[ SKIPPED  ] full TMPDIR: needs &quot;mount&quot;, which the wrapper does not give
./tests/faults_e2e_test.cc:209: Skipped

[  SKIPPED ] Faults.Tmpfs (1 ms)
</system-out>
	</testcase>
	<testcase name="readme.console_examples" classname="readme.console_examples" time="0.1" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out>checking...
git is not installed, so the README examples cannot run
</system-out>
	</testcase>
	<testcase name="quiet" classname="quiet" time="0" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out></system-out>
	</testcase>
	<testcase name="Passing.Skipped" classname="Passing.Skipped" time="0.01" status="run">
		<system-out>[       OK ] Passing.Skipped
</system-out>
	</testcase>
	<testcase name="Failing" classname="Failing" time="0.01" status="fail">
		<failure message="Failed"/>
		<system-out>./x_test.cc:1: Skipped
</system-out>
	</testcase>
</testsuite>
XML
expected='Skipped tests, and why:
  Expected.Checked
    assertions are compiled out & the <debug> build runs this
  Faults.Tmpfs
    full TMPDIR: needs "mount", which the wrapper does not give
  readme.console_examples
    git is not installed, so the README examples cannot run
  quiet
    SKIP_RETURN_CODE=77'
actual=$(bash "$1" "$junit")
if [ "$actual" == "$expected" ]; then
  echo "skipped-tests: 1 passed, 0 failed"
else
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
  echo "skipped-tests: 0 passed, 1 failed"
  exit 1
fi
