#!/usr/bin/env bash
# Benchmarks what -install-hooks costs a commit that does not ask: `git commit -m` in a
# repository with ccommit's hooks and editor slot installed (the commit-msg hook runs
# ccommit -check, the prepare-commit-msg hook steps aside at once) against the same commit in
# a repository with nothing installed, in interleaved rounds. The target is a ratio of at
# most 1.2, taken per round against the baseline of the same run.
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

# ccommit found on PATH, as the hooks find it; both sides run with the same PATH. Both
# repositories keep git's default configuration but for gc.auto 0, so that no garbage
# collection lands in one round: git commit still starts git maintenance run --auto, as it
# does for everyone.
ln -s "$build/ccommit" "$scratch/bin/ccommit"
path="$scratch/bin:$(dirname "$git"):/usr/bin:/bin"
export HOME="$scratch/home" GIT_CONFIG_NOSYSTEM=1 PATH="$path"
for side in plain installed; do
  git init -q -b main "$scratch/$side"
  (cd "$scratch/$side" &&
    git config user.name Bench && git config user.email bench@example.org &&
    git config gc.auto 0 &&
    git commit -q --allow-empty -m "chore(bench): start")
done
(cd "$scratch/installed" && ccommit -install-hooks >/dev/null)
# The hooks run on every commit of the installed side: a message they would refuse stops the
# harness, which wants every run to succeed.
message="feat(bench): a commit made with -m"

plan_line() { local IFS=$'\t'; echo "$*"; }
{
  for side in installed plain; do
    plan_line "commit-$side" "$scratch/$side" - "PATH=$path" - "$git" commit -q --allow-empty \
      -m "$message"
  done
} >"$results/hooks-plan"

echo "running git commit -m: $rounds rounds" >&2
"$harness" run "$results/hooks-plan" "$rounds" 5 >"$results/hooks-samples"
# Every installed commit went through the check.
checked=$(cd "$scratch/installed" && git log --format=%s | grep -c '^feat(bench)')
[ "$checked" -ge "$rounds" ] || { echo "the installed side made $checked commits" >&2; exit 1; }
{
  echo "\`git commit -q --allow-empty -m\`, $rounds interleaved rounds; the ratio is taken per"
  echo "round against the same commit in a repository with nothing installed."
  echo
  echo "| measurement | time | baseline | ratio (median) | min | max | target | result |"
  echo "|---|---|---|---|---|---|---|---|"
  "$harness" pair "$results/hooks-samples" \
    "\`git commit -m\` with \`-install-hooks\` / with nothing installed" \
    commit-installed commit-plain 1.2
} | tee "$results/hooks-table.md"
