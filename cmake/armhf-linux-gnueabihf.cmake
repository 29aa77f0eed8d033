# Cross build for 32-bit ARM Linux (Debian's armhf: ARMv7, hard-float VFP), the processor
# family of the handheld console the game was made for. The compilers come from
# crossbuild-essential-armhf and the libraries from Debian's armhf packages installed beside
# the machine's own through multiarch; scripts/setup-cross.sh installs all of it.
#
# The programs this build makes (the asset generator during the build, the tests under
# ctest) run through qemu-arm's user-mode emulation.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

# Look for libraries and headers only among the armhf ones (multiarch keeps them in
# /usr/lib/arm-linux-gnueabihf); programs are the build machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config must see the armhf .pc files and none of the build machine's. SDL_mixer's
# armhf development package cannot be installed beside the amd64 one (it pulls in
# libmad0-dev, which multiarch allows for one architecture only), so its .pc file comes from
# cmake/armhf/pkgconfig and points at the armhf run-time library.
set(ENV{PKG_CONFIG_LIBDIR}
    "/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig:${CMAKE_CURRENT_LIST_DIR}/armhf/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_program(ARCWING_QEMU_ARM qemu-arm)
if(ARCWING_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${ARCWING_QEMU_ARM}")
endif()
