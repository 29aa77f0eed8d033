#!/usr/bin/env bash
# Builds the browser version (scripts/build-web.sh) and serves it on this machine only, at
# http://127.0.0.1:8000/ (ARCWING_WEB_PORT changes the port). build/web/site is plain files:
# copy it to any static web host to put the game online.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build-web.sh arcwing-web
port="${ARCWING_WEB_PORT:-8000}"
echo "Arcwing is served at http://127.0.0.1:$port/ (Ctrl+C stops it)"
exec python3 -m http.server --bind 127.0.0.1 --directory build/web/site "$port"
