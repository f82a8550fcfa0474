# The macOS cross-build for x86_64 (macos.cmake):
#   cmake -S . -B build-mac-x86_64 --toolchain cmake/macos-x86_64.cmake
set(QPLOT_MACOS_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
