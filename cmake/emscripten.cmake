# The web build: Debian's Emscripten package on top of its own CMake platform file.
#
# Facts of that package this file takes care of:
# - its JavaScript optimiser finds `acorn` only with NODE_PATH=/usr/share/nodejs, so every
#   compile and link runs with it;
# - its prebuilt system libraries live in its own frozen cache (EM_CACHE elsewhere fails),
#   so nothing here moves the cache.
find_program(ZORVIK_EMXX em++ REQUIRED)
get_filename_component(_em_bin ${ZORVIK_EMXX} REALPATH)
get_filename_component(_em_root ${_em_bin} DIRECTORY)
if(NOT EXISTS ${_em_root}/cmake/Modules/Platform/Emscripten.cmake)
  set(_em_root /usr/share/emscripten)
endif()
include(${_em_root}/cmake/Modules/Platform/Emscripten.cmake)

set(CMAKE_C_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
# Nothing built here runs on the build machine: the tests drive the page in a browser.
set(CMAKE_CROSSCOMPILING_EMULATOR "" CACHE FILEPATH "" FORCE)
