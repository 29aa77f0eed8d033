#!/usr/bin/env bash
# Installs the Debian packages the browser build needs: emscripten (the WebAssembly compiler,
# with node to run what it builds), dpkg-dev (apt-get source unpacks SDL 2's Debian sources
# with it) and chromium (the page's test drives it headless).
# Only missing packages are installed; run as root (or it prints the command to run).
#
# usage: scripts/setup-web.sh [--check]
#   --check  install nothing: list what is missing and exit 1 if anything is
set -euo pipefail

packages=(emscripten nodejs dpkg-dev chromium)

# shellcheck source=scripts/lib/debian-packages.sh
. "$(dirname "$0")/lib/debian-packages.sh"
missing_packages "${packages[@]}"
if [ "${1:-}" = --check ] && ((${#missing[@]})); then
  echo "missing: ${missing[*]}"
  exit 1
fi
[ "${1:-}" = --check ] || install_missing "The browser build"
