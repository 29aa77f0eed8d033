#!/usr/bin/env bash
# Builds Arcwing for 64-bit Windows on this Debian machine, into build/windows (the windows
# preset's tree), and packs what a player unpacks and plays:
#   build/windows/arcwing-<version>-win64.zip   one folder: arcwing.exe (the game),
#       arcwing-replay.exe (the headless runner), the DLLs they need (stripped), data\ (the
#       pictures and sounds, found beside the program), the licences and how to play
# The compilers and Wine come from scripts/setup-windows.sh; the libraries (SDL 2 and the
# rest, compiled from Debian's sources) are built the first time into ~/.cache/arcwing and
# reused after (scripts/windows-deps.sh). Programs of this build that run during it (the
# asset generator) run under Wine, in a Wine folder of the build's own (build/windows/wine).
#
# usage: scripts/build-windows.sh [TARGET...]   (default: everything, then the zip)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${ARCWING_JOBS:-$(nproc)}"
started=$(date +%s)

./scripts/setup-windows.sh
deps=$(ARCWING_JOBS="$jobs" ./scripts/windows-deps.sh | tail -n 1)

# shellcheck source=scripts/lib/wine.sh
. scripts/lib/wine.sh
prepare_wine "$PWD/build/windows/wine"

# A new set of libraries (a new key) is a fresh configuration.
cache=build/windows/CMakeCache.txt
if [ -f "$cache" ] && ! grep -qxF "ARCWING_WINDOWS_DEPS:PATH=$deps" "$cache"; then
  rm -f "$cache"
fi
cmake --preset windows -DARCWING_WINDOWS_DEPS="$deps" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build --preset windows -j"$jobs" "${targets[@]}"
((${#targets[@]} == 0)) || exit 0

# ---- The player's zip --------------------------------------------------------------------
version=$(sed -nE 's/^project\(Arcwing VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
name="arcwing-$version-win64"
stage=build/windows/package/$name
rm -rf build/windows/package
mkdir -p "$stage/licences"
strip=x86_64-w64-mingw32-strip
$strip -o "$stage/arcwing.exe" build/windows/arcwing.exe
$strip -o "$stage/arcwing-replay.exe" build/windows/tools/replay/arcwing-replay.exe
# Every DLL the programs import that is not Windows' own, and the DLLs those import.
wanted=("$stage"/*.exe)
while ((${#wanted[@]})); do
  next=()
  for file in "${wanted[@]}"; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | awk '/DLL Name:/ { print $3 }'); do
      if [ -f "$deps/bin/$dll" ] && [ ! -f "$stage/$dll" ]; then
        $strip -o "$stage/$dll" "$deps/bin/$dll"
        next+=("$stage/$dll")
      fi
    done
  done
  wanted=("${next[@]}")
done
cp -r build/windows/assets "$stage/data"
rm -f "$stage/data/.stamp"
cp "$deps"/licences/*.txt "$stage/licences/"
# The compiler's run-time DLLs: GCC's (libgcc, libstdc++: the GCC Runtime Library Exception)
# and mingw-w64's threads library, as Debian states their terms.
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64-winpthreads.txt"
# Text files in Windows' line endings, for Notepad's older versions.
sed "s/@VERSION@/$version/; s/\$/\r/" cmake/windows/README.txt >"$stage/README.txt"
{
  echo "Arcwing"
  echo "Copyright 2026 The Arcwing developers"
  echo
  sed -n '/^License: Expat$/,$p' debian/copyright | tail -n +2 | sed 's/^ //; s/^\.$//'
} | sed 's/$/\r/' >"$stage/LICENSE.txt"
zip_file="build/windows/$name.zip"
rm -f "$zip_file"
(cd build/windows/package && zip -q -r -9 "../$name.zip" "$name")
echo "build-windows: $zip_file ($(du -k "$zip_file" | cut -f1) KiB; unpacked" \
  "$(du -sk "$stage" | cut -f1) KiB) in $(($(date +%s) - started)) s"
