# Checks for the shell test scripts, which source this file: each check counts as passed or
# failed, a failure is printed with its details, and checks_summary ends the script.

passed=0
failed=0
pass() { passed=$((passed + 1)); }
# fail NAME [DETAILS]
fail() {
  failed=$((failed + 1))
  printf 'FAIL: %s\n' "$1"
  [ $# -lt 2 ] || printf '%s\n' "$2" | sed 's/^/  | /'
}
# expect_equal NAME EXPECTED ACTUAL
expect_equal() {
  if [ "$2" == "$3" ]; then pass; else fail "$1" "$(diff <(printf '%s\n' "$2") <(printf '%s\n' "$3"))"; fi
}
# expect_contains NAME TEXT NEEDLE
expect_contains() {
  if [[ $2 == *"$3"* ]]; then pass; else fail "$1: \"$3\" not found" "$2"; fi
}
# checks_summary NAME: prints the counts; the status is 0 when nothing failed.
checks_summary() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
