#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ and runs each one for a bounded time, starting
# from its seed corpus in fuzz/corpus/<target>/ (which is only read; new inputs go to
# build-fuzz/corpus/<target>/). A finding stops that target, is saved under
# build-fuzz/findings/ and fails the run.
# Usage: fuzz/run.sh [seconds-per-target]   (default 10; CI uses the default)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
tools/ensure-packages.sh clang-14 libclang-rt-14-dev cmake make unicode-data \
  libtomlplusplus-dev nlohmann-json3-dev libyaml-dev

cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j2 --target fuzz_targets >/dev/null

# target, longest input, extra options
targets=(
  "options 2048 -dict=fuzz/options.dict"
  "quote 2048"
  "trim 4096"
  "number 256"
  "reader 16384"
  "type 12288 -dict=fuzz/type.dict"
  "compose 16384 -dict=fuzz/check.dict"
  "check 65536 -dict=fuzz/check.dict"
  "editor 4096 -dict=fuzz/editor.dict"
  "toml_contract 8192 -dict=fuzz/contract.dict"
  "json_contract 8192 -dict=fuzz/contract.dict"
  "yaml_contract 8192 -dict=fuzz/contract.dict"
)
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p build-fuzz/findings build-fuzz/logs
failed=()
total=0
for entry in "${targets[@]}"; do
  read -r name max_len extra <<<"$entry"
  mkdir -p "build-fuzz/corpus/$name"
  log="build-fuzz/logs/$name.log"
  status=0
  # shellcheck disable=SC2086
  "build-fuzz/fuzz_$name" "build-fuzz/corpus/$name" "fuzz/corpus/$name" \
    -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$name-" $extra \
    >"$log" 2>&1 </dev/null || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  printf '%-8s %10s runs  %5s edges  %s\n' "$name" "${runs:-?}" "${coverage:-?}" \
    "$([ "$status" -eq 0 ] && echo ok || echo "FAILED (status $status)")"
  total=$((total + ${runs:-0}))
  if [ "$status" -ne 0 ]; then
    failed+=("$name")
    grep -E -A30 'property failed|ERROR: |runtime error|SUMMARY' "$log" | head -60 || tail -40 "$log"
  fi
done
echo "fuzzing: ${#targets[@]} targets, $total runs in all"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in build-fuzz/findings/, logs in build-fuzz/logs/)"
  exit 1
fi
