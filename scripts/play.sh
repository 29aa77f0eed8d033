#!/usr/bin/env bash
# Installs what is missing, builds Arcwing (pictures and sounds included) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
cd build/release/assets
exec ../arcwing "$@"
