#!/usr/bin/env bash
# Builds ccommit in build/ (or BUILD_DIRECTORY) and runs it in a throw-away git repository that
# has one staged file, so that it can be tried without touching a repository of yours. The
# answers are typed, or piped in one per line. Afterwards the commit is shown and the
# repository removed. Exits with ccommit's status.
# Usage: tools/try.sh [BUILD_DIRECTORY]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tools/ensure-packages.sh --build
echo "building ccommit in $build/ ..."
if ! log=$( (cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCCOMMIT_TESTS=OFF &&
  cmake --build "$build" -j"$(nproc)") 2>&1); then
  printf '%s\n' "$log"
  exit 1
fi
ccommit=$PWD/$build/ccommit
[[ $build == /* ]] && ccommit=$build/ccommit

repo=$(mktemp -d "${TMPDIR:-/tmp}/ccommit-try.XXXXXX")
trap 'rm -rf "$repo"' EXIT
cd "$repo"
# Its own identity, and none of your hooks or signing settings, so that git can commit here.
git init -q -b main
git config user.name "ccommit try"
git config user.email "try@example.invalid"
git config commit.gpgsign false
git config core.hooksPath .git/hooks
printf 'Hello from a throw-away repository.\n' >hello.txt
git add hello.txt
cat <<TEXT
In $repo, hello.txt is staged.
Answer ccommit's questions: a type (number or keyword), a scope and a subject are needed,
the last three may stay empty. Ctrl-C stops it.

TEXT
status=0
"$ccommit" || status=$?
if git rev-parse -q --verify HEAD >/dev/null; then
  echo
  echo "The message of the commit that ccommit made:"
  git log -1 --format=%B | sed 's/^/    /'
fi
echo "(the repository $repo is removed again)"
exit "$status"
