# The build-time programs (tools/) run on the machine doing the build, so they are a
# separate host build, never built with this build's compiler flags, sanitizers or
# toolchain file. A cross build uses them unchanged.
#
# ZORVIK_HOST_TOOLS_DIR: a folder that already holds zorvik-assetc, zorvik-review and
# zorvik-embed (for example <native build>/host-tools); nothing is built for them then.
# Empty (the default): they are configured and built in ${CMAKE_BINARY_DIR}/host-tools
# as part of this build, and rebuilt when a tool source changes.
#
# Either way the programs are imported executables of the same names, so custom commands
# and tests name them as before.
include(ExternalProject)

set(ZORVIK_HOST_TOOLS_DIR "" CACHE PATH
  "Folder of already-built host tools (zorvik-assetc, zorvik-review, zorvik-embed); empty: build them")
set(ZORVIK_HOST_TOOLS_JOBS 4 CACHE STRING "Parallel jobs of the host tools' own build")
set(_zorvik_host_tools zorvik-assetc zorvik-review zorvik-embed)

if(ZORVIK_HOST_TOOLS_DIR)
  set(_dir ${ZORVIK_HOST_TOOLS_DIR})
  foreach(_tool IN LISTS _zorvik_host_tools)
    if(NOT EXISTS ${_dir}/${_tool}${CMAKE_HOST_EXECUTABLE_SUFFIX})
      message(FATAL_ERROR "ZORVIK_HOST_TOOLS_DIR=${_dir} has no ${_tool}: build the "
        "host tools first (a native build puts them in <build>/host-tools)")
    endif()
  endforeach()
else()
  set(_dir ${CMAKE_BINARY_DIR}/host-tools)
  set(_args -DCMAKE_BUILD_TYPE=Release)
  # A native build's compiler is a host compiler; a cross build's is not, and the host
  # build then finds the machine's own (or ZORVIK_HOST_*_COMPILER when set).
  if(NOT CMAKE_CROSSCOMPILING)
    set(_host_c ${CMAKE_C_COMPILER})
    set(_host_cxx ${CMAKE_CXX_COMPILER})
  endif()
  set(ZORVIK_HOST_C_COMPILER "${_host_c}" CACHE FILEPATH "C compiler of the host tools")
  set(ZORVIK_HOST_CXX_COMPILER "${_host_cxx}" CACHE FILEPATH "C++ compiler of the host tools")
  if(ZORVIK_HOST_C_COMPILER)
    list(APPEND _args -DCMAKE_C_COMPILER=${ZORVIK_HOST_C_COMPILER})
  endif()
  if(ZORVIK_HOST_CXX_COMPILER)
    list(APPEND _args -DCMAKE_CXX_COMPILER=${ZORVIK_HOST_CXX_COMPILER})
  endif()
  set(_programs)
  foreach(_tool IN LISTS _zorvik_host_tools)
    list(APPEND _programs ${_dir}/${_tool}${CMAKE_HOST_EXECUTABLE_SUFFIX})
  endforeach()
  # BUILD_ALWAYS hands every build to the tools' own incremental build; the programs are
  # byproducts, so what uses them reruns only when one was relinked.
  ExternalProject_Add(zorvik_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools
    BINARY_DIR ${_dir}
    PREFIX ${CMAKE_BINARY_DIR}/host-tools-ep
    CMAKE_ARGS ${_args}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --config Release
      --parallel ${ZORVIK_HOST_TOOLS_JOBS}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${_programs}
    INSTALL_COMMAND ""
    TEST_COMMAND "")
endif()

foreach(_tool IN LISTS _zorvik_host_tools)
  add_executable(${_tool} IMPORTED GLOBAL)
  set_target_properties(${_tool} PROPERTIES
    IMPORTED_LOCATION ${_dir}/${_tool}${CMAKE_HOST_EXECUTABLE_SUFFIX})
  if(TARGET zorvik_host_tools)
    add_dependencies(${_tool} zorvik_host_tools)
  endif()
endforeach()

# zorvik_assetc_library(): the asset compiler's code as a library for its tests and
# benchmarks, built like the rest of this build; only native builds can run those.
# EXCLUDE_FROM_ALL: built when a test or benchmark links it. The top level calls this
# after src/, so that Ninja, which starts ready jobs in the order they are written,
# compiles the host tools and the game first: the host tools are on the way to the
# assets, this copy only on the way to a few tests.
function(zorvik_assetc_library)
  if(CMAKE_CROSSCOMPILING)
    return()
  endif()
  set(ZORVIK_ASSETC_LIBRARY_ONLY ON)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/assetc ${CMAKE_BINARY_DIR}/tools/assetc
    EXCLUDE_FROM_ALL)
  # As before, the library stays uninstrumented in the sanitizer presets.
  target_compile_options(zorvik_assetc_core PRIVATE -fno-sanitize=all)
endfunction()
