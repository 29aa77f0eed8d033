#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice: an optimised
# build, and a build with the address and undefined-behaviour sanitizers; then builds the
# Debian package and checks it with Lintian, and fuzzes.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
jobs="$(nproc)"

for preset in release asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j"$jobs"
done

# The Debian package: built from a temporary copy of the tree and checked with Lintian. The
# suite has just run in both builds above, so the package build skips it (nocheck).
echo "== Debian package"
./scripts/package.sh --nocheck

echo "== benchmark (short run)"
build/release/bench/arcwing_bench --benchmark_min_time=0.05

# ---- Fuzzing ----------------------------------------------------------------------------
# The libFuzzer targets (clang, address and undefined-behaviour sanitizers): first every
# saved regression case is replayed, then each target runs for a bounded time from its seeds
# in fuzz/corpus/. New corpus entries and any crash go to a temporary folder, never into the
# repository; a crash stops the script and its input is kept there for fuzz/regressions/.
fuzz_seconds="${ARCWING_FUZZ_SECONDS:-60}"
echo "== fuzz build (clang)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs"
fuzz_work="$(mktemp -d /tmp/arcwing-fuzz-XXXXXX)"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
shopt -s nullglob
for target in fuzz_game fuzz_script; do
  binary="build/fuzz/fuzz/$target"
  regressions=(fuzz/regressions/"$target"/*)
  if ((${#regressions[@]})); then
    echo "== fuzz $target: ${#regressions[@]} regression case(s)"
    "$binary" "${regressions[@]}"
  fi
  echo "== fuzz $target: ${fuzz_seconds} s"
  mkdir -p "$fuzz_work/$target/corpus"
  if ! "$binary" -max_total_time="$fuzz_seconds" -timeout=30 -print_final_stats=1 \
      -artifact_prefix="$fuzz_work/$target/" "$fuzz_work/$target/corpus" "fuzz/corpus/$target" \
      2> "$fuzz_work/$target/log"; then
    tail -n 60 "$fuzz_work/$target/log"
    echo "fuzz $target failed; the input is in $fuzz_work/$target/ (copy it into fuzz/regressions/$target/)"
    exit 1
  fi
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::(number_of_executed_units|average_exec_per_sec))' \
    "$fuzz_work/$target/log" || true
done
rm -rf "$fuzz_work"

# ---- 32-bit ARM -------------------------------------------------------------------------
# The ARM build checked against this one (docs/platforms.md): scripts/setup-cross.sh installs
# the cross toolchain and qemu where they are missing (as root; otherwise it names what to
# install and the test command fails), then the console's program, the runner on SDL 2 and on
# SDL 1.2 and the test program are built for ARM and played under qemu-arm.
echo "== 32-bit ARM cross-check"
./scripts/setup-cross.sh
ARCWING_JOBS="$jobs" ./scripts/cross-check.sh

# ---- WebAssembly ------------------------------------------------------------------------
# The browser build, checked against this one (docs/platforms.md): scripts/build-web.sh
# installs emscripten and chromium where they are missing (scripts/setup-web.sh), builds SDL 2
# and the other libraries for WebAssembly once into ~/.cache/arcwing, then the game; the
# WebAssembly runner under node must play every golden replay as the native one does.
echo "== WebAssembly check"
ARCWING_JOBS="$jobs" ./scripts/web-check.sh
# The page itself in headless Chromium, against the native runner.
echo "== the page in headless Chromium"
ARCWING_JOBS="$jobs" ./scripts/web-page-check.sh
