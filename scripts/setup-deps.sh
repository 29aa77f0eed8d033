#!/usr/bin/env bash
# Installs the Debian packages Arcwing needs to build, play and test.
# Only missing packages are installed; run as root (or it prints the command to run).
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang clang-format libclang-rt-dev
  # The game, the desktop program and the tools use SDL 2; the handheld-console variant is
  # still built against SDL 1.2, as the console has it.
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  # SDL2_mixer's FluidSynth takes JACK from either jackd; jackd2's library is the one that can
  # sit beside its armhf twin for the ARM cross build (scripts/setup-cross.sh).
  libjack-jackd2-dev
  libsdl1.2-compat-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
  # What SDL 2's renderer draws with on a player's machine (and under Xvfb): Mesa's GL and EGL.
  libgl1-mesa-dri libegl-mesa0 libegl1 libgl1
  libpng-dev libinih-dev libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-apps x11-utils
  imagemagick
  # Installing and packaging: the Debian package build, Lintian, the validators of the
  # desktop entry, the AppStream metadata and the manual page, and the install test's tools.
  debhelper dpkg-dev fakeroot lintian desktop-file-utils appstream man-db groff-base
  strace file
  # The fault-injection test checks the files it leaves and sends the window its close.
  python3
  # The score service: its database, the C++ client of it, the HTTP library.
  postgresql libpq-dev libpqxx-dev libcpp-httplib-dev libssl-dev curl
  # The desktop program's HTTP client, for sending games to a score service.
  libcurl4-openssl-dev
)

# shellcheck source=scripts/lib/debian-packages.sh
. "$(dirname "$0")/lib/debian-packages.sh"
missing_packages "${packages[@]}"
install_missing Arcwing
