# Cross-builds the plug-in for 64-bit ARM Linux (64-bit Raspberry Pi OS)
# with Debian's cross compilers (gcc-aarch64-linux-gnu, g++-aarch64-linux-gnu):
#   cmake -S . -B build-arm64 --toolchain cmake/linux-arm64.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QPLOT_CROSS aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QPLOT_CROSS}-gcc)
set(CMAKE_CXX_COMPILER ${QPLOT_CROSS}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${QPLOT_CROSS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
# The host's headers serve every platform: the build machine's own will do.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
