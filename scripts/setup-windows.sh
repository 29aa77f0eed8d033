#!/usr/bin/env bash
# Installs the Debian packages the 64-bit Windows build and its check need: the mingw-w64
# cross compilers in their POSIX-threads variant (the win32-threads one has no std::thread),
# Wine to run what they build, dpkg-dev (apt-get source unpacks the libraries' Debian sources
# with it), zip for the player's archive, and Xvfb for the desktop program's check.
# Only missing packages are installed; run as root (or it prints the command to run).
#
# usage: scripts/setup-windows.sh [--check]
#   --check  install nothing: list what is missing and exit 1 if anything is
set -euo pipefail

packages=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev zip unzip
  xvfb xauth)

# shellcheck source=scripts/lib/debian-packages.sh
. "$(dirname "$0")/lib/debian-packages.sh"
missing_packages "${packages[@]}"
if [ "${1:-}" = --check ]; then
  if ((${#missing[@]})); then
    echo "missing: ${missing[*]}"
    exit 1
  fi
  exit 0
fi
install_missing "The Windows build"
