#!/usr/bin/env bash
# Runs the commands that a README shows in its "console" blocks and compares their output with
# the text shown under them: a line starting with "$ " is a command, the lines up to the next
# one are its output (empty lines at the end do not count). The commands of each README run in
# one shell, in order, in a new throw-away repository where login.c has been committed and then
# changed, with the built ccommit first on PATH.
# Also checks what the READMEs say about the message being kept after the refusals they name
# but do not show.
# Usage: readme_test.sh CCOMMIT_BINARY README...
# Exit status 77 (skipped) when git is not installed.
set -uo pipefail
ccommit=$1
shift
if ! command -v git >/dev/null; then
  echo "git is not installed, so the README examples cannot run"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$ccommit" "$work/bin/ccommit"
export PATH=$work/bin:$PATH HOME=$work LC_ALL=C.UTF-8 LANGUAGE=
export GIT_CONFIG_GLOBAL=$work/gitconfig GIT_CONFIG_NOSYSTEM=1
git config --global user.name "README Test"
git config --global user.email "readme@example.org"
git config --global init.defaultBranch main

# shellcheck source=tests/checks.sh
source "$(dirname "$0")/checks.sh"

# new_repository DIRECTORY: login.c committed, then changed.
new_repository() {
  git init -q "$1"
  printf 'int login(const char *user, const char *password);\n' >"$1/login.c"
  git -C "$1" add login.c
  git -C "$1" commit -q -m "feat(login): first version"
  printf 'int login_checked(const char *user, const char *password);\n' >>"$1/login.c"
}

marker=$'\x1e'  # starts the output of each command
for readme in "$@"; do
  name=$(basename "$readme")
  # commands[i] and expected[i]: the blocks' commands and the output shown for each.
  commands=()
  expected=()
  in_block=0
  while IFS= read -r line; do
    if [ $in_block -eq 0 ]; then
      [ "$line" == '```console' ] && in_block=1
      continue
    fi
    if [ "$line" == '```' ]; then
      in_block=0
    elif [[ $line == '$ '* ]]; then
      commands+=("${line#'$ '}")
      expected+=("")
    elif [ ${#commands[@]} -gt 0 ]; then
      expected[-1]+="$line"$'\n'
    fi
  done <"$readme"
  if [ ${#commands[@]} -lt 5 ]; then
    fail "$name: only ${#commands[@]} commands found in console blocks"
    continue
  fi

  repo=$work/${name%.md}
  new_repository "$repo"
  script=$work/${name%.md}.sh
  : >"$script"
  for command in "${commands[@]}"; do
    printf 'printf "%%s\\n" %q\n%s\n' "$marker" "$command" >>"$script"
  done
  (cd "$repo" && bash "$script" </dev/null >"$work/output" 2>&1)
  # actual[i]: what command i printed.
  mapfile -d "$marker" -t actual < <(tail -c +2 "$work/output")
  for i in "${!commands[@]}"; do
    want=$(printf '%s' "${expected[i]}")  # without the empty lines at the end
    got=$(printf '%s' "${actual[i]-}" | sed '1{/^$/d}')
    expect_equal "$name: \$ ${commands[i]}" "$want" "$got"
  done
done

# The refusals that the READMEs name without showing them: after a commit-msg hook, a
# signature or a pre-commit hook has refused the commit, or with nothing staged, the message is
# kept and -retry -dry-run prints it.
repo=$work/refusals
new_repository "$repo"
cd "$repo"
git add login.c
# refused NAME EXPECTED_STATUS [OPTION]: runs ccommit with the subject NAME and compares its
# status and the kept message afterwards.
refused() {
  local status=0
  printf '%s\n' fix login "$1" | ccommit ${3-} >"$work/output" 2>&1 || status=$?
  if [ "$status" -eq "$2" ]; then pass; else
    fail "$1: ccommit exit status $status, not $2" "$(cat "$work/output")"; fi
  expect_equal "$1: kept message" "fix(login): $1" "$(ccommit -retry -dry-run)"
}
printf '#!/bin/sh\nexit 1\n' >.git/hooks/commit-msg
chmod +x .git/hooks/commit-msg
refused "commit-msg hook" 1
rm .git/hooks/commit-msg
git config gpg.program false
refused "signature" 128 -S
git config --unset gpg.program
printf '#!/bin/sh\nexit 1\n' >.git/hooks/pre-commit
chmod +x .git/hooks/pre-commit
refused "pre-commit hook" 1
rm .git/hooks/pre-commit
git commit -q -m "feat(login): checked"
refused "nothing staged" 1

checks_summary readme
