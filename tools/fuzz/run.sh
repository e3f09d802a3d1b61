#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer (clang-16, libclang-rt-16-dev), each for
# its share of SECONDS, then replays the whole corpus through the normal build's test of the
# readers (build/tests/fuzz_case_tests, built with scripts/build). The corpus stays in
# build-fuzz/corpus/<reader>, crashes in build-fuzz/artifacts/.
# Usage: tools/fuzz/run.sh SECONDS [reader ...]   TESSALY_FUZZ_JOBS workers per reader (1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
total="${1:?usage: tools/fuzz/run.sh SECONDS [reader ...]}"
shift
out="$root/build-fuzz"
readers=("$@")
[ "${#readers[@]}" -gt 0 ] || readers=(cloud_wire jwt)
jobs="${TESSALY_FUZZ_JOBS:-1}"

CC=clang-16 CXX=clang++-16 cmake -S "$root/tools/fuzz" -B "$out" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" --parallel "$jobs"
mkdir -p "$out/artifacts"

export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
share=$((total / ${#readers[@]}))
fork=()
[ "$jobs" -gt 1 ] && fork=(-fork="$jobs")
status=0
for reader in "${readers[@]}"; do
  corpus="$out/corpus/$reader"
  mkdir -p "$corpus"
  cp -n "$root/tools/fuzz/seeds/$reader/"* "$corpus/" 2>/dev/null || true
  echo "== $reader, ${share}s on $jobs worker(s)"
  # Over 10 s for one input is a hang; 1 MB is the largest answer timed.
  if ! "$out/fuzz_$reader" -max_total_time="$share" -timeout=10 -rss_limit_mb=4096 \
      -max_len=1048576 -len_control=1000 -detect_leaks=0 -print_final_stats=1 \
      -artifact_prefix="$out/artifacts/$reader-" "${fork[@]}" "$corpus" >"$out/$reader.log" 2>&1; then
    tail -40 "$out/$reader.log"
    status=1
  fi
  grep -E "^#[0-9]+.*(DONE|pulse)|stat::number_of_executed_units|stat::average_exec_per_sec" \
    "$out/$reader.log" | tail -3 || true
  echo "   corpus: $(find "$corpus" -type f | wc -l) inputs"
done

replay="$root/build/tests/fuzz_case_tests"
if [ -x "$replay" ]; then
  echo "== replay of the corpus through $replay"
  QT_QPA_PLATFORM=offscreen TESSALY_FUZZ_CORPUS="$out/corpus" "$replay" || status=1
else
  echo "run.sh: $replay is not built; build the tree (scripts/build) to replay the corpus" >&2
  status=1
fi
exit "$status"
