#!/usr/bin/env bash
# The libraries the browser build links, compiled for WebAssembly from Debian's own source
# packages: SDL 2, SDL2_image (PNG and BMP through its built-in decoder), SDL2_mixer (WAV
# only), and zlib, libpng and inih (the headless runner's screenshots, the settings file).
#
# Built once and kept outside the source tree, in
#   ${XDG_CACHE_HOME:-~/.cache}/arcwing/web-deps/<key>/
# where the key names the packages' versions, the compiler's version and this script's own
# text, so a new Debian version, a new emscripten or a changed recipe builds a fresh set and
# an unchanged one is reused without touching the network. Prints the folder on its last line.
#
# The sources come from Debian's archives through scripts/lib/debian-sources.sh, as the
# Windows build's do.
#
# Each library is compiled straight from its source files with emcc, as emscripten's own SDL
# ports do: SDL's configure step under emcmake tests the compiler hundreds of times and takes
# longer than the whole compilation.
#
# usage: scripts/web-deps.sh [--print-key]
set -euo pipefail
cd "$(dirname "$0")/.."
script="$PWD/scripts/web-deps.sh"
jobs="${ARCWING_JOBS:-$(nproc)}"

# emcc's optimiser runs acorn, which Debian keeps in node's system folder.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# shellcheck source=scripts/lib/debian-sources.sh
. scripts/lib/debian-sources.sh

# Source package = the binary package whose version this machine would install.
candidate_versions libsdl2=libsdl2-2.0-0 libsdl2-image=libsdl2-image-2.0-0 \
  libsdl2-mixer=libsdl2-mixer-2.0-0 zlib=zlib1g libpng1.6=libpng16-16

emcc_version=$(emcc --version | sed -n 1p)
key=$(printf '%s\n' "${versions[@]}" "$emcc_version" |
  cat - "$script" scripts/lib/debian-sources.sh src/web/ini_reader.c /usr/include/ini.h |
  sha256sum | cut -c1-16)
if [ "${1:-}" = --print-key ]; then
  echo "$key"
  exit 0
fi
cache="${XDG_CACHE_HOME:-$HOME/.cache}/arcwing/web-deps"
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then
  echo "web-deps: reusing $prefix" >&2
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
mkdir -p "$cache"
work=$(mktemp -d "$cache/.build-XXXXXX")
trap 'rm -rf "$work"' EXIT

# ---- The sources -------------------------------------------------------------------------
echo "web-deps: fetching ${versions[*]}" >&2
fetch_sources "$work" "${versions[@]}"
echo "web-deps: unpacked ${fetched[*]}" >&2
sdl=$(source_folder "$work" libsdl2)
image=$(source_folder "$work" libsdl2-image)
mixer=$(source_folder "$work" libsdl2-mixer)
zlib=$(source_folder "$work" zlib)
png=$(source_folder "$work" libpng1.6)

stage="$work/prefix"
mkdir -p "$stage/lib/pkgconfig" "$stage/include/SDL2" "$work/obj"

# Compiles the named C files, several at a time, into one static library. The compiler is
# called directly with the flags emcc passes it (emcc --cflags): the same objects, without
# starting emcc's Python for every file, in about half the time.
clang="$(em-config LLVM_ROOT)/clang"
read -r -a emcc_flags <<<"$(emcc --cflags)"
#   build_library NAME "FLAGS" FILE...
build_library() {
  local name=$1 flags=$2
  shift 2
  local objects="$work/obj/$name"
  mkdir -p "$objects"
  local before
  before=$(date +%s)
  # shellcheck disable=SC2016 # expanded by the inner shell
  printf '%s\n' "$@" | CLANG="$clang" BASE="${emcc_flags[*]}" FLAGS="$flags" OBJ="$objects" \
    WORK="$work" xargs -d '\n' -P "$jobs" -n 1 sh -c \
    '$CLANG $BASE -O2 -w $FLAGS -c "$1" -o "$OBJ/$(echo "${1#"$WORK"/}" | tr / _).o" || exit 255' sh
  emar rcs "$stage/lib/lib$name.a" "$objects"/*.o
  echo "web-deps: lib$name.a from $# files in $(($(date +%s) - before)) s" >&2
}

# SDL 2: the parts emscripten's configuration header switches on (the emscripten video,
# audio, joystick, file system, power and locale back-ends; threads off), and two more that
# let the headless runner start SDL under node, where there is no page: the dummy video
# driver, and the virtual joystick driver (with no Gamepad API the emscripten one declines,
# and SDL starts its joystick part only when some driver does). Files of other back-ends in
# the same folders compile to nothing.
cp "$sdl"/include/*.h "$stage/include/SDL2/"
sdl_files=()
for dir in . atomic audio cpuinfo dynapi events file haptic joystick locale misc power render \
    render/software render/opengles2 sensor stdlib thread timer video video/yuv2rgb \
    video/emscripten video/dummy audio/emscripten audio/dummy audio/disk joystick/emscripten \
    joystick/virtual haptic/dummy sensor/dummy loadso/dlopen filesystem/emscripten \
    power/emscripten timer/unix locale/emscripten misc/emscripten thread/generic; do
  for f in "$sdl/src/$dir"/*.c; do sdl_files+=("$f"); done
done
build_library SDL2 "-I$sdl/include -DSDL_VIDEO_DRIVER_DUMMY=1 -DSDL_JOYSTICK_VIRTUAL=1" \
  "${sdl_files[@]}"

# SDL2_image: PNG through its built-in decoder, and BMP.
cp "$image/SDL_image.h" "$stage/include/SDL2/"
build_library SDL2_image "-I$stage/include/SDL2 -DLOAD_PNG -DLOAD_BMP -DUSE_STBIMAGE" \
  "$image"/IMG*.c

# SDL2_mixer: WAV sounds only (no music decoders).
cp "$mixer/include/SDL_mixer.h" "$stage/include/SDL2/"
build_library SDL2_mixer "-I$stage/include/SDL2 -I$mixer/src -I$mixer/src/codecs -DMUSIC_WAV" \
  "$mixer"/src/*.c "$mixer"/src/codecs/load_*.c "$mixer"/src/codecs/music_wav.c \
  "$mixer"/src/codecs/mp3utils.c

# zlib and libpng, for the headless runner's PNG screenshots.
zlib_files=()
for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do zlib_files+=("$zlib/$f.c"); done
build_library z "-DHAVE_UNISTD_H -DHAVE_STDARG_H" "${zlib_files[@]}"
cp "$zlib/zlib.h" "$zlib/zconf.h" "$stage/include/"
cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
png_files=()
for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans \
    pngwio pngwrite pngwtran pngwutil; do png_files+=("$png/$f.c"); done
build_library png16 "-I$stage/include" "${png_files[@]}"
cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$stage/include/"

# The settings file's reader: Debian's inih header (libinih-dev) with the reader the web
# build carries (Debian's archive here serves no inih sources).
cp /usr/include/ini.h "$stage/include/"
build_library inih "-I$stage/include" "$PWD/src/web/ini_reader.c"

# pkg-config files naming the libraries by path: emcc reads -lSDL2 and its kin as requests
# for its own downloadable ports.
write_pc() {
  local name=$1 version=$2 cflags=$3 libs=$4 requires=${5:-}
  {
    echo "prefix=$prefix"
    echo "Name: $name"
    echo "Description: $name for WebAssembly"
    echo "Version: $version"
    [ -n "$requires" ] && echo "Requires: $requires"
    echo "Cflags: $cflags"
    echo "Libs: $libs"
  } >"$stage/lib/pkgconfig/$name.pc"
}
write_pc sdl2 "$(upstream_version libsdl2)" '-I${prefix}/include/SDL2 -I${prefix}/include' \
  '${prefix}/lib/libSDL2.a'
write_pc SDL2_image "$(upstream_version libsdl2-image)" '-I${prefix}/include/SDL2' \
  '${prefix}/lib/libSDL2_image.a' sdl2
write_pc SDL2_mixer "$(upstream_version libsdl2-mixer)" '-I${prefix}/include/SDL2' \
  '${prefix}/lib/libSDL2_mixer.a' sdl2
write_pc zlib "$(upstream_version zlib)" '-I${prefix}/include' '${prefix}/lib/libz.a'
write_pc libpng "$(upstream_version libpng1.6)" '-I${prefix}/include' '${prefix}/lib/libpng16.a' zlib
write_pc inih 55 '-I${prefix}/include' '${prefix}/lib/libinih.a'
printf '%s\n' "${fetched[@]}" "$emcc_version" >"$stage/VERSIONS"

# Into place in one step, so a stopped build leaves no half-filled folder behind.
rm -rf "$prefix"
mv "$stage" "$prefix"
touch "$prefix/.complete"
echo "web-deps: built in $(($(date +%s) - started)) s into $prefix" >&2
echo "$prefix"
