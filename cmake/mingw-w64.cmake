# Cross-builds the plug-in for 64-bit Windows with Debian's MinGW-w64 (the
# win32-threads compilers, so nothing pulls in libwinpthread):
#   cmake -S . -B build-win --toolchain cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QPLOT_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QPLOT_MINGW}-gcc-win32)
set(CMAKE_CXX_COMPILER ${QPLOT_MINGW}-g++-win32)
set(CMAKE_RC_COMPILER ${QPLOT_MINGW}-windres)
set(CMAKE_DLLTOOL ${QPLOT_MINGW}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${QPLOT_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
# The host's headers serve every platform: the build machine's own will do.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
