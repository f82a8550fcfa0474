# Cross-builds the plug-in for 32-bit ARM Linux with hardware floats (32-bit
# Raspberry Pi OS on the Raspberry Pi 2 and later) with Debian's cross
# compilers (gcc-arm-linux-gnueabihf, g++-arm-linux-gnueabihf), whose code is
# ARMv7:
#   cmake -S . -B build-armv7 --toolchain cmake/linux-armv7.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(QPLOT_CROSS arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${QPLOT_CROSS}-gcc)
set(CMAKE_CXX_COMPILER ${QPLOT_CROSS}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${QPLOT_CROSS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
# The host's headers serve every platform: the build machine's own will do.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
