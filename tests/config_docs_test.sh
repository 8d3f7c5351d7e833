#!/usr/bin/env bash
# Checks the configuration files that the docs show against the real binary: every fenced
# block after a line "<!-- Checked by tests/config_docs_test.sh ... -->" is written, as
# .ccommit.toml (a toml block) or .commitlintrc.json (a json block), to the root of a
# throw-away work tree, and ccommit -check must read it without a failure or a note, and give
# the verdicts the docs claim for the example team (its scopes, its types, its header limit of
# 72 columns and config-conventional's subject rules).
# Usage: config_docs_test.sh CCOMMIT_BINARY DOC...
set -uo pipefail
ccommit=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/checks.sh
source "$(dirname "$0")/checks.sh"

# The messages and the status each example gives them: 0 passes, 1 fails.
long_subject=$(printf 'a%.0s' $(seq 1 61))  # "feat(api): " and 61 columns: 72 in all
cases=(
  0 "feat(api): add a check"
  0 "build(deps): bump foo"
  0 "ci: run tests"
  0 "feat(web)!: drop the old router"
  0 "feat(api): $long_subject"
  1 "feat(api): a$long_subject"
  1 "feat(server): add a cache"
  1 "fix(api): Add a check."
  1 "wip: try something"
)

found=0
for doc in "$@"; do
  name=$(basename "$doc")
  # One file per checked block: "<n>.<language>".
  blocks="$work/blocks-$name"
  mkdir -p "$blocks"
  awk -v dir="$blocks" '
    /^<!-- Checked by tests\/config_docs_test.sh/ { armed = 1; next }
    armed && /^```[a-z]+$/ { n++; file = dir "/" n "." substr($0, 4); armed = 0; inside = 1; next }
    inside && /^```$/ { inside = 0; close(file); next }
    inside { print > file }' "$doc"
  for block in "$blocks"/*; do
    [ -e "$block" ] || continue
    found=$((found + 1))
    label="$name, block $(basename "$block")"
    tree="$work/tree-$found"
    mkdir -p "$tree/.git"
    case "$block" in
      *.toml) cp "$block" "$tree/.ccommit.toml" ;;
      *.json) cp "$block" "$tree/.commitlintrc.json" ;;
      *) fail "$label: a checked block must be toml or json"; continue ;;
    esac
    for ((i = 0; i < ${#cases[@]}; i += 2)); do
      want=${cases[i]}
      message=${cases[i + 1]}
      # No git on PATH: the file is found by its .git, and "#" is the comment character.
      report=$(cd "$tree" && printf '%s\n' "$message" | PATH=/nonexistent "$ccommit" -check 2>"$work/stderr")
      status=$?
      expect_equal "$label: status of -check on \"$message\"" "$want" "$status"
      expect_equal "$label: nothing on standard error for \"$message\"" "" "$(cat "$work/stderr")"
      if [ "$want" = 0 ]; then
        expect_equal "$label: no report for \"$message\"" "" "$report"
      fi
    done
  done
done
[ "$found" -gt 0 ] || fail "no checked configuration blocks in $*"
checks_summary config_docs_test
