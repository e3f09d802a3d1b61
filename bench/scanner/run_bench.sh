#!/usr/bin/env bash
# Times the report reader against the tesseract command-line program on the same rendered page
# (same languages, page segmentation, engine mode and resolution), then a dense 12-page PDF end
# to end. Needs a built tree (scripts/build) and the packages tesseract-ocr and time.
# Usage: bench/scanner/run_bench.sh [repetitions]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
reps="${1:-5}"
reader_dir="$root/build/bin/data/school_reader"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$root/build/bench/bench_scanner_documents" "$work" 2>/dev/null

# Prints "<seconds> <peak KiB>" for one run of the command given.
measure() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || {
    echo "failed: $*" >&2
    cat "$work/stderr" >&2
    exit 1
  }
  cat "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

cd "$reader_dir"
export OMP_THREAD_LIMIT=1
: >"$work/scanner"
: >"$work/cli"
for _ in $(seq "$reps"); do
  # Interleaved, so that both see the same machine state.
  measure ./tessaly_scanner image/png <"$work/page1.frame" >>"$work/scanner"
  measure tesseract --tessdata-dir tessdata "$work/page1.png" - -l eng+afr --oem 1 --psm 11 --dpi 200 >>"$work/cli"
done
s_wall=$(cut -d' ' -f1 "$work/scanner" | median)
c_wall=$(cut -d' ' -f1 "$work/cli" | median)
s_mem=$(cut -d' ' -f2 "$work/scanner" | median)
c_mem=$(cut -d' ' -f2 "$work/cli" | median)
echo "one dense page (median of $reps, OMP_THREAD_LIMIT=1):"
printf '  tessaly_scanner  %6.2f s  %7d KiB peak\n' "$s_wall" "$s_mem"
printf '  tesseract CLI    %6.2f s  %7d KiB peak\n' "$c_wall" "$c_mem"
awk -v s="$s_wall" -v c="$c_wall" 'BEGIN { printf "  wall time ratio  %6.3f\n", s / c }'

echo "dense 12-page PDF end to end (one run each):"
read -r wall mem < <(measure ./tessaly_scanner application/pdf <"$work/report.frame")
printf '  OMP_THREAD_LIMIT=1      %6.2f s  %7d KiB peak\n' "$wall" "$mem"
unset OMP_THREAD_LIMIT
read -r wall mem < <(measure ./tessaly_scanner application/pdf <"$work/report.frame")
printf '  no OMP_THREAD_LIMIT     %6.2f s  %7d KiB peak\n' "$wall" "$mem"
