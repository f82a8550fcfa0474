# Cross-builds the plug-in for 32-bit ARM Linux with hardware floats (32-bit
# Raspberry Pi OS on the Raspberry Pi 2 and later) with Debian's cross
# compilers (gcc-arm-linux-gnueabihf, g++-arm-linux-gnueabihf), whose code is
# ARMv7:
#   cmake -S . -B build-armv7 --toolchain cmake/linux-armv7.cmake
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(QPLOT_CROSS arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
