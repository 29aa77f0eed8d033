#!/usr/bin/env bash
# The page in headless Chromium (tests/web/page_check.js): title, coin and start, the ship
# moving and firing, a played game's recording downloaded and replayed natively, the player's
# files kept over a reload, a golden replay watched to its checkpoints, and the canvas against
# the native runner's screenshot. Builds what it needs first (the web build uses the cache).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${ARCWING_JOBS:-$(nproc)}"
mkdir -p build
log=build/web-page-check-build.log
if ! { cmake --preset release &&
  cmake --build --preset release -j"$jobs" --target arcwing-replay &&
  ARCWING_JOBS="$jobs" ./scripts/build-web.sh arcwing-web; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "web-page-check: a build failed (all of its output is in $log)"
  exit 1
fi
node tests/web/page_check.js build/release/tools/replay/arcwing-replay
