#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice: an optimised
# build, and a build with the address and undefined-behaviour sanitizers.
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

echo "== benchmark (short run)"
build/release/bench/arcwing_bench --benchmark_min_time=0.05
