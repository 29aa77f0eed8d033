#!/usr/bin/env bash
# The libraries the 64-bit Windows build links, cross-compiled with mingw-w64 from Debian's
# own source packages: SDL 2, SDL2_image (PNG and BMP through its built-in decoder), SDL2_mixer (WAV only: every sound
# the game has), and, linked into the programs, zlib, libpng and inih (the headless runner's
# screenshots, the settings file). The three SDL libraries are DLLs, as players and their
# tools expect to find them beside the game.
#
# Built once and kept outside the source tree, in
#   ${XDG_CACHE_HOME:-~/.cache}/arcwing/windows-deps/<key>/
# where the key names the packages' versions, the compiler's version and this script's own
# text, so a new Debian version, a new compiler or a changed recipe builds a fresh set and an
# unchanged one is reused without touching the network. Prints the folder on its last line.
#
# Each library is compiled straight from its source files: SDL's own configure step tests
# the compiler for minutes before it compiles anything, and zlib's Debian source has no
# Windows build files at all. SDL's Windows configuration header (SDL_config_windows.h)
# chooses the back-ends, as it does for every Windows compiler.
#
# usage: scripts/windows-deps.sh [--print-key]
set -euo pipefail
cd "$(dirname "$0")/.."
script="$PWD/scripts/windows-deps.sh"
jobs="${ARCWING_JOBS:-$(nproc)}"
ini_reader="$PWD/src/web/ini_reader.c"
# shellcheck source=scripts/lib/debian-sources.sh
. scripts/lib/debian-sources.sh

host=x86_64-w64-mingw32
cc=$host-gcc-posix
compile_with=$cc
# Through ccache where there is one, with the paths inside the build folder made relative, so
# a build stopped half-way (or a new recipe) compiles again only what changed.
if command -v ccache >/dev/null; then
  compile_with="ccache $cc"
fi

# Source package = the binary package whose version this machine would install.
candidate_versions libsdl2=libsdl2-2.0-0 libsdl2-image=libsdl2-image-2.0-0 \
  libsdl2-mixer=libsdl2-mixer-2.0-0 zlib=zlib1g libpng1.6=libpng16-16

compiler_version=$($cc --version | sed -n 1p)
key=$(printf '%s\n' "${versions[@]}" "$compiler_version" |
  cat - "$script" scripts/lib/debian-sources.sh "$ini_reader" /usr/include/ini.h |
  sha256sum | cut -c1-16)
if [ "${1:-}" = --print-key ]; then
  echo "$key"
  exit 0
fi
cache="${XDG_CACHE_HOME:-$HOME/.cache}/arcwing/windows-deps"
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then
  echo "windows-deps: reusing $prefix" >&2
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
mkdir -p "$cache"
work=$(mktemp -d "$cache/.build-XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "windows-deps: fetching ${versions[*]}" >&2
fetch_sources "$work" "${versions[@]}"
echo "windows-deps: unpacked ${fetched[*]}" >&2
sdl=$(source_folder "$work" libsdl2)
image=$(source_folder "$work" libsdl2-image)
mixer=$(source_folder "$work" libsdl2-mixer)
zlib=$(source_folder "$work" zlib)
png=$(source_folder "$work" libpng1.6)

export CCACHE_BASEDIR="$work"

# mingw-w64 has no header for Windows.Gaming.Input, which SDL's Windows configuration
# assumes with any Windows 10 SDK: pads are read through XInput, DirectInput and raw input.
sed -i '/#define HAVE_WINDOWS_GAMING_INPUT_H 1/d' "$sdl/include/SDL_config_windows.h"

stage="$work/prefix"
mkdir -p "$stage/lib/pkgconfig" "$stage/include/SDL2" "$stage/bin" "$work/obj"

#   compile NAME "FLAGS" FILE...: compiles the C files, several at a time, into $work/obj/NAME.
compile() {
  local name=$1 flags=$2
  shift 2
  local objects="$work/obj/$name"
  mkdir -p "$objects"
  # shellcheck disable=SC2016 # expanded by the inner shell
  printf '%s\n' "$@" | CC="$compile_with" FLAGS="$flags" OBJ="$objects" WORK="$work" \
    xargs -d '\n' -P "$jobs" -n 1 sh -c \
    '$CC -O2 -w $FLAGS -c "$1" -o "$OBJ/$(echo "${1#"$WORK"/}" | tr / _).o" || exit 255' sh
}
#   static_library NAME "FLAGS" FILE...
static_library() {
  local before name=$1
  before=$(date +%s)
  compile "$@"
  $host-ar rcs "$stage/lib/lib$name.a" "$work/obj/$name"/*.o
  echo "windows-deps: lib$name.a from $(($# - 2)) files in $(($(date +%s) - before)) s" >&2
}
#   dll NAME "FLAGS" "LIBS" FILE...: NAME.dll in bin/ and its import library in lib/.
dll() {
  local before name=$1 flags=$2 libs=$3
  shift 3
  before=$(date +%s)
  compile "$name" "-DDLL_EXPORT $flags" "$@"
  # shellcheck disable=SC2086 # LIBS is a list of flags
  $cc -shared -o "$stage/bin/$name.dll" "$work/obj/$name"/*.o \
    -Wl,--out-implib,"$stage/lib/lib$name.dll.a" -static-libgcc $libs
  echo "windows-deps: $name.dll from $# files in $(($(date +%s) - before)) s" >&2
}

# SDL 2: every Windows back-end SDL_config_windows.h names (Direct3D, OpenGL and software
# rendering; WASAPI, DirectSound and winmm sound; XInput, DirectInput, raw input, HID and
# Windows.Gaming.Input pads), the dummy video driver for the headless runner, and the virtual
# joystick. SDL's mathematics library comes along (it is part of SDL2.dll).
cp "$sdl"/include/*.h "$stage/include/SDL2/"
sdl_files=("$sdl/src/thread/generic/SDL_syscond.c" "$sdl/src/hidapi/SDL_hidapi.c")
for dir in . atomic audio cpuinfo dynapi events file haptic joystick locale misc power render \
    render/software render/direct3d render/direct3d11 render/direct3d12 render/opengl \
    render/opengles2 sensor stdlib thread timer video video/yuv2rgb video/dummy video/windows \
    audio/dummy audio/disk audio/winmm audio/directsound audio/wasapi core/windows \
    joystick/hidapi joystick/virtual joystick/windows haptic/windows sensor/dummy \
    sensor/windows loadso/windows filesystem/windows thread/windows timer/windows \
    locale/windows misc/windows power/windows libm; do
  for f in "$sdl/src/$dir"/*.c; do sdl_files+=("$f"); done
done
dll SDL2 "-I$sdl/include -I$sdl/src/video/khronos" \
  "-lsetupapi -lwinmm -limm32 -lversion -loleaut32 -lole32 -lgdi32 -luser32 -lshell32 -ladvapi32 -luuid" \
  "${sdl_files[@]}"

# SDL2_image: PNG through its built-in decoder, and BMP.
cp "$image/SDL_image.h" "$stage/include/SDL2/"
dll SDL2_image "-I$stage/include/SDL2 -DLOAD_PNG -DLOAD_BMP -DUSE_STBIMAGE" \
  "-L$stage/lib -lSDL2" "$image"/IMG*.c

# SDL2_mixer: WAV sounds only (no music decoders).
cp "$mixer/include/SDL_mixer.h" "$stage/include/SDL2/"
dll SDL2_mixer "-I$stage/include/SDL2 -I$mixer/src -I$mixer/src/codecs -DMUSIC_WAV" \
  "-L$stage/lib -lSDL2 -lwinmm" \
  "$mixer"/src/*.c "$mixer"/src/codecs/load_*.c "$mixer"/src/codecs/music_wav.c \
  "$mixer"/src/codecs/mp3utils.c

# zlib and libpng, for the headless runner's PNG screenshots, linked in.
zlib_files=()
for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do zlib_files+=("$zlib/$f.c"); done
static_library z "-DHAVE_STDARG_H" "${zlib_files[@]}"
cp "$zlib/zlib.h" "$zlib/zconf.h" "$stage/include/"
cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
png_files=()
for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans \
    pngwio pngwrite pngwtran pngwutil; do png_files+=("$png/$f.c"); done
static_library png16 "-I$stage/include" "${png_files[@]}"
cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$stage/include/"

# The settings file's reader: Debian's inih header (libinih-dev) with the reader the browser
# build carries (Debian's archive here serves no inih sources).
cp /usr/include/ini.h "$stage/include/"
static_library inih "-I$stage/include" "$ini_reader"

# The compiler's own DLLs (the C and C++ run-time, the threads library) beside SDL's, so one
# folder holds every DLL a program of this build needs.
for runtime in libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll; do
  cp "$($host-g++-posix -print-file-name="$runtime")" "$stage/bin/"
done

# The licences the player's archive carries beside the DLLs.
mkdir -p "$stage/licences"
cp "$sdl/LICENSE.txt" "$stage/licences/SDL2.txt"
cp "$image/LICENSE.txt" "$stage/licences/SDL2_image.txt"
cp "$mixer/LICENSE.txt" "$stage/licences/SDL2_mixer.txt"
cp "$png/LICENSE" "$stage/licences/libpng.txt"
sed -n '/Copyright notice:/,/^$/p;/(C) 1995/,/madler@alumni/p' "$zlib/README" \
  >"$stage/licences/zlib.txt"
cp /usr/share/doc/libinih-dev/copyright "$stage/licences/inih.txt"

# pkg-config files for the build's toolchain (cmake/windows-mingw64.cmake points pkg-config
# here), naming every library with -l: CMake puts a library given by its path among the
# linker's options, before the objects that need it.
write_pc() {
  local name=$1 version=$2 cflags=$3 libs=$4 requires=${5:-}
  {
    echo "prefix=$prefix"
    echo "Name: $name"
    echo "Description: $name for 64-bit Windows"
    echo "Version: $version"
    [ -n "$requires" ] && echo "Requires: $requires"
    echo "Cflags: $cflags"
    echo "Libs: $libs"
  } >"$stage/lib/pkgconfig/$name.pc"
}
write_pc sdl2 "$(upstream_version libsdl2)" '-I${prefix}/include/SDL2 -I${prefix}/include' \
  '-L${prefix}/lib -lSDL2'
write_pc SDL2_image "$(upstream_version libsdl2-image)" '-I${prefix}/include/SDL2' \
  '-L${prefix}/lib -lSDL2_image' sdl2
write_pc SDL2_mixer "$(upstream_version libsdl2-mixer)" '-I${prefix}/include/SDL2' \
  '-L${prefix}/lib -lSDL2_mixer' sdl2
write_pc zlib "$(upstream_version zlib)" '-I${prefix}/include' '-L${prefix}/lib -lz'
write_pc libpng "$(upstream_version libpng1.6)" '-I${prefix}/include' '-L${prefix}/lib -lpng16' zlib
write_pc inih 55 '-I${prefix}/include' '-L${prefix}/lib -linih'
printf '%s\n' "${fetched[@]}" "$compiler_version" >"$stage/VERSIONS"

# Into place in one step, so a stopped build leaves no half-filled folder behind.
rm -rf "$prefix"
mv "$stage" "$prefix"
touch "$prefix/.complete"
echo "windows-deps: built in $(($(date +%s) - started)) s into $prefix" >&2
echo "$prefix"
