#!/usr/bin/env bash
# Fuzzes every reader of outside input (tools/fuzz/readers.txt) with libFuzzer (clang-16,
# libclang-rt-16-dev) for SECONDS each, readers side by side, then replays the whole corpus
# through the normal build's test of the readers (tests/fuzz_case_tests of build/, else of
# build-h/; TESSALY_BUILD_DIR names another). Prints per reader its executions, coverage and
# findings. The corpus stays in build-fuzz/corpus/<reader>, findings in build-fuzz/artifacts/,
# each reader's log in build-fuzz/<reader>.log. The fuzzers run at the lowest priority.
# Usage: tools/fuzz/run.sh SECONDS [reader ...]
#        tools/fuzz/run.sh --planted [reader ...]   each reader's copy with a planted fault must
#                                                   crash within a minute
# TESSALY_FUZZ_AT_ONCE readers side by side (the machine's cores); TESSALY_FUZZ_JOBS workers
# per reader (1); TESSALY_JOBS compile jobs (3).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
total="${1:?usage: tools/fuzz/run.sh SECONDS|--planted [reader ...]}"
shift
out="$root/build-fuzz"
readers=("$@")
if [ "${#readers[@]}" -eq 0 ]; then
  if [ "$total" = "--planted" ]; then
    readers=(cloud_wire jwt gateway identity contract config lesson_text outbox error_bodies
      whole_numbers zovu_amounts calendar_entry kid_home)
  else
    mapfile -t readers < <(grep -E '^[a-z_]+$' "$root/tools/fuzz/readers.txt")
  fi
fi
jobs="${TESSALY_FUZZ_JOBS:-1}"
atOnce="${TESSALY_FUZZ_AT_ONCE:-$(nproc)}"

CC=clang-16 CXX=clang++-16 cmake -S "$root/tools/fuzz" -B "$out" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" --parallel "${TESSALY_JOBS:-3}"
mkdir -p "$out/artifacts"
# Freed memory stays with the allocator: giving it back to the system mid-run stalled one
# input for 13 s on a loaded machine, a hang that was not the reader's. A smaller quarantine of
# freed memory keeps every reader side by side within the machine's memory.
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:allocator_release_to_os_interval_ms=-1:quarantine_size_mb=64"

if [ "$total" = "--planted" ]; then
  status=0
  for reader in "${readers[@]}"; do
    corpus="$(mktemp -d)"
    cp "$root/tools/fuzz/seeds/$reader/"* "$corpus/"
    start=$(date +%s)
    if nice -n 19 "$out/fuzz_planted_$reader" -max_total_time=60 -timeout=10 -detect_leaks=0 \
        -artifact_prefix="$corpus/" "$corpus" >"$out/planted_$reader.log" 2>&1; then
      echo "$reader: the planted fault was not found in 60 s"
      status=1
    else
      echo "$reader: the planted fault found in $(($(date +%s) - start)) s"
    fi
    rm -rf "$corpus"
  done
  exit "$status"
fi

share="$total"
fork=()
[ "$jobs" -gt 1 ] && fork=(-fork="$jobs")

fuzz() {
  local reader="$1" corpus="$out/corpus/$1"
  mkdir -p "$corpus"
  cp -n "$root/tools/fuzz/seeds/$reader/"* "$corpus/" 2>/dev/null || true
  # Over 10 s for one input is a hang; 1 MB is the largest answer timed.
  if ! nice -n 19 "$out/fuzz_$reader" -max_total_time="$share" -timeout=10 -rss_limit_mb=4096 \
      -max_len=1048576 -len_control=1000 -detect_leaks=0 -print_final_stats=1 \
      -artifact_prefix="$out/artifacts/$reader-" "${fork[@]}" "$corpus" >"$out/$reader.log" 2>&1; then
    { echo "== $reader failed"; tail -40 "$out/$reader.log"; } >&2
    return 1
  fi
  local coverage findings
  coverage="$(grep -oE "cov: [0-9]+ ft: [0-9]+" "$out/$reader.log" | tail -1)"
  findings="$(find "$out/artifacts" -name "$reader-*" -type f | wc -l)"
  # One write per reader, so the readers that end together do not interleave their lines.
  local report
  report="== $reader, ${share}s on $jobs worker(s), corpus $(find "$corpus" -type f | wc -l) inputs, ${coverage:-cov: ?}, findings kept: $findings"
  report+=$'\n'"$(grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb" \
    "$out/$reader.log" || true)"
  echo "$report"
}

status=0
running=()
for reader in "${readers[@]}"; do
  fuzz "$reader" &
  running+=($!)
  if [ "${#running[@]}" -ge "$atOnce" ]; then
    wait "${running[0]}" || status=1
    running=("${running[@]:1}")
  fi
done
for pid in "${running[@]}"; do
  wait "$pid" || status=1
done

build="${TESSALY_BUILD_DIR:-$root/build}"
[ -n "${TESSALY_BUILD_DIR:-}" ] || [ -x "$build/tests/fuzz_case_tests" ] || build="$root/build-h"
replay="$build/tests/fuzz_case_tests"
if [ -x "$replay" ]; then
  echo "== replay of the corpus through $replay"
  QT_QPA_PLATFORM=offscreen TESSALY_FUZZ_CORPUS="$out/corpus" "$replay" || status=1
else
  echo "run.sh: $replay is not built; build the tree (scripts/build) to replay the corpus" >&2
  status=1
fi
exit "$status"
