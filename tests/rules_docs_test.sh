#!/usr/bin/env bash
# Checks that the READMEs and the manual pages list the same checker rules, in the same order,
# as the rules table in message/check.cc.
# Usage: rules_docs_test.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
# The names in the code's table: the string after each Rule::k... in kRules.
code=$(sed -n 's/^ *{Rule::k[A-Za-z]*, "\([a-z-]*\)".*/\1/p' message/check.cc | paste -sd' ')
failed=0
# compare WHERE NAMES
compare() {
  if [ "$2" == "$code" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1 lists the rules \"$2\", the code \"$code\""
    failed=1
  fi
}
[ -n "$code" ] || { echo "FAIL: no rules found in message/check.cc"; exit 1; }
for readme in README.md README.zh-CN.md; do
  # The rows of the first table whose first cell is a rule name in backquotes, after the
  # header that names the rule column ("rule" or "规则").
  names=$(awk '/^\| (rule|规则) \|/ { on = 1; next } on && /^\|---/ { next }
               on && /^\| `/ { split($0, cell, "`"); print cell[2]; next } on { exit }' "$readme" |
    paste -sd' ')
  compare "$readme" "$names"
done
for page in dist/man/ccommit.1 dist/man/zh_CN/ccommit.1; do
  # The tagged paragraphs at the start of the checker's section.
  names=$(awk '/^\.SH (CHECKING MESSAGES|检查提交信息)/ { on = 1; next } on && /^\.SH/ { exit }
               on && prev == ".TP" && /^\.B / { sub(/^\.B /, ""); gsub(/\\-/, "-"); print }
               { prev = $0 }' "$page" | paste -sd' ')
  compare "$page" "$names"
done
exit "$failed"
