#!/usr/bin/env bash
# Benchmarks what -install-hooks costs a commit that does not ask: `git commit -m` in a
# repository with ccommit's hooks and editor slot installed (git runs no editor for -m, so what
# runs is the commit-msg hook: sh, then ccommit -check) against the same commit in a repository
# with nothing installed, in interleaved rounds. The target is a ratio of at most 1.2, taken per
# round against the baseline of the same run.
#
# Two repositories of each kind: a minimal one (one empty commit, git's cheapest commit, so the
# hook weighs most) and a clone of this project, where every round commits a one-line change
# staged beforehand (untimed), as a person's commit does. Beside them, two floors that any
# commit-msg check pays before it checks anything: a hook that is a shell script doing nothing
# (`exit 0`; every hook that finds its program on PATH is a script), and one that is a static
# program doing nothing (one process start, the least a hook can cost). And what stepping aside
# costs: `git tag -a`, whose message the editor slot hands to the real editor (a script that
# writes the message, named by $EDITOR, as git finds it without a core.editor), against the
# same with nothing installed.
#
# Builds an optimised ccommit and the harness in build-bench/ (as bench/run.sh does) and
# prints a Markdown table; the samples go to build-bench/results/hooks-*.
#
# Usage: bench/hooks.sh [--quick]      (--quick: fewer rounds, noisier figures)
# The scratch folder is $CCOMMIT_BENCH_SCRATCH/hooks, or ccommit-bench/hooks in $TMPDIR (or
# /tmp); its repositories are made afresh on every run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

rounds=200
if [ "${1:-}" = "--quick" ]; then
  rounds=40
elif [ $# -gt 0 ]; then
  echo "usage: bench/hooks.sh [--quick]" >&2
  exit 2
fi
tools/ensure-packages.sh --build

build="$root/build-bench"
results="$build/results"
scratch="${CCOMMIT_BENCH_SCRATCH:-${TMPDIR:-/tmp}/ccommit-bench}/hooks"
rm -rf "$scratch"
mkdir -p "$results" "$scratch/bin" "$scratch/home"
echo "building the optimised binary in build-bench/" >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCCOMMIT_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target ccommit >/dev/null
g++ -std=c++20 -O2 -static -Wall -Wextra -Wpedantic bench/harness.cc -o "$build/harness"
harness="$build/harness"
git=$(command -v git)

# ccommit found on PATH, as the hooks find it; every side runs with the same PATH. Every
# repository keeps git's default configuration but for gc.auto 0, so that no garbage
# collection lands in one round: git commit still starts git maintenance run --auto, as it
# does for everyone.
ln -s "$build/ccommit" "$scratch/bin/ccommit"
printf 'int main() { return 0; }\n' | g++ -x c++ -O2 -static - -o "$build/bench-true"
printf '#!/bin/sh\necho "a tag message" >"$1"\n' >"$scratch/bin/write-message"
chmod 755 "$scratch/bin/write-message"
path="$scratch/bin:$(dirname "$git"):/usr/bin:/bin"
export HOME="$scratch/home" GIT_CONFIG_NOSYSTEM=1 PATH="$path"
configure() { # directory: the identity and settings every bench repository has
  git -C "$1" config user.name Bench && git -C "$1" config user.email bench@example.org &&
    git -C "$1" config gc.auto 0
}
minimal=(plain installed script program)
for side in "${minimal[@]}"; do
  git init -q -b main "$scratch/$side"
  configure "$scratch/$side"
  git -C "$scratch/$side" commit -q --allow-empty -m "chore(bench): start"
done
(cd "$scratch/installed" && ccommit -install-hooks >/dev/null)
printf '#!/bin/sh\nexit 0\n' >"$scratch/script/.git/hooks/commit-msg"
chmod 755 "$scratch/script/.git/hooks/commit-msg"
cp "$build/bench-true" "$scratch/program/.git/hooks/commit-msg"
for side in plain installed; do
  git clone -q --no-local "$root" "$scratch/project-$side"
  configure "$scratch/project-$side"
done
(cd "$scratch/project-installed" && ccommit -install-hooks >/dev/null)
# The hooks run on every commit of the installed side: a message they would refuse stops the
# harness, which wants every run to succeed.
message="feat(bench): a commit made with -m"

plan_line() { local IFS=$'\t'; echo "$*"; }
{
  for side in installed plain script program; do
    plan_line "commit-$side" "$scratch/$side" - "PATH=$path" - "$git" commit -q --allow-empty \
      -m "$message"
  done
  # The tag is deleted before every timed run, outside the timing.
  untag='git tag -d bench-tag >/dev/null 2>&1; true'
  for side in installed plain; do
    plan_line "tag-$side" "$scratch/$side" - "PATH=$path EDITOR=$scratch/bin/write-message" \
      "$untag" "$git" tag -a bench-tag
  done
  # A one-line change staged before every timed commit, outside the timing.
  stage='date +%s%N >>bench-notes.txt && git add bench-notes.txt'
  for side in installed plain; do
    plan_line "project-$side" "$scratch/project-$side" - "PATH=$path" "$stage" "$git" commit -q \
      -m "$message"
  done
} >"$results/hooks-plan"

echo "running git commit -m: $rounds rounds" >&2
"$harness" run "$results/hooks-plan" "$rounds" 5 >"$results/hooks-samples"
# Every installed commit went through the check.
for side in installed project-installed; do
  checked=$(cd "$scratch/$side" && git log --format=%s | grep -c '^feat(bench)')
  [ "$checked" -ge "$rounds" ] || { echo "$side made $checked commits" >&2; exit 1; }
done
files=$(git -C "$scratch/project-plain" ls-files | wc -l)
{
  echo "\`git commit -q -m\`, $rounds interleaved rounds; the ratio is taken per round against the"
  echo "same commit in a repository with nothing installed (minimal: one empty commit,"
  echo "\`--allow-empty\`; project: a clone of this project, $files files, committing a staged"
  echo "one-line change)."
  echo
  echo "| measurement | time | baseline | ratio (median) | min | max | target | result |"
  echo "|---|---|---|---|---|---|---|---|"
  "$harness" pair "$results/hooks-samples" \
    "minimal: \`-install-hooks\` / nothing installed" commit-installed commit-plain 1.2
  "$harness" pair "$results/hooks-samples" \
    "project: \`-install-hooks\` / nothing installed" project-installed project-plain 1.2
  "$harness" pair "$results/hooks-samples" \
    "minimal, floor: a \`#!/bin/sh\` hook doing nothing / nothing installed" \
    commit-script commit-plain 0
  "$harness" pair "$results/hooks-samples" \
    "minimal, floor: a static program hook doing nothing / nothing installed" \
    commit-program commit-plain 0
  "$harness" pair "$results/hooks-samples" \
    "minimal: \`-install-hooks\` / the \`#!/bin/sh\` hook doing nothing" \
    commit-installed commit-script 0
  "$harness" pair "$results/hooks-samples" \
    "\`git tag -a\`, the editor slot stepping aside / nothing installed" tag-installed tag-plain 0
} | tee "$results/hooks-table.md"
