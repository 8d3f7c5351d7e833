#!/usr/bin/env bash
# Tries the repository's .pre-commit-hooks.yaml with Debian's pre-commit package, without the
# network: the hook's language is "system", so pre-commit installs nothing and only clones this
# repository from its local path. In a throw-away repository it runs the hook with
# `pre-commit try-repo` on a failing and a passing message, then installs it for the commit-msg
# stage from a `.pre-commit-config.yaml` and shows plain `git commit -m` refused and accepted.
# Uncommitted changes to the manifest are seen by try-repo, not by the installed hook (which
# uses the last commit).
# Usage: tools/test-pre-commit.sh [CCOMMIT_BINARY]   (default: built in build-pre-commit/)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tools/ensure-packages.sh pre-commit git g++ cmake make
if [ $# -gt 0 ]; then
  ccommit=$(realpath "$1")
else
  cmake -S . -B build-pre-commit -DCMAKE_BUILD_TYPE=Release -DCCOMMIT_TESTS=OFF >/dev/null
  cmake --build build-pre-commit -j2 --target ccommit >/dev/null
  ccommit=$root/build-pre-commit/ccommit
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/home"
ln -s "$ccommit" "$work/bin/ccommit"
export PATH=$work/bin:$PATH HOME=$work/home PRE_COMMIT_HOME=$work/cache GIT_CONFIG_NOSYSTEM=1
export LC_ALL=C.UTF-8
git config --global user.name "Pre Commit Test"
git config --global user.email "pre-commit@example.org"
git config --global init.defaultBranch main
git config --global commit.gpgsign false

failed=0
# expect NAME STATUS COMMAND...: runs COMMAND, expects its exit status to be 0 (STATUS ok) or
# not (STATUS refused).
expect() {
  local name=$1 want=$2 status=0
  shift 2
  "$@" >"$work/out" 2>&1 || status=$?
  if { [ "$want" = ok ] && [ $status -eq 0 ]; } || { [ "$want" = refused ] && [ $status -ne 0 ]; }; then
    echo "ok: $name"
  else
    echo "FAIL: $name (exit status $status)"
    sed 's/^/  | /' "$work/out"
    failed=1
  fi
}

repo=$work/repo
git init -q "$repo"
cd "$repo"
echo one >notes.txt
git add notes.txt

printf 'update notes\n' >"$work/bad-message"
printf 'docs(notes): 第一条\n\n# a comment\n' >"$work/good-message"
expect "try-repo refuses a message without a type" refused \
  pre-commit try-repo "$root" ccommit-check --hook-stage commit-msg \
  --commit-msg-filename "$work/bad-message"
grep -q 'header: ' "$work/out" || { echo "FAIL: try-repo does not show the report"; failed=1; }
expect "try-repo passes a message in the layout" ok \
  pre-commit try-repo "$root" ccommit-check --hook-stage commit-msg \
  --commit-msg-filename "$work/good-message"

cat >.pre-commit-config.yaml <<CONFIG
repos:
  - repo: $root
    rev: $(git -C "$root" rev-parse HEAD)
    hooks:
      - id: ccommit-check
CONFIG
git add .pre-commit-config.yaml
expect "pre-commit install --hook-type commit-msg" ok pre-commit install --hook-type commit-msg
expect "git commit -m refused" refused git commit -q -m "update notes"
expect "git commit -m accepted" ok git commit -q -m "docs(notes): 第一条"
[ "$(git log -1 --format=%s)" = "docs(notes): 第一条" ] || { echo "FAIL: nothing committed"; failed=1; }
exit $failed
