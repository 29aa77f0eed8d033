# Cross build for 64-bit Windows with Debian's mingw-w64 compilers, in their POSIX-threads
# variant (the win32-threads one has no std::thread); scripts/setup-windows.sh installs them
# and Wine. The libraries come from scripts/windows-deps.sh, which compiles SDL 2, SDL2_image,
# SDL2_mixer, zlib, libpng and inih from Debian's sources into a cache folder;
# scripts/build-windows.sh passes that folder as ARCWING_WINDOWS_DEPS.
#
# The programs this build makes run under Wine: the asset generator during the build, the
# runner and the desktop program in scripts/windows-check.sh. Wine finds the DLLs (SDL's and
# the compiler's own run-time, which windows-deps.sh keeps together) through WINEPATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ARCWING_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ARCWING_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ARCWING_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ARCWING_MINGW}-windres)

set(ARCWING_WINDOWS_DEPS "" CACHE PATH "The Windows libraries' folder (scripts/windows-deps.sh)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ARCWING_WINDOWS_DEPS)
if(NOT ARCWING_WINDOWS_DEPS OR NOT EXISTS "${ARCWING_WINDOWS_DEPS}/lib/pkgconfig/sdl2.pc")
  message(FATAL_ERROR "ARCWING_WINDOWS_DEPS must name the folder scripts/windows-deps.sh "
    "printed (scripts/build-windows.sh passes it)")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${ARCWING_MINGW} "${ARCWING_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# pkg-config must see these libraries' .pc files and none of the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${ARCWING_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_program(ARCWING_WINE wine)
if(ARCWING_WINE)
  # A Wine folder of the build's own (scripts/lib/wine.sh makes it); drive Z: is the
  # machine's root. No dialog offers to install Mono or Gecko, and Wine's own diagnostics
  # stay quiet.
  set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPREFIX=${CMAKE_BINARY_DIR}/wine"
    "WINEPATH=Z:${ARCWING_WINDOWS_DEPS}/bin" WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=" "${ARCWING_WINE}")
endif()
