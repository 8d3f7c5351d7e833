#!/usr/bin/env bash
# Benchmarks what the team's contract (.ccommit.toml, or commitlint's files) costs a run:
# (a) without any file, a piped session against the minimal static wrapper running
#     git commit -F, for this tree and for a baseline revision built from before the contract
#     was read (02b1fd4 by default), all in the same interleaved rounds;
# (b) start-up with a .ccommit.toml of 50 types and 200 scopes, and with a .commitlintrc.yml
#     of the same, against the same run in a work tree without a file: -dry-run with piped
#     answers and -check FILE (with no git on PATH, so that no git start hides the cost), as
#     the median of the per-round differences, and the instructions of each (callgrind).
# Nothing is asserted: the tables say which targets were met. -check-range with a commitlint
# configuration is measured by bench/check.sh.
#
# Builds optimised binaries of this tree (build-bench/) and of the baseline (in the scratch
# folder, from git archive), and the harness, the wrapper and the fake git from bench/.
#
# Usage: bench/contract.sh [--quick] [--baseline REVISION]
# The scratch folder is $CCOMMIT_BENCH_SCRATCH/contract, or ccommit-bench/contract in $TMPDIR
# (or /tmp).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

baseline=02b1fd4
session_rounds=300 start_rounds=1000
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) session_rounds=40 start_rounds=150 ;;
    --baseline) baseline="$2"; shift ;;
    *) echo "usage: bench/contract.sh [--quick] [--baseline REVISION]" >&2; exit 2 ;;
  esac
  shift
done
packages=(--build)
command -v valgrind >/dev/null || packages+=(valgrind)
tools/ensure-packages.sh "${packages[@]}"

build="$root/build-bench"
results="$build/results"
scratch="${CCOMMIT_BENCH_SCRATCH:-${TMPDIR:-/tmp}/ccommit-bench}/contract"
mkdir -p "$results" "$scratch"

echo "building the optimised binary in build-bench/" >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCCOMMIT_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target ccommit >/dev/null
base_rev=$(git rev-parse --short "$baseline^{commit}")
base_src="$scratch/src-$base_rev"
base_build="$scratch/build-$base_rev"
if [ ! -x "$base_build/ccommit" ]; then
  echo "building $base_rev in $base_build" >&2
  rm -rf "$base_src" && mkdir -p "$base_src"
  git archive "$base_rev" | tar -x -C "$base_src"
  cmake -S "$base_src" -B "$base_build" -DCMAKE_BUILD_TYPE=Release -DCCOMMIT_TESTS=OFF >/dev/null
  cmake --build "$base_build" -j2 --target ccommit >/dev/null
fi
for tool in harness fake_git wrapper; do
  g++ -std=c++20 -O2 -static -Wall -Wextra -Wpedantic "bench/$tool.cc" -o "$build/$tool"
done
harness="$build/harness"
# Timed as installed copies, as bench/run.sh explains: the page cache keeps a linker's output
# in small pages and a copy in large folios, which changes the start-up cost by several %.
mkdir -p "$scratch/bin" "$scratch/fakebin"
cp "$build/ccommit" "$scratch/bin/ccommit"
cp "$base_build/ccommit" "$scratch/bin/ccommit-$base_rev"
cp "$build/wrapper" "$scratch/bin/wrapper"
cp "$build/fake_git" "$scratch/fakebin/git"
now="$scratch/bin/ccommit"
base="$scratch/bin/ccommit-$base_rev"
git=$(command -v git)

# --- the files: 50 types, 200 scopes -------------------------------------------------------
export HOME="$scratch/home" GIT_CONFIG_NOSYSTEM=1
unset XDG_CONFIG_HOME
rm -rf "$HOME" && mkdir -p "$HOME"
types=(feat fix docs style refactor perf test build ci chore revert)
for i in $(seq 12 50); do types+=("type$i"); done
scopes=()
for i in $(seq 1 200); do scopes+=("package-$i"); done
toml="$scratch/ccommit.toml"
{
  echo 'language = "en"'
  echo
  for t in "${types[@]}"; do
    printf '[[types]]\nkeyword = "%s"\ndescription = "What the %s type is for"\n\n' "$t" "$t"
  done
  echo '[scopes]'
  printf 'list = ['
  printf '"%s", ' "${scopes[@]}"
  printf ']\nother = false\n\n'
  printf '[limits]\nheader = 72\nbody_line = 100\n\n'
  printf '[footer]\ncloses_prefix = "Closes "\n\n[breaking]\nbang = true\n'
} >"$toml"
commitlint="$scratch/commitlintrc.yml"
{
  echo 'extends: ["@commitlint/config-conventional"]'
  echo 'rules:'
  printf '  type-enum: [2, always, [%s]]\n' "$(IFS=,; echo "${types[*]}")"
  printf '  scope-enum: [2, always, [%s]]\n' "$(IFS=,; echo "${scopes[*]}")"
  echo '  header-max-length: [2, always, 72]'
} >"$commitlint"
# Work trees found by their ".git" (an empty directory is enough: no git runs in them).
for dir in none toml commitlint; do
  rm -rf "$scratch/tree-$dir" && mkdir -p "$scratch/tree-$dir/.git"
done
cp "$toml" "$scratch/tree-toml/.ccommit.toml"
cp "$commitlint" "$scratch/tree-commitlint/.commitlintrc.yml"
answers="$scratch/answers"
printf 'feat\npackage-7\nmeasure the start-up\nTime of one run.\n\n#4\n' >"$answers"
message="$scratch/message"
printf 'feat(package-7): measure the start-up\n\nTime of one run.\n\nCloses #4\n' >"$message"
# Each file is read and taken: -check passes the message with it, and the session asks by it.
for dir in toml commitlint; do
  if ! (cd "$scratch/tree-$dir" && PATH=/nonexistent "$now" -check "$message" >/dev/null); then
    echo "-check refused the message in tree-$dir" >&2
    exit 1
  fi
done

# --- the session's repository ---------------------------------------------------------------
repo="$scratch/repo"
rm -rf "$repo"
git init -q -b main "$repo"
(
  cd "$repo"
  git config user.name "Bench Mark"
  git config user.email bench@example.org
  git config commit.gpgsign false
  git config gc.auto 0
  git config maintenance.auto false
  echo start >file.txt
  git add file.txt
  git commit -q -m start
)
session_answers="$scratch/session-answers"
session_message="$scratch/session-message"
printf 'feat\nbench\nmeasure a whole session\nTime and memory of one run.\n\n#4\n' >"$session_answers"
printf 'feat(bench): measure a whole session\n\nTime and memory of one run.\n\nCloses fix #4' \
  >"$session_message"
stage="echo x >> file.txt && $git add file.txt"
git_env="HOME=$HOME GIT_CONFIG_NOSYSTEM=1"

plan_line() { local IFS=$'\t'; echo "$*"; }
{
  plan_line session-now "$repo" "pipe:$session_answers" "$git_env" "$stage" "$now"
  plan_line session-base "$repo" "pipe:$session_answers" "$git_env" "$stage" "$base"
  plan_line session-wrapper "$repo" - "$git_env" "$stage" "$scratch/bin/wrapper" "$git" \
    commit -F "$session_message"
  plan_line session-git "$repo" - "$git_env" "$stage" "$git" commit -F "$session_message"
  plan_line fake-now "$repo" "pipe:$session_answers" "PATH=$scratch/fakebin" - "$now"
  plan_line fake-base "$repo" "pipe:$session_answers" "PATH=$scratch/fakebin" - "$base"
} >"$results/contract-plan-session"
{
  for dir in none toml commitlint; do
    plan_line "dry-run-$dir" "$scratch/tree-$dir" "pipe:$answers" "PATH=/nonexistent" - \
      "$now" -dry-run
    plan_line "check-$dir" "$scratch/tree-$dir" - "PATH=/nonexistent" - "$now" -check "$message"
  done
} >"$results/contract-plan-start"

echo "running the sessions: $session_rounds rounds" >&2
"$harness" run "$results/contract-plan-session" "$session_rounds" 5 \
  >"$results/contract-samples-session"
echo "running the start-ups: $start_rounds rounds" >&2
"$harness" run "$results/contract-plan-start" "$start_rounds" 10 >"$results/contract-samples-start"

valgrind=$(command -v valgrind)
instructions() { # directory command...: user-space instructions of the process (callgrind)
  (cd "$1" && shift && PATH=/nonexistent "$valgrind" --tool=callgrind \
    --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null <"$answers" |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
}

s_session="$results/contract-samples-session"
s_start="$results/contract-samples-start"
{
  echo "(a) Without a file: $base_rev (before the contract was read) and this tree, in the"
  echo "same $session_rounds interleaved rounds. Time: medians, the ratio taken per round."
  echo
  echo "| measurement | time | baseline | ratio (median) | min | max | target | result |"
  echo "|---|---|---|---|---|---|---|---|"
  "$harness" pair "$s_session" "piped session, this tree / minimal static wrapper running git" \
    session-now session-wrapper 0
  "$harness" pair "$s_session" "piped session, $base_rev / minimal static wrapper running git" \
    session-base session-wrapper 0
  "$harness" pair "$s_session" "piped session, this tree / $base_rev" session-now session-base 0
  "$harness" pair "$s_session" "session with a fake git, this tree / $base_rev" fake-now fake-base 0
  "$harness" pair "$s_session" "floor: minimal static wrapper / \`git commit -F\`" \
    session-wrapper session-git 0
  echo
  echo "| peak resident memory | peak | baseline | ratio (median) | min | max |"
  echo "|---|---|---|---|---|---|"
  "$harness" memory "$s_session" "session with a fake git, this tree / $base_rev" fake-now fake-base
  echo
  echo "| run, no file | instructions (callgrind) | page faults (median, session with a fake git) | text size |"
  echo "|---|---|---|---|"
  for build_name in base now; do
    binary=${!build_name}
    job=fake-$build_name
    read -r _ _ flt < <("$harness" medians "$s_session" "$job")
    printf '| `-dry-run`, %s | %s | %s | %s bytes |\n' \
      "$( [ $build_name = base ] && echo "$base_rev" || echo 'this tree' )" \
      "$(instructions "$scratch/tree-none" "$binary" -dry-run)" "$flt" \
      "$(size "$binary" | awk 'NR == 2 { print $1 }')"
  done
  echo
  echo "(b) Start-up with a file of ${#types[@]} types and ${#scopes[@]} scopes, against the same"
  echo "run in a work tree without one, in the same $start_rounds interleaved rounds (no git on"
  echo "PATH). The difference is taken per round."
  echo
  echo "| measurement | time | without a file | difference (median) | 10th to 90th percentile | ratio (median) | limit | result |"
  echo "|---|---|---|---|---|---|---|---|"
  "$harness" difference "$s_start" "\`-dry-run\`, six piped answers, .ccommit.toml" \
    dry-run-toml dry-run-none 1
  "$harness" difference "$s_start" "\`-dry-run\`, six piped answers, .commitlintrc.yml" \
    dry-run-commitlint dry-run-none 1
  "$harness" difference "$s_start" "\`-check FILE\`, .ccommit.toml" check-toml check-none 1
  "$harness" difference "$s_start" "\`-check FILE\`, .commitlintrc.yml" check-commitlint check-none 1
  echo
  echo "| run | instructions (callgrind) | page faults (median) | peak (median) |"
  echo "|---|---|---|---|"
  for dir in none toml commitlint; do
    for job in dry-run check; do
      if [ "$job" = dry-run ]; then args=(-dry-run); else args=(-check "$message"); fi
      read -r _ mib flt < <("$harness" medians "$s_start" "$job-$dir")
      printf '| `%s`, %s | %s | %s | %s MiB |\n' "${args[0]}" \
        "$( [ $dir = none ] && echo 'no file' || echo "$dir" )" \
        "$(instructions "$scratch/tree-$dir" "$now" "${args[@]}")" "$flt" "$mib"
    done
  done
} | tee "$results/contract-table.md"
