#!/usr/bin/env bash
# Installs what the 32-bit ARM cross build (the armhf preset) and scripts/cross-check.sh need,
# on top of what scripts/setup-deps.sh installs: Debian's armhf architecture beside the
# machine's own (multiarch), the armhf cross compilers, the armhf libraries the game links,
# and qemu-user to run the ARM programs. Only missing packages are installed; nothing is ever
# removed: the install is simulated first and refused if apt would take anything away.
# Run as root (otherwise it prints the commands to run).
#
# SDL_mixer's armhf development package is not installed: it needs libmad0-dev, which
# multiarch allows for one architecture only, so it would replace the build machine's own
# libsdl-mixer1.2-dev. The armhf run-time library is enough: the cross build takes the
# (architecture-independent) header from the native package and finds the library through
# cmake/armhf/pkgconfig/SDL_mixer.pc. SDL2_mixer (the runner, the tests) is taken the same
# way, through cmake/armhf/pkgconfig/SDL2_mixer.pc.
#
# usage: scripts/setup-cross.sh [--check]
#   --check  install nothing: exit 0 when everything is there, 1 (naming what is missing)
#            otherwise
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
[ "$check" = 1 ] || ./scripts/setup-deps.sh

packages=(
  crossbuild-essential-armhf qemu-user
  libsdl2-dev:armhf libsdl2-image-dev:armhf libsdl2-mixer-2.0-0:armhf
  libsdl1.2-compat-dev:armhf libsdl-image1.2-dev:armhf libsdl-mixer1.2:armhf
  libpng-dev:armhf libinih-dev:armhf libgtest-dev:armhf
)

have_armhf=0
if dpkg --print-foreign-architectures | grep -qx armhf; then
  have_armhf=1
fi

# shellcheck source=scripts/lib/debian-packages.sh
. scripts/lib/debian-packages.sh
missing_packages "${packages[@]}"

if [ "$have_armhf" = 1 ] && [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$check" = 1 ]; then
  [ "$have_armhf" = 1 ] || echo "the armhf architecture is not added" >&2
  ((${#missing[@]} == 0)) || echo "missing: ${missing[*]}" >&2
  exit 1
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "The ARM cross build needs Debian's armhf architecture and: ${missing[*]}" >&2
  echo "Set them up with:" >&2
  [ "$have_armhf" = 1 ] || echo "  sudo dpkg --add-architecture armhf" >&2
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt_options=(-o DPkg::Lock::Timeout=900 --no-install-recommends)
if [ "$have_armhf" = 0 ]; then
  echo "Adding the armhf architecture"
  dpkg --add-architecture armhf
fi
apt-get -o DPkg::Lock::Timeout=900 update

# An armhf library must be the very version of its amd64 twin, so apt may upgrade amd64
# packages along the way; it must never remove one.
removals=$(apt-get -s "${apt_options[@]}" install "${missing[@]}" | grep '^Remv ' || true)
if [ -n "$removals" ]; then
  echo "Installing ${missing[*]} would remove packages this machine has:" >&2
  echo "$removals" >&2
  echo "Nothing was installed." >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
apt-get -y "${apt_options[@]}" install "${missing[@]}"
