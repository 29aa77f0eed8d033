#!/usr/bin/env bash
# Installs the Debian packages Arcwing needs to build, play and test.
# Only missing packages are installed; run as root (or it prints the command to run).
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang clang-format libclang-rt-dev
  # The game, the desktop program and the tools use SDL 2; the handheld-console variant is
  # still built against SDL 1.2, as the console has it.
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libsdl1.2-compat-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
  # What SDL 2's renderer draws with on a player's machine (and under Xvfb): Mesa's GL and EGL.
  libgl1-mesa-dri libegl-mesa0 libegl1 libgl1
  libpng-dev libinih-dev libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-apps x11-utils
  imagemagick
  # Installing and packaging: the Debian package build, Lintian, the validators of the
  # desktop entry, the AppStream metadata and the manual page, and the install test's tools.
  debhelper dpkg-dev fakeroot lintian desktop-file-utils appstream man-db groff-base
  strace file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Arcwing needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
