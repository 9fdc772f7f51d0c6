# Builds the Windows host and its test and benchmark programs with mingw-w64:
# a second configure of this source tree (see cmake/WindowsBuild.cmake) into
# <build>/windows, rebuilt with every build of this one. The programs land in
# QUILLET_WINDOWS_BIN_DIR; the tests run them under Wine.
include(ExternalProject)

find_program(QUILLET_MINGW_CXX x86_64-w64-mingw32-g++-posix REQUIRED)
set(QUILLET_WINDOWS_BINARY_DIR ${PROJECT_BINARY_DIR}/windows)
set(QUILLET_WINDOWS_BIN_DIR ${QUILLET_WINDOWS_BINARY_DIR}/bin)
# Debug builds of this tree build the Windows programs with debug information,
# every other kind optimised.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(windows_build_type Debug)
else()
  set(windows_build_type Release)
endif()

ExternalProject_Add(quillet_windows
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${QUILLET_WINDOWS_BINARY_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
             -DCMAKE_BUILD_TYPE=${windows_build_type}
             -DQUILLET_WERROR=ON
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
