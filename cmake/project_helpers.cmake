# Shared helpers for the sub-builds.
include(GoogleTest)

# Collects the .cpp files below DIR, leaving out tests/, bench/ and fuzz/ folders.
function(collect_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    foreach(f ${found})
      # Match below the source tree only: the checkout's own path may hold such a name.
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
      if(NOT rel MATCHES "/(tests|bench|fuzz)/")
        list(APPEND result ${f})
      endif()
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Headers every test program precompiles: the test framework and the standard
# headers nearly every test includes. Only headers that do not change while
# the project is worked on belong here.
set(TEST_PRECOMPILED_HEADERS
  <gtest/gtest.h>
  <algorithm> <functional> <memory> <optional> <sstream> <string> <string_view> <vector>)

# One GoogleTest program, PREFIX_tests, for the folder DIR: every *_test.cpp
# file in it, linked with LIBS. The folder's other .cpp files are support code
# for those tests, built as the library PREFIX_test_support that other test
# folders may link too.
#   DEFINITIONS  compile definitions the folder's tests need (NAME=VALUE)
#   DEPENDS      targets that must be built before the tests run (programs
#                the tests start)
#   PRECOMPILE   third-party headers the folder's tests include, precompiled
#                with the test framework
# CTest still sees every test case on its own (gtest_discover_tests).
function(add_test_folder dir prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;DEFINITIONS;DEPENDS;PRECOMPILE" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(support ${all})
  if(tests)
    list(REMOVE_ITEM support ${tests})
  endif()
  set(support_lib)
  if(support)
    add_library(${prefix}_test_support STATIC ${support})
    target_link_libraries(${prefix}_test_support PUBLIC ${ARG_LIBS} GTest::gtest)
    target_precompile_headers(${prefix}_test_support PRIVATE ${TEST_PRECOMPILED_HEADERS} ${ARG_PRECOMPILE})
    set(support_lib ${prefix}_test_support)
  endif()
  if(NOT tests)
    return()
  endif()
  set(target ${prefix}_tests)
  add_executable(${target} ${tests})
  target_link_libraries(${target} PRIVATE ${support_lib} ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  target_precompile_headers(${target} PRIVATE ${TEST_PRECOMPILED_HEADERS} ${ARG_PRECOMPILE})
  # CTest starts the program once per test case. A position-dependent program
  # starts without the loader relocating its data (over a million relocations
  # in a sanitizer build), which is most of a short test's time.
  target_link_options(${target} PRIVATE -no-pie)
  if(ARG_DEPENDS)
    add_dependencies(${target} ${ARG_DEPENDS})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
