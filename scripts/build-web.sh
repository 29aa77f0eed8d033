#!/usr/bin/env bash
# Builds Arcwing for the browser, into build/web (the web preset's tree):
#   build/web/site/             the page: index.html, arcwing.js, arcwing.wasm and
#                               arcwing.data (the pictures and sounds); copy the folder to any
#                               static web host
#   build/web/arcwing-replay.js the headless runner for node (scripts/web-check.sh runs it):
#                               node build/web/arcwing-replay.js --input FILE --frames N ...
# The libraries (SDL 2 and the rest, compiled for WebAssembly from Debian's sources) are built
# the first time into ~/.cache/arcwing and reused after (scripts/web-deps.sh).
#
# usage: scripts/build-web.sh [TARGET...]   (default: everything)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${ARCWING_JOBS:-$(nproc)}"

./scripts/setup-web.sh
deps=$(ARCWING_JOBS="$jobs" ./scripts/web-deps.sh | tail -n 1)

# emcc's optimiser runs acorn, which Debian keeps in node's system folder.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# A new set of libraries (a new key) is a fresh configuration: pkg-config's findings are kept
# in the cache.
cache=build/web/CMakeCache.txt
if [ -f "$cache" ] && ! grep -qxF "ARCWING_WEB_DEPS:PATH=$deps" "$cache"; then
  rm -f "$cache"
fi
cmake --preset web -DARCWING_WEB_DEPS="$deps" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build --preset web -j"$jobs" "${targets[@]}"
