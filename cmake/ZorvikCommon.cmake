# Shared helpers for the subsystem libraries.

# zorvik_library(<name> <dir> [DEPS ...]): a static library of every .cpp in <dir>
# (not recursive), with src/ on the include path.
function(zorvik_library name dir)
  cmake_parse_arguments(ZL "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _srcs)
    set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_stub} "// no sources yet\n")
    set(_srcs ${_stub})
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${ZORVIK_WARNINGS})
  if(ZL_DEPS)
    target_link_libraries(${name} PUBLIC ${ZL_DEPS})
  endif()
endfunction()

# zorvik_test(<name> [DEPS ...]): one GoogleTest program of every .cpp in the current
# source dir, registered with CTest.
function(zorvik_test name)
  cmake_parse_arguments(ZT "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ZT_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${name} PRIVATE ${ZORVIK_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

set(ZORVIK_WARNINGS -Wall -Wextra -Wno-unused-parameter)
