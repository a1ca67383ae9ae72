#!/usr/bin/env bash
# Counts instructions and cache misses under callgrind, which do not depend on the machine's load,
# and fails when one goes past its budget in scripts/perf-budget.txt (a 5 % change shows: repeated
# runs give the same counts). Three workloads, from a release build of their own (build/perf):
#   stamp           256 stamps of the spray can's brush on a chair leg (PaintBench PerfCountStamps;
#                   only CountedStamps is counted)
#   painting-frames 30 frames spraying across twelve parts with change counters (PaintBench
#                   PerfCountPaintingFrames; only CountedPaintingFrames)
#   level           the whole run of one autoplayed level (velmora --autoplay 1 --seed 3)
# Callgrind runs no AVX-512, so stamps run the AVX2 kernel (or the portable one where there is no
# AVX2: then the counts are not the budget's, and the script says so).
#
#   scripts/perf-count.sh            count and check against the budgets
#   scripts/perf-count.sh --update   count and store the counts plus 10 % as the new budgets
set -euo pipefail
cd "$(dirname "$0")/.."
update=0
[ "${1:-}" = "--update" ] && update=1
budget_file=scripts/perf-budget.txt
build=${PERF_BUILD:-build/perf}
margin=10 # percent above the stored counts

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON \
  ${VELMORA_WERROR:+-DVELMORA_WERROR=$VELMORA_WERROR} >/dev/null
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
cmake --build "$build" -j "$jobs" --target velmora PaintBench

# A fixed folder: the counts of a run depend on the length of the paths it is given.
out=$build/perf-count
rm -rf "$out" && mkdir -p "$out"
cache=(--I1=32768,8,64 --D1=49152,12,64 --LL=1048576,16,64)

# name, then the function to count (empty: the whole run), then the command
count() {
  local name=$1 toggle=$2
  shift 2
  local file="$out/$name.out" extra=()
  [ -n "$toggle" ] && extra=(--toggle-collect="$toggle")
  valgrind --tool=callgrind --cache-sim=yes "${cache[@]}" "${extra[@]}" --callgrind-out-file="$file" \
    "$@" >"$out/$name.log" 2>&1 || { cat "$out/$name.log"; echo "perf-count: $name failed to run"; exit 1; }
  # events: Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw
  awk -v name="$name" '/^(summary|totals):/ {
      print name, "instructions", $2; print name, "I1-misses", $5; print name, "D1-misses", $6 + $7;
      print name, "LL-misses", $8 + $9 + $10; exit }' "$file" >>"$out/counts.txt"
}

kernel=$("$build/PaintBench" --benchmark_filter='^PerfCountStamps/' 2>/dev/null | grep -o 'avx2\|portable' | head -1)
count stamp '*CountedStamps*' "$build/PaintBench" --benchmark_filter='^PerfCountStamps/'
count painting-frames '*CountedPaintingFrames*' "$build/PaintBench" --benchmark_filter='^PerfCountPaintingFrames/'
count level '' "$build/velmora" --autoplay 1 --seed 3 --settings "$out/settings.json" --analytics "$out/analytics.jsonl"

if [ "$update" -eq 1 ]; then
  {
    echo "# Budgets for scripts/perf-count.sh: the counts of $(date -u +%Y-%m-%d) plus $margin %, stamps with"
    echo "# the $kernel kernel. Store new ones with: scripts/perf-count.sh --update"
    echo "kernel $kernel"
    awk -v m="$margin" '{ printf "%s %s %d\n", $1, $2, $3 * (100 + m) / 100 }' "$out/counts.txt"
  } >"$budget_file"
  echo "perf-count: budgets stored in $budget_file (counts + $margin %):"
  column -t "$out/counts.txt"
  exit 0
fi

[ -f "$budget_file" ] || { echo "perf-count: no $budget_file; store one with --update"; exit 1; }
budget_kernel=$(awk '$1 == "kernel" { print $2 }' "$budget_file")
if [ "$budget_kernel" != "$kernel" ]; then
  echo "perf-count: the budgets are for the $budget_kernel kernel, this machine runs $kernel: not checked"
  column -t "$out/counts.txt"
  exit 0
fi
awk 'NR == FNR { if ($1 !~ /^#/ && $1 != "kernel") budget[$1 " " $2] = $3; next }
     { key = $1 " " $2; b = budget[key]
       if (b == "") { printf "%-16s %-13s %14d   no budget\n", $1, $2, $3; missing = 1; next }
       verdict = $3 <= b ? "ok" : "OVER BUDGET"
       printf "%-16s %-13s %14d   budget %14d  %5.1f %%  %s\n", $1, $2, $3, b, 100.0 * $3 / b, verdict
       if ($3 > b) failed = 1 }
     END { if (failed) { print "perf-count: over budget (a deliberate cost? store new budgets with --update)"; exit 1 }
           if (missing) { print "perf-count: counts without a budget; store them with --update"; exit 1 } }' \
  "$budget_file" "$out/counts.txt"
