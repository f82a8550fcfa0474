# The macOS cross-build for arm64 (macos.cmake):
#   cmake -S . -B build-mac-arm64 --toolchain cmake/macos-arm64.cmake
set(QPLOT_MACOS_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
