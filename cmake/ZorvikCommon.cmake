# Shared helpers for the project's targets: warnings, sanitizers and coverage in one place,
# so that presets set options instead of raw flags.

set(ZORVIK_SANITIZE "" CACHE STRING
  "Sanitizers for the project's own targets, comma-separated (e.g. address,undefined)")
option(ZORVIK_COVERAGE "Instrument the project's own targets for gcov coverage" OFF)

set(ZORVIK_WARNINGS -Wall -Wextra -Wshadow -Wno-unused-parameter)

# Sanitizer flags for compiling and linking, empty when none are asked for. ZORVIK_FUZZ
# (the asan preset) adds libFuzzer's coverage on top, so that one build serves the tests
# and the fuzzers.
set(ZORVIK_SANITIZE_FLAGS)
if(ZORVIK_SANITIZE)
  list(APPEND ZORVIK_SANITIZE_FLAGS -fsanitize=${ZORVIK_SANITIZE} -fno-omit-frame-pointer)
  if(ZORVIK_SANITIZE MATCHES "undefined")
    list(APPEND ZORVIK_SANITIZE_FLAGS -fno-sanitize-recover=undefined)
  endif()
endif()
if(ZORVIK_FUZZ)
  list(APPEND ZORVIK_SANITIZE_FLAGS -fsanitize=fuzzer-no-link)
endif()
set(ZORVIK_COVERAGE_FLAGS)
if(ZORVIK_COVERAGE)
  set(ZORVIK_COVERAGE_FLAGS --coverage)
endif()

# zorvik_target_defaults(<target> [NO_WARNINGS]): the project's warnings, sanitizers and
# coverage on one target. NO_WARNINGS for targets that also compile sources not ours
# (their own sources then get ZORVIK_WARNINGS per file).
function(zorvik_target_defaults target)
  cmake_parse_arguments(ZD "NO_WARNINGS" "" "" ${ARGN})
  if(NOT ZD_NO_WARNINGS)
    target_compile_options(${target} PRIVATE ${ZORVIK_WARNINGS})
  endif()
  target_compile_options(${target} PRIVATE ${ZORVIK_SANITIZE_FLAGS} ${ZORVIK_COVERAGE_FLAGS})
  # What a sanitizer's run-time needs (terabytes of address space, files at exit) is known
  # to the code that would otherwise forbid it.
  if(ZORVIK_SANITIZE MATCHES "address")
    target_compile_definitions(${target} PRIVATE ZORVIK_ASAN=1)
  endif()
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE" OR _type STREQUAL "SHARED_LIBRARY")
    target_link_options(${target} PRIVATE ${ZORVIK_SANITIZE_FLAGS} ${ZORVIK_COVERAGE_FLAGS})
  endif()
endfunction()

# zorvik_library(<name> <dir> [SOURCES files...] [DEPS ...]): a static library of the
# SOURCES named (relative to <dir>), or else of every .cpp in <dir> (not recursive), with
# src/ on the include path. A folder without sources is an error, not an empty library.
function(zorvik_library name dir)
  cmake_parse_arguments(ZL "" "" "SOURCES;DEPS" ${ARGN})
  if(ZL_SOURCES)
    list(TRANSFORM ZL_SOURCES PREPEND ${dir}/ OUTPUT_VARIABLE _srcs)
  else()
    file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  if(NOT _srcs)
    message(FATAL_ERROR "zorvik_library(${name}): no sources in ${dir}")
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  zorvik_target_defaults(${name})
  if(ZL_DEPS)
    target_link_libraries(${name} PUBLIC ${ZL_DEPS})
  endif()
endfunction()

# zorvik_test(<name> [DEPS ...] [EXCLUDE files...]): one GoogleTest program of every .cpp
# in the current source dir but the excluded ones, registered with CTest.
function(zorvik_test name)
  cmake_parse_arguments(ZT "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(_x IN LISTS ZT_EXCLUDE)
    list(REMOVE_ITEM _srcs ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  if(NOT _srcs)
    message(FATAL_ERROR "zorvik_test(${name}): no sources in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ZT_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  zorvik_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# zorvik_install_builds(<target>... [COMPONENT <name>]): `cmake --install` and CPack build
# these targets first (a no-op when they are current), so that an install after a partial
# build does not stop at a missing file. Put it before the install() rules of the targets.
function(zorvik_install_builds)
  cmake_parse_arguments(ZI "" "COMPONENT" "" ${ARGN})
  set(_component)
  if(ZI_COMPONENT)
    set(_component COMPONENT ${ZI_COMPONENT} EXCLUDE_FROM_ALL)
  endif()
  list(JOIN ZI_UNPARSED_ARGUMENTS " " _targets)
  install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" --build \"${PROJECT_BINARY_DIR}\"
      --target ${_targets} RESULT_VARIABLE _built)
    if(NOT _built EQUAL 0)
      message(FATAL_ERROR \"could not build ${_targets} to install them\")
    endif()" ${_component})
endfunction()
