# Cross-builds the plug-in for 64-bit ARM Linux (64-bit Raspberry Pi OS)
# with Debian's cross compilers (gcc-aarch64-linux-gnu, g++-aarch64-linux-gnu):
#   cmake -S . -B build-arm64 --toolchain cmake/linux-arm64.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QPLOT_CROSS aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
