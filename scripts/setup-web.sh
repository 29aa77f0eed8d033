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

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "${1:-}" = --check ]; then
  echo "missing: ${missing[*]}"
  exit 1
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "The browser build needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update
apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
