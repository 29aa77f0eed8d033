#!/usr/bin/env bash
# Measures Arcwing against its frame budget and prints one table (Markdown):
#   headless frames per second over the autopilot's whole game (logic only, drawn, drawn and
#   flipped onto SDL's dummy display); instructions per frame of the heaviest frames under
#   callgrind, without presenting, with SDL's flip and in each desktop presentation;
#   allocations during play; start-up time to the first title frame; stage-load time; and the
#   frame-interval jitter of the desktop game under Xvfb.
#
# usage: scripts/benchmark.sh [--jitter-seconds N]   (default 20; 0 skips the desktop run)
# Needs the release build's dependencies, plus valgrind, Xvfb and xdotool for those rows.
set -euo pipefail
cd "$(dirname "$0")/.."
jitter_seconds=20
while [ $# -gt 0 ]; do
  case "$1" in
    --jitter-seconds) jitter_seconds=$2; shift 2 ;;
    *) echo "usage: $0 [--jitter-seconds N]" >&2; exit 2 ;;
  esac
done

cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" \
  --target arcwing arcwing_bench arcwing-frame-cost arcwing-alloc-count >/dev/null
build=build/release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rows=()
row() { rows+=("| $1 | $2 | $3 |"); }

# Google Benchmark: whole game, start-up, stage load (CSV; user counters are the last columns).
"$build/bench/arcwing_bench" --benchmark_filter='WholeGame|StartUp|StageLoad' \
  --benchmark_min_time=2 --benchmark_format=csv 2>/dev/null >"$work/bench.csv"
bench() {  # name pattern, column: time or fps
  awk -F, -v pat="$1" -v col="$2" 'NR > 1 && index($1, pat) {
      if (col == "fps") printf "%.0f", $11; else printf "%.1f %s", $3, $5; exit }' "$work/bench.csv"
}
for mode in LogicOnly Drawn Presented; do
  fps=$(bench "BM_WholeGame$mode/" fps)
  target="-"
  [ "$mode" = LogicOnly ] && target=">= 60,000 frames/s (1,000x)"
  row "Headless whole autopilot game, $mode" "$fps frames/s ($((fps / 60))x real time)" "$target"
done

# Callgrind: every measured frame is its own dump, counted on the game's thread only (the
# mixer's thread runs in bursts of its own); the worst frame and the median are the figures.
frame_cost() {  # scenario --frames N [--present | --presentation NAME]
  rm -f "$work"/cg.*
  valgrind --tool=callgrind --instr-atstart=no --separate-threads=yes \
    --callgrind-out-file="$work/cg.%p" "$build/bench/arcwing-frame-cost" "$@" >/dev/null 2>&1
  grep -h '^totals:' "$work"/cg.*.*-01 | awk '{ print $2 }' | sort -n |
    awk '{ v[NR] = $1 } END { printf "%d max, %d median over %d frames", v[NR], v[int((NR + 1) / 2)], NR }'
}
if command -v valgrind >/dev/null; then
  for scenario in "stage2-pattern4 100" "stage1-pattern1 110"; do
    read -r name frames <<<"$scenario"
    row "Instructions per frame, $name" "$(frame_cost "$name" --frames "$frames")" "-"
    row "Instructions per frame, $name, with SDL's flip of the 16-bit screen" \
      "$(frame_cost "$name" --frames "$frames" --present)" "-"
    for presentation in upright upright-other wide; do
      row "Instructions per frame, $name, presented $presentation" \
        "$(frame_cost "$name" --frames "$frames" --presentation "$presentation")" \
        "< 1,600,000 (handheld: 3,300,000)"
    done
  done
fi

# Allocations inside the frames from the first play frame to the end of the game.
for mode in "" --logic-only --present; do
  line=$("$build/tools/replay/arcwing-alloc-count" $mode 2>/dev/null || true)
  row "Allocations during play${mode:+ ($mode)}" \
    "$(awk '{ printf "%d new, %d malloc over %d frames", $6, $8, $2 }' <<<"$line")" "0"
done

row "Start-up to the first title frame" "$(bench BM_StartUpToFirstTitleFrame time)" "-"
row "Stage load, stage 1" "$(bench BM_StageLoad/1 time)" "-"
row "Stage load, stage 2" "$(bench BM_StageLoad/2 time)" "-"

if [ "$jitter_seconds" -gt 0 ] && command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  read -r frames median p99 worst drift late cpu < <(scripts/frame-jitter.sh "$build/arcwing" \
    "$build/assets" "$jitter_seconds" "$work/jitter")
  row "Desktop frame interval under Xvfb, ${jitter_seconds} s ($frames frames)" \
    "median $median ms, p99 $p99 ms, worst $worst ms, $late late" "p99 within 16.67 +- 1 ms"
  row "Desktop drift over ${jitter_seconds} s" "$drift ms" "none"
  row "Desktop processor time per frame" "$cpu ms" "-"
fi

echo "Machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| Measure | Result | Target |"
echo "|---|---|---|"
printf '%s\n' "${rows[@]}"
