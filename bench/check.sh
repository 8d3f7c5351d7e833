#!/usr/bin/env bash
# Benchmarks the checker: -check-range over a history of 100 000 commits (made with git
# fast-import from bench/history.py, a realistic mix with about one message in ten failing)
# against git log giving the same messages alone, its peak memory against the number of
# commits, and -check FILE against -h; then -check-range and its peak memory again with a
# commitlint configuration (@commitlint/config-conventional and rules of its own) at the root of
# the work tree.
#
# Builds an optimised ccommit and the harness in build-bench/ (as bench/run.sh does) and prints
# Markdown tables; the samples go to build-bench/results/check-*.
#
# Usage: bench/check.sh [--quick]      (--quick: fewer rounds, noisier figures)
# The scratch folder is $CCOMMIT_BENCH_SCRATCH/check, or ccommit-bench/check in $TMPDIR (or /tmp).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

range_rounds=11 start_rounds=300
if [ "${1:-}" = "--quick" ]; then
  range_rounds=3 start_rounds=60
elif [ $# -gt 0 ]; then
  echo "usage: bench/check.sh [--quick]" >&2
  exit 2
fi
tools/ensure-packages.sh --build python3

build="$root/build-bench"
results="$build/results"
scratch="${CCOMMIT_BENCH_SCRATCH:-${TMPDIR:-/tmp}/ccommit-bench}/check"
mkdir -p "$results" "$scratch"
echo "building the optimised binary in build-bench/" >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCCOMMIT_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target ccommit >/dev/null
g++ -std=c++20 -O2 -static -Wall -Wextra -Wpedantic bench/harness.cc -o "$build/harness"
ccommit="$build/ccommit"
harness="$build/harness"
git=$(command -v git)

# --- the history: made once, kept for the next run --------------------------------------
commits=100000
repo="$scratch/repo-$commits"
export HOME="$scratch/home" GIT_CONFIG_NOSYSTEM=1
mkdir -p "$HOME"
if [ ! -f "$repo/failing" ]; then
  echo "making $commits commits with git fast-import" >&2
  rm -rf "$repo"
  git init -q -b main "$repo"
  (cd "$repo" && python3 "$root/bench/history.py" "$commits" 2>"$repo/.git/failing-count" |
    git fast-import --quiet && git config gc.auto 0 && mv .git/failing-count failing)
fi
failing=$(cat "$repo/failing")
# The checker finds exactly the messages the generator made to fail.
summary=$(cd "$repo" && { "$ccommit" -check-range main || true; } | tail -n 1)
if [ "$summary" != "检查了 $commits 个提交, 其中 $failing 个不符合格式" ]; then
  echo "unexpected verdict on the history: $summary (the generator made $failing fail)" >&2
  exit 1
fi
log_args=(log -z "--format=%h%x00%B" --no-show-signature --end-of-options main --)

# The same history seen from a work tree with a commitlint configuration: a second directory
# whose .git file names the repository's git directory, so that git log reads the same commits
# and ccommit finds .commitlintrc.yml at that root.
commitlint_tree="$scratch/commitlint-tree"
mkdir -p "$commitlint_tree"
printf 'gitdir: %s/.git\n' "$repo" >"$commitlint_tree/.git"
cat >"$commitlint_tree/.commitlintrc.yml" <<'YAML'
extends: ['@commitlint/config-conventional']
rules:
  type-enum: [2, always, [feat, fix, docs, style, refactor, perf, test, chore]]
  scope-enum: [1, always, [parser, api, ui, build, deps, core, cli, db, 解析器, 文档]]
  header-max-length: [2, always, 72]
YAML
set +e
commitlint_summary=$(cd "$commitlint_tree" && "$ccommit" -check-range main 2>&1 | tail -n 1)
commitlint_status=$(cd "$commitlint_tree" && "$ccommit" -check-range main >/dev/null 2>&1; echo $?)
set -e
if [ "$commitlint_status" != 1 ]; then
  echo "-check-range with .commitlintrc.yml: status $commitlint_status, $commitlint_summary" >&2
  exit 1
fi

# ccommit alone: a stand-in git that writes git log's output in ccommit's format (hash and
# parents, then the message), saved once per size, so that the peak memory is ccommit's own
# (the stand-in is cat, a few hundred KiB). The largest reaches the first commit, after which
# ccommit asks git rev-parse where the shallow file is: the stand-in names one that does not
# exist, as in a repository that is not shallow.
sizes=(1000 10000 100000)
mkdir -p "$scratch/standin"
for n in "${sizes[@]}"; do
  log="$scratch/log-parents-$n"
  if [ ! -f "$log" ]; then
    (cd "$repo" && git log -z "--format=%h %P%x00%B" --no-show-signature -n "$n" main) >"$log"
  fi
  mkdir -p "$scratch/standin/$n"
  printf '#!/bin/sh\nif [ "$1" = rev-parse ]; then echo %s; else exec %s %s; fi\n' \
    "$scratch/no-shallow-file" "$(command -v cat)" "$log" >"$scratch/standin/$n/git"
  chmod +x "$scratch/standin/$n/git"
done
message="$scratch/message"
printf 'feat(check): 检查提交信息\n\nThe body of the message.\n\n# a comment\n' >"$message"

plan_line() { local IFS=$'\t'; echo "$*"; }
{
  plan_line range-ccommit "$repo" - - - "$ccommit" -check-range main
  plan_line range-git "$repo" - - - "$git" "${log_args[@]}"
  plan_line range-git-buffered "$repo" - GIT_FLUSH=0 - "$git" "${log_args[@]}"
  plan_line range-ccommit-commitlint "$commitlint_tree" - - - "$ccommit" -check-range main
  plan_line range-git-commitlint "$commitlint_tree" - - - "$git" "${log_args[@]}"
} >"$results/check-plan-range"
{
  for n in "${sizes[@]}"; do
    plan_line "alone-$n" "$repo" - "PATH=$scratch/standin/$n" - "$ccommit" -check-range main
    plan_line "alone-commitlint-$n" "$commitlint_tree" - "PATH=$scratch/standin/$n" - "$ccommit" \
      -check-range main
  done
  plan_line cat-100000 "$repo" - - - "$(command -v cat)" "$scratch/log-parents-100000"
} >"$results/check-plan-alone"
{
  plan_line check-file "$repo" - - - "$ccommit" -check "$message"
  plan_line check-file-no-git "$repo" - "PATH=/nonexistent" - "$ccommit" -check "$message"
  plan_line help "$repo" - - - "$ccommit" -h
} >"$results/check-plan-file"

echo "running -check-range: $range_rounds rounds" >&2
"$harness" run "$results/check-plan-range" "$range_rounds" 1 range-ccommit=1 \
  range-ccommit-commitlint=1 >"$results/check-samples-range"
"$harness" run "$results/check-plan-alone" "$range_rounds" 1 alone-1000=1 alone-10000=1 \
  alone-100000=1 alone-commitlint-1000=1 alone-commitlint-10000=1 alone-commitlint-100000=1 \
  >"$results/check-samples-alone"
echo "running -check FILE: $start_rounds rounds" >&2
"$harness" run "$results/check-plan-file" "$start_rounds" 10 >"$results/check-samples-file"

s_range="$results/check-samples-range"
s_alone="$results/check-samples-alone"
s_file="$results/check-samples-file"
{
  echo "$commits commits, $failing of them failing; with .commitlintrc.yml: $commitlint_summary."
  echo "Time: medians of paired, interleaved runs;"
  echo "the ratio is taken per round."
  echo
  echo "| measurement | time | baseline | ratio (median) | min | max | target | result |"
  echo "|---|---|---|---|---|---|---|---|"
  "$harness" pair "$s_range" "\`-check-range\` / \`git log\` of the same messages to /dev/null" \
    range-ccommit range-git 1.05
  "$harness" pair "$s_range" "\`-check-range\` / the same \`git log\` with GIT_FLUSH=0" \
    range-ccommit range-git-buffered 0
  "$harness" pair "$s_range" \
    "\`-check-range\` with .commitlintrc.yml / \`git log\` to /dev/null in the same work tree" \
    range-ccommit-commitlint range-git-commitlint 1.05
  "$harness" pair "$s_range" "\`-check-range\` with .commitlintrc.yml / without" \
    range-ccommit-commitlint range-ccommit 0
  "$harness" pair "$s_alone" "ccommit alone on 100 000 commits (stand-in git) / \`cat\` of them" \
    alone-100000 cat-100000 0
  "$harness" pair "$s_alone" "the same with .commitlintrc.yml / without" \
    alone-commitlint-100000 alone-100000 0
  "$harness" pair "$s_file" "\`-check FILE\` / \`-h\`" check-file help 0
  "$harness" pair "$s_file" "\`-check FILE\`, no git to ask / \`-h\`" check-file-no-git help 0
  echo
  echo "Peak resident memory (ru_maxrss through the harness: the larger of ccommit's and its"
  echo "child's)."
  echo
  echo "| measurement | peak | baseline | ratio (median) | min | max |"
  echo "|---|---|---|---|---|---|"
  "$harness" memory "$s_range" "\`-check-range\` (ccommit + git) / \`git log\`" range-ccommit range-git
  for n in "${sizes[@]}"; do
    "$harness" memory "$s_alone" "ccommit alone, $n commits / 1000 commits" "alone-$n" alone-1000
  done
  "$harness" memory "$s_range" "\`-check-range\` with .commitlintrc.yml (ccommit + git) / \`git log\`" \
    range-ccommit-commitlint range-git-commitlint
  for n in "${sizes[@]}"; do
    "$harness" memory "$s_alone" "ccommit alone with .commitlintrc.yml, $n commits / 1000 commits" \
      "alone-commitlint-$n" alone-commitlint-1000
  done
  "$harness" memory "$s_file" "\`-check FILE\` / \`-h\`" check-file help
} | tee "$results/check-table.md"
