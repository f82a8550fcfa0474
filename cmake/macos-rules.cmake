# The link rule of the macOS cross-build (macos.cmake): a plug-in is a
# Mach-O bundle linked by ld64.lld itself, so that LINKER: options reach it
# as written.
foreach(lang C CXX)
  set(CMAKE_${lang}_CREATE_SHARED_MODULE
    "<CMAKE_LINKER> -arch ${QPLOT_MACOS_ARCH} -platform_version macos ${QPLOT_MACOS_MIN} ${QPLOT_MACOS_SDK} -bundle <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${QPLOT_MACOS_LIBSYSTEM}")
  set(CMAKE_${lang}_LINKER_WRAPPER_FLAG " ")
  set(CMAKE_${lang}_LINKER_WRAPPER_FLAG_SEP)
endforeach()
