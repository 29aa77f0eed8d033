#!/usr/bin/env bash
# The page in headless Chromium (tests/web/page_check.js): title, coin and start, the ship
# moving and firing, a played game's recording downloaded and replayed natively, the player's
# files kept over a reload, a golden replay watched to its checkpoints, and the canvas against
# the native runner's screenshot. Then the page against a private score service
# (tests/web/online_check.js): a game played to its game over, sent after its initials, its
# verdict, its row in the online table and the row's "watch" link followed (skipped, saying
# so, where PostgreSQL or the service is not built). Builds what it needs first (the web
# build uses the cache).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${ARCWING_JOBS:-$(nproc)}"
mkdir -p build
log=build/web-page-check-build.log
targets=(--target arcwing-replay)
# The score service is built where its libraries are installed.
if { cmake --preset release && cmake --build --preset release --target help; } 2>/dev/null |
  grep -q 'arcwing-scored$'; then
  targets+=(--target arcwing-scored --target arcwing-verifier --target assets)
fi
if ! { cmake --preset release &&
  cmake --build --preset release -j"$jobs" "${targets[@]}" &&
  ARCWING_JOBS="$jobs" ./scripts/build-web.sh arcwing-web; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "web-page-check: a build failed (all of its output is in $log)"
  exit 1
fi
status=0
node tests/web/page_check.js build/release/tools/replay/arcwing-replay || status=1
node tests/web/online_check.js build/release || status=1
exit $status
