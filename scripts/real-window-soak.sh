#!/usr/bin/env bash
# Runs each real-window test (the game in a virtual X display) many times in a row while the
# sanitizer build's unit tests run over and over beside it, as a busy machine would, and
# reports each test's failures and its slowest and median run. Failing runs' output is kept.
# usage: scripts/real-window-soak.sh [RUNS [BUILD [REGEX]]]
#   (defaults: 20 runs, build/asan, every real-window test; REGEX picks some of them)
# The builds must exist (cmake --build --preset asan); the unit tests beside always come
# from build/asan.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
build=${2:-build/asan}
only=${3:-.}
case $runs in '' | *[!0-9]*) echo "usage: $0 [RUNS [BUILD [REGEX]]]" >&2; exit 2 ;; esac
for dir in "$build" build/asan; do
  [ -f "$dir/CTestTestfile.cmake" ] || { echo "$0: no tests in $dir; build it first" >&2; exit 2; }
done
out=$(mktemp -d /tmp/arcwing-soak-XXXXXX)
real_window='UnderXvfb$|^Install\.'

# The load: the sanitizer unit tests, round after round, until the soak is done (unless
# ARCWING_SOAK_BESIDE=0: another run of the suite is the load).
[ "${ARCWING_SOAK_BESIDE:-1}" = 0 ] || (
  round=0
  while :; do
    round=$((round + 1))
    ctest --test-dir build/asan -E "$real_window" -j2 >"$out/beside-$round.log" 2>&1 || true
    echo "$round" >"$out/beside-rounds"
  done
) &
beside=$!
trap 'pkill -P "$beside" 2>/dev/null; kill "$beside" 2>/dev/null || true' EXIT

mapfile -t tests < <(ctest --test-dir "$build" -N -R "$real_window" | sed -n 's/^ *Test *#[0-9]*: //p' | grep -E -- "$only")
failed=0
printf '%-70s %5s %6s %9s %9s\n' test runs failed slowest median
for test in "${tests[@]}"; do
  times=()
  failures=0
  for i in $(seq "$runs"); do
    log="$out/$test-$i.log"
    if ctest --test-dir "$build" -R "^${test}\$" --output-on-failure >"$log" 2>&1; then
      rm -f "$log.failed"
    else
      failures=$((failures + 1))
      mv "$log" "$log.failed"
      log="$log.failed"
    fi
    times+=("$(sed -n 's/.* \([0-9.]*\) sec$/\1/p' "$log" | head -n 1)")
  done
  sorted=$(printf '%s\n' "${times[@]}" | sort -g)
  slowest=$(tail -n 1 <<<"$sorted")
  median=$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")
  printf '%-70s %5s %6s %8ss %8ss\n' "$test" "$runs" "$failures" "$slowest" "$median"
  failed=$((failed + failures))
done
echo "rounds of the sanitizer unit tests beside: $(cat "$out/beside-rounds" 2>/dev/null || echo 0) finished"
echo "logs: $out"
[ "$failed" -eq 0 ]
