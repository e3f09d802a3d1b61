#!/usr/bin/env bash
# Fuzzes the report reader's frame, MIME type and documents with libFuzzer (clang-14 and
# libclang-rt-14-dev from Debian), then replays the corpus through the built program.
# Usage: tools/scanner_fuzz/run.sh [seconds with the synthetic engine] [seconds with Tesseract]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
synthetic="${1:-600}"
real="${2:-300}"
out="$root/build-fuzz"
corpus="$out/corpus"
reader="$root/build/bin/data/school_reader"

CC=clang-14 CXX=clang++-14 cmake -S "$root/tools/scanner_fuzz" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out"
mkdir -p "$corpus" "$out/artifacts"
"$out/make_seeds" "$corpus"

export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
common=(-timeout=60 -rss_limit_mb=6144 -max_len=262144 -detect_leaks=0 -print_final_stats=1
        -artifact_prefix="$out/artifacts/")
jobs="$(nproc)"
[ "$jobs" -gt 4 ] && jobs=4

echo "== synthetic engine, ${synthetic}s on $jobs workers"
"$out/fuzz_scanner" "${common[@]}" -max_total_time="$synthetic" -fork="$jobs" "$corpus" 2>"$out/synthetic.log" || {
  tail -40 "$out/synthetic.log"; exit 1; }
grep -E "^#[0-9]+:" "$out/synthetic.log" | tail -1 || true

echo "== Tesseract, ${real}s on $jobs workers"
(cd "$reader" && SCANNER_FUZZ_ENGINE=tesseract OMP_THREAD_LIMIT=1 "$out/fuzz_scanner" "${common[@]}" \
   -max_total_time="$real" -fork="$jobs" "$corpus" 2>"$out/tesseract.log") || {
  tail -40 "$out/tesseract.log"; exit 1; }
grep -E "^#[0-9]+:" "$out/tesseract.log" | tail -1 || true

echo "== replay of the corpus through $reader/tessaly_scanner"
"$out/scanner_fuzz_replay" "$reader/tessaly_scanner" "$corpus"
