#!/usr/bin/env bash
# Lists the tests that a ctest run skipped, each with the reason it gave, which ctest itself
# shows only with -V. Reads the JUnit file of the run (ctest --output-junit FILE). The reason
# is the text of each GTEST_SKIP() and every "[ SKIPPED  ]" line that the test printed;
# a test that printed neither (a script that exits with its SKIP_RETURN_CODE) is shown with the
# last line of its output, or else with ctest's own word for the skip.
# Usage: tools/skipped-tests.sh JUNIT_FILE
set -euo pipefail
[ -f "$1" ] || exit 0
awk '
  function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
    gsub(/&amp;/, "\\&", s)
    return s
  }
  function attribute(line, key,   rest) {
    if (!match(line, key "=\"[^\"]*\"")) return ""
    rest = substr(line, RSTART + length(key) + 2, RLENGTH - length(key) - 3)
    return unescape(rest)
  }
  function add(reason) {
    if (reason != "" && !((name, reason) in seen)) {
      seen[name, reason] = 1
      reasons = reasons "\n    " reason
    }
  }
  function finish() {
    if (skipped) {
      if (reasons == "") add(last != "" ? last : message)
      if (!count++) print "Skipped tests, and why:"
      print "  " name reasons
    }
    skipped = 0
  }
  /^[ \t]*<testcase / {
    name = attribute($0, "name"); skipped = ($0 ~ /status="notrun"/)
    reasons = ""; message = ""; last = ""; in_out = 0; in_skip = 0
    next
  }
  /^[ \t]*<skipped / { message = attribute($0, "message"); next }
  /<system-out>/ { in_out = 1; sub(/^.*<system-out>/, "") }
  in_out {
    done = sub(/<\/system-out>.*$/, "")
    line = unescape($0)
    # The text of a GTEST_SKIP() ends at an empty line or at the next line of gtest.
    if (in_skip && (line == "" || line ~ /^\[ *[A-Z]+ *\]/)) in_skip = 0
    if (in_skip) {
      add(line)
    } else if (line ~ /: Skipped$/) {
      in_skip = 1
    } else if (line ~ /^\[ SKIPPED  \] /) {
      add(substr(line, 14))
    } else if (line != "" && line !~ /^\[  SKIPPED \]/) {
      last = line
    }
    if (done) in_out = 0
    next
  }
  /<\/testcase>/ { finish() }
' "$1"
