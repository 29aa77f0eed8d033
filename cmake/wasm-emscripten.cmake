# Build for WebAssembly with Debian's emscripten (scripts/setup-web.sh installs it). The
# libraries come from scripts/web-deps.sh, which compiles SDL 2, SDL2_image, SDL2_mixer,
# zlib and libpng from Debian's sources into a cache folder; scripts/build-web.sh passes that
# folder as ARCWING_WEB_DEPS.
#
# The programs this build makes run under node: the asset generator during the build, and
# the headless runner (build/web/arcwing-replay.js) in scripts/web-check.sh.
include("/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake")

set(ARCWING_WEB_DEPS "" CACHE PATH "The WebAssembly libraries' folder (scripts/web-deps.sh)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ARCWING_WEB_DEPS)
if(NOT ARCWING_WEB_DEPS OR NOT EXISTS "${ARCWING_WEB_DEPS}/lib/pkgconfig/sdl2.pc")
  message(FATAL_ERROR "ARCWING_WEB_DEPS must name the folder scripts/web-deps.sh printed "
    "(scripts/build-web.sh passes it)")
endif()

# pkg-config must see these libraries' .pc files and none of the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${ARCWING_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
