#!/usr/bin/env bash
# Benchmarks ccommit against git and against the script-language commit helpers.
#
# Builds an optimised ccommit in build-bench/ and a small static harness beside it, then runs
# every comparison as interleaved rounds (the two sides of a pair alternate, round after
# round) and prints Markdown tables: medians with the min and max of the per-round ratios,
# peak resident memory per run, and time and memory against the size of one answer and of
# git's output. Writes the samples, the tables and a PNG chart to build-bench/results/.
#
# Usage: bench/run.sh [--quick] [--no-npm] [--no-costs] [--chart FILE.png]
#   --quick     fewer rounds (a smoke run; the figures are noisier)
#   --no-npm    leave out czg, git-cz and commitizen (they are installed from npm into the
#               scratch folder, outside the repository, on the first run)
#   --no-costs  leave out the instruction, page-fault and system-call counts
#   --chart F   also copy the chart to F (docs/performance.png for the published one)
# The scratch folder is $CCOMMIT_BENCH_SCRATCH, or ccommit-bench in $TMPDIR (or /tmp).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

quick=0
npm_helpers=1
costs=1
chart_copy=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --no-npm) npm_helpers=0 ;;
    --no-costs) costs=0 ;;
    --chart) chart_copy="$2"; shift ;;
    *) echo "usage: bench/run.sh [--quick] [--no-npm] [--no-costs] [--chart FILE.png]" >&2; exit 2 ;;
  esac
  shift
done

# Rounds per group: many for the short runs, few for the long ones.
if [ "$quick" -eq 1 ]; then
  start_rounds=60 session_rounds=20 npm_rounds=3 scale_rounds=3
else
  start_rounds=300 session_rounds=150 npm_rounds=15 scale_rounds=8
fi

packages=(--build gnuplot-nox)
[ "$costs" -eq 1 ] && packages+=(valgrind strace)
# Debian's npm, unless an npm is there already (some nodejs builds bring their own).
[ "$npm_helpers" -eq 1 ] && ! command -v npm >/dev/null && packages+=(nodejs npm)
tools/ensure-packages.sh "${packages[@]}"

build="$root/build-bench"
results="$build/results"
scratch="${CCOMMIT_BENCH_SCRATCH:-${TMPDIR:-/tmp}/ccommit-bench}"
mkdir -p "$results" "$scratch"

echo "building the optimised binary in build-bench/" >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCCOMMIT_TESTS=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null
for tool in harness fake_git wrapper; do
  # glibc warns about static linking only for functions these programs do not use.
  g++ -std=c++20 -O2 -static -Wall -Wextra -Wpedantic "bench/$tool.cc" -o "$build/$tool"
done
harness="$build/harness"
# The programs are timed as installed copies. The linker writes its output in small pieces,
# which the page cache keeps as 4 KiB pages; a copy (as install, cp or a package make it) is
# cached in large folios, which a start maps with less work. On this machine the same ccommit
# ran a session with a git that exits at once 6 to 8 % faster as a copy, more than the
# differences the tables are for.
mkdir -p "$scratch/bin"
for program in "$build/ccommit" "$build/wrapper"; do
  rm -f "$scratch/bin/${program##*/}"
  cp "$program" "$scratch/bin/"
done
ccommit="$scratch/bin/ccommit"

git=$(command -v git)
true_bin=/bin/true

# --- the scratch repository, the answers and the fake git -------------------------------
repo="$scratch/repo"
rm -rf "$repo" "$scratch/home" "$scratch/fakebin" "$scratch/input"
mkdir -p "$scratch/home" "$scratch/fakebin" "$scratch/input"
cp "$build/fake_git" "$scratch/fakebin/git"
git_env="HOME=$scratch/home GIT_CONFIG_NOSYSTEM=1"
(
  export HOME="$scratch/home" GIT_CONFIG_NOSYSTEM=1
  git init -q -b main "$repo"
  cd "$repo"
  git config user.name "Bench Mark"
  git config user.email bench@example.org
  git config commit.gpgsign false
  git config gc.auto 0
  git config maintenance.auto false
  echo start > file.txt
  git add file.txt
  git commit -q -m "start"
)
answers="$scratch/input/answers"
message="$scratch/input/message"
printf 'feat\nbench\nmeasure a whole session\nTime and memory of one run.\n\n#4\n' >"$answers"
printf 'feat(bench): measure a whole session\n\nTime and memory of one run.\n\nCloses fix #4' \
  >"$message"
# Every timed commit has one new change staged, made untimed before it.
stage="echo x >> file.txt && $git add file.txt"

# Check once, outside the timing, that the session really commits the expected message.
(
  export HOME="$scratch/home" GIT_CONFIG_NOSYSTEM=1
  cd "$repo"
  sh -c "$stage"
  "$ccommit" <"$answers" >/dev/null
  if ! git cat-file commit HEAD | sed '1,/^$/d' | cmp -s - <(cat "$message"; echo); then
    echo "the piped session did not commit the expected message" >&2
    exit 1
  fi
)

size_name() { # bytes -> 1k, 1m, ...
  if [ "$1" -ge 1048576 ]; then echo "$(($1 / 1048576))m"; else echo "$(($1 / 1024))k"; fi
}

# plan_line NAME DIR STDIN ENV SETUP PROGRAM ARG...: one tab-separated plan line.
plan_line() {
  local IFS=$'\t'
  echo "$*"
}

# --- the plans ---------------------------------------------------------------------------
{
  plan_line start-ccommit - - - - "$ccommit" -h
  plan_line start-true - - - - "$true_bin"
} >"$results/plan-start"

wrapper="$scratch/bin/wrapper"
{
  plan_line session-ccommit "$repo" "pipe:$answers" "$git_env" "$stage" "$ccommit"
  plan_line session-git "$repo" - "$git_env" "$stage" "$git" commit -F "$message"
  plan_line session-wrapper "$repo" - "$git_env" "$stage" "$wrapper" "$git" commit -F "$message"
  # ccommit's own share: the same session with a fake git that only checks its arguments,
  # and that fake git alone.
  plan_line session-fake "$repo" "pipe:$answers" "PATH=$scratch/fakebin" - "$ccommit"
  plan_line session-fake-git "$repo" - - - "$scratch/fakebin/git" commit -F "$message"
} >"$results/plan-session"

answer_sizes=(1024 1048576 16777216 67108864)
output_sizes=(1024 1048576 67108864 268435456)
{
  for bytes in "${answer_sizes[@]}"; do
    file="$scratch/input/answer-$(size_name "$bytes")"
    {
      printf 'feat\nbench\nscaling\n'
      head -c "$bytes" /dev/zero | tr '\0' 'a'
      printf '\n\n\n'
    } >"$file"
    plan_line "answer-$(size_name "$bytes")" "$repo" "file:$file" \
      "PATH=$scratch/fakebin CCOMMIT_BENCH_MESSAGE_BYTES=$bytes CCOMMIT_BENCH_OUTPUT_BYTES=0" \
      - "$ccommit"
  done
} >"$results/plan-answer"
{
  for bytes in "${output_sizes[@]}"; do
    plan_line "output-$(size_name "$bytes")" "$repo" "pipe:$answers" \
      "PATH=$scratch/fakebin CCOMMIT_BENCH_OUTPUT_BYTES=$bytes" - "$ccommit"
  done
} >"$results/plan-output"

# The npm helpers, each in a folder of its own (git-cz and commitizen both have a git-cz).
helpers=()
if [ "$npm_helpers" -eq 1 ]; then
  declare -A helper_bin=([czg]=czg [git-cz]=git-cz [commitizen]=commitizen)
  declare -A helper_version=([czg]=1.14.1 [git-cz]=4.9.0 [commitizen]=6.1.0)
  for helper in czg git-cz commitizen; do
    dir="$scratch/npm/$helper-${helper_version[$helper]}"
    bin="$dir/node_modules/.bin/${helper_bin[$helper]}"
    if [ ! -x "$bin" ]; then
      echo "installing $helper@${helper_version[$helper]} from npm into $dir" >&2
      mkdir -p "$dir"
      if ! npm install --prefix "$dir" --no-audit --no-fund --loglevel=error \
        "$helper@${helper_version[$helper]}" >/dev/null; then
        echo "npm install of $helper failed; it is left out" >&2
        continue
      fi
    fi
    helpers+=("$helper")
    echo "$bin"
  done >"$results/helper-bins"
  mapfile -t helper_bins <"$results/helper-bins"
  node=$(command -v node)
  {
    plan_line npm-ccommit "$repo" - - - "$ccommit" -h
    for i in "${!helpers[@]}"; do
      # Through node directly: the bin scripts start with "#!/usr/bin/env node", whose extra
      # exec would be counted against the helper.
      plan_line "npm-${helpers[$i]}" "$repo" - "$git_env" - "$node" \
        "$(readlink -f "${helper_bins[$i]}")" --help
    done
  } >"$results/plan-npm"
fi

# --- the runs ------------------------------------------------------------------------------
run() { # group rounds warmup
  echo "running $1: $2 rounds" >&2
  "$harness" run "$results/plan-$1" "$2" "$3" >"$results/samples-$1"
}
run start "$start_rounds" 10
run session "$session_rounds" 5
run answer "$scale_rounds" 1
run output "$scale_rounds" 1
[ ${#helpers[@]} -gt 0 ] && run npm "$npm_rounds" 1

# --- the tables ----------------------------------------------------------------------------
table="$results/table.md"
{
  echo "Time: medians of paired, interleaved runs; the ratio is taken per round, its median,"
  echo "minimum and maximum are shown."
  echo
  echo "| measurement | time | baseline | ratio (median) | min | max | target | result |"
  echo "|---|---|---|---|---|---|---|---|"
  "$harness" pair "$results/samples-start" "start-up: \`ccommit -h\` / \`/bin/true\`" \
    start-ccommit start-true 1.0
  "$harness" pair "$results/samples-session" \
    "piped session, six answers / \`git commit -F\`" session-ccommit session-git 1.03
  "$harness" pair "$results/samples-session" \
    "floor: minimal static wrapper running git / \`git commit -F\`" session-wrapper session-git 0
  "$harness" pair "$results/samples-session" \
    "piped session / minimal static wrapper running git" session-ccommit session-wrapper 0
  for helper in "${helpers[@]}"; do
    "$harness" pair "$results/samples-npm" "\`$helper --help\` / \`ccommit -h\`" \
      "npm-$helper" npm-ccommit 0
  done
  echo
  echo "Peak resident memory (ru_maxrss through the harness; a session's peak is the larger of"
  echo "ccommit's and git's)."
  echo
  echo "| measurement | peak | baseline | ratio (median) | min | max |"
  echo "|---|---|---|---|---|---|"
  "$harness" memory "$results/samples-start" "\`ccommit -h\` / \`/bin/true\`" \
    start-ccommit start-true
  "$harness" memory "$results/samples-session" \
    "piped session (ccommit + git) / \`git commit -F\`" session-ccommit session-git
  "$harness" memory "$results/samples-session" \
    "ccommit alone in a session (fake git) / \`git commit -F\`" session-fake session-git
  for helper in "${helpers[@]}"; do
    "$harness" memory "$results/samples-npm" "\`$helper --help\` / \`ccommit -h\`" \
      "npm-$helper" npm-ccommit
  done
  echo
  echo "One answer of N bytes (the body), with a fake git that writes nothing; peak bound"
  echo "2N + 4 MiB. The growth exponent is log(time ratio) / log(size ratio): 1 or less is"
  echo "linear (fixed costs push it below 1), 2 would be quadratic."
  echo
  echo "| answer | time | time ratio to previous (min–max) | size ratio | growth exponent | marginal time per MiB | peak | bound | result |"
  echo "|---|---|---|---|---|---|---|---|---|"
  args=()
  for bytes in "${answer_sizes[@]}"; do args+=("answer-$(size_name "$bytes")=$bytes"); done
  "$harness" scale "$results/samples-answer" 2 "${args[@]}"
  echo
  echo "git output of N bytes, written by a fake git; peak bound N + 4 MiB."
  echo
  echo "| git output | time | time ratio to previous (min–max) | size ratio | growth exponent | marginal time per MiB | peak | bound | result |"
  echo "|---|---|---|---|---|---|---|---|---|"
  args=()
  for bytes in "${output_sizes[@]}"; do args+=("output-$(size_name "$bytes")=$bytes"); done
  "$harness" scale "$results/samples-output" 1 "${args[@]}"
} >"$table"

# --- the chart: start-up (or whole-run) time and peak memory, medians ------------------------
chart_data="$results/chart.dat"
{
  echo "# label time_ms peak_mib colour"
  chart_row() { # label samples job colour
    read -r ms mib _ < <("$harness" medians "$results/samples-$2" "$3")
    printf '"%s" %s %s %s\n' "$1" "$ms" "$mib" "$4"
  }
  # ccommit in blue, its baselines in grey, the npm helpers in orange.
  chart_row "/bin/true" start start-true 0x999999
  chart_row "ccommit -h" start start-ccommit 0x3a6ea5
  chart_row "git commit -F" session session-git 0x999999
  chart_row "ccommit session" session session-ccommit 0x3a6ea5
  for helper in "${helpers[@]}"; do chart_row "$helper --help" npm "npm-$helper" 0xd9822b; done
} >"$chart_data"
chart="$results/performance.png"
gnuplot <<GNUPLOT
set terminal pngcairo size 1200,560 font "DejaVu Sans,11"
set output "$chart"
set multiplot layout 1,2 title "ccommit against /bin/true, git commit -F and the npm helpers (medians, log scale)"
set style fill solid 0.85 border -1
set boxwidth 0.65
set logscale y
set grid ytics
set xrange [-0.6:*]
set offsets 0, 0.6, 0, 0
set xtics rotate by -35 nomirror
set key off
set title "time per run (ms): start-up, or a whole commit"
plot "$chart_data" using 0:2:4:xtic(1) with boxes lc rgb variable, \
     "" using 0:(\$2*1.18):(sprintf("%.1f", \$2)) with labels
set title "peak resident memory (MiB)"
plot "$chart_data" using 0:3:4:xtic(1) with boxes lc rgb variable, \
     "" using 0:(\$3*1.18):(sprintf("%.1f", \$3)) with labels
unset multiplot
GNUPLOT
if [ -n "$chart_copy" ]; then cp "$chart" "$chart_copy"; fi

# --- where the remaining cost goes ----------------------------------------------------------
if [ "$costs" -eq 1 ]; then
  instructions() { # command... : user-space instructions of the process itself (callgrind)
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
  }
  system_calls() { # command... : system calls of the process and its children (strace -f)
    strace -f -c -o "$results/strace.txt" "$@" >/dev/null 2>&1
    awk '$NF == "total" { print $4 }' "$results/strace.txt"
  }
  faults() { # samples job : median minor page faults from the harness
    "$harness" medians "$results/samples-$1" "$2" | cut -d' ' -f3
  }
  committed() { # command...: stages a change, then runs the command in the repository
    (
      export HOME="$scratch/home" GIT_CONFIG_NOSYSTEM=1
      cd "$repo" && sh -c "$stage" </dev/null && "$@"
    )
  }
  in_repo() { # command...: runs the command in the repository with the fake git first on PATH
    (cd "$repo" && export PATH="$scratch/fakebin:$PATH" && "$@") <"$answers"
  }
  {
    echo
    echo "Where the time goes, per run: user-space instructions (callgrind, the process itself,"
    echo "not its children), minor page faults (median from the harness, children included),"
    echo "system calls (strace -f, children included)."
    echo
    echo "| run | time (median) | instructions | page faults | system calls |"
    echo "|---|---|---|---|---|"
    cost_row() { # label samples job instructions calls
      read -r ms _ flt < <("$harness" medians "$results/samples-$2" "$3")
      printf '| %s | %.2f ms | %s | %s | %s |\n' "$1" "$ms" "$4" "$flt" "$5"
    }
    cost_row "\`/bin/true\`" start start-true "$(instructions "$true_bin")" \
      "$(system_calls "$true_bin")"
    cost_row "\`ccommit -h\`" start start-ccommit "$(instructions "$ccommit" -h)" \
      "$(system_calls "$ccommit" -h)"
    cost_row "fake git alone" session session-fake-git \
      "$(in_repo instructions "$scratch/fakebin/git" commit -F "$message")" \
      "$(in_repo system_calls "$scratch/fakebin/git" commit -F "$message")"
    cost_row "ccommit piped session, fake git" session session-fake \
      "$(in_repo instructions "$ccommit")" "$(in_repo system_calls "$ccommit")"
    cost_row "\`git commit -F\`" session session-git \
      "$(committed instructions "$git" commit -q -F "$message")" \
      "$(committed system_calls "$git" commit -q -F "$message")"
    cost_row "ccommit piped session, real git" session session-ccommit \
      "$(committed instructions "$ccommit" <"$answers")" \
      "$(committed system_calls "$ccommit" <"$answers")"
    echo
    echo "What those kernel operations cost on this machine (medians of repeated loops):"
    echo
    echo "| operation | time |"
    echo "|---|---|"
    "$harness" probe
  } >>"$table"
fi
cat "$table"
echo "tables: $table; chart: $chart" >&2
