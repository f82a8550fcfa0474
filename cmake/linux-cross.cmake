# The Linux cross-builds with Debian's cross compilers, for the CPU and the
# compilers' prefix the toolchain file sets (linux-arm64.cmake,
# linux-armv7.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${QPLOT_CROSS}-gcc)
set(CMAKE_CXX_COMPILER ${QPLOT_CROSS}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${QPLOT_CROSS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
# The host's headers serve every platform: the build machine's own will do.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
