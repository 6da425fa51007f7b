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

# Precompiled headers: the standard headers most sources include, and the
# third-party ones the parser's public headers bring in. Only headers that do
# not change while the project is worked on belong in these lists.
set(STD_PRECOMPILED_HEADERS
  <algorithm> <cstdint> <functional> <map> <memory> <optional> <sstream> <string> <string_view>
  <unordered_map> <utility> <vector>)
set(PARSER_PRECOMPILED_HEADERS <absl/container/inlined_vector.h>)

# The test code itself is built without optimisation: most of its build time
# would go to optimising long test bodies that run once. The code under test
# keeps the build's level; the sanitizers check both alike. -pthread for all:
# every test unit shares one precompiled header, which must see the same
# macros (_REENTRANT) as the units that use it.
set(TEST_COMPILE_OPTIONS -O0 -pthread)

# Compiles all test code with TEST_COMPILE_OPTIONS and the one precompiled
# header of the test framework, built once for every test folder.
function(use_test_compile_settings target)
  if(NOT TARGET test_precompiled_headers)
    set(source ${CMAKE_BINARY_DIR}/test_precompiled_headers.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Carries the precompiled header of the tests.\n")
    add_library(test_precompiled_headers OBJECT ${source})
    target_link_libraries(test_precompiled_headers PRIVATE GTest::gtest)
    target_compile_options(test_precompiled_headers PRIVATE ${TEST_COMPILE_OPTIONS})
    target_precompile_headers(test_precompiled_headers PRIVATE
      <gtest/gtest.h> ${STD_PRECOMPILED_HEADERS} ${PARSER_PRECOMPILED_HEADERS})
  endif()
  target_compile_options(${target} PRIVATE ${TEST_COMPILE_OPTIONS})
  target_precompile_headers(${target} REUSE_FROM test_precompiled_headers)
endfunction()

# One GoogleTest program, PREFIX_tests, for the folder DIR: every *_test.cpp
# file in it, linked with LIBS. The folder's other .cpp files are support code
# for those tests, built as the library PREFIX_test_support that other test
# folders may link too.
#   ALSO         more test folders whose *_test.cpp files join the same
#                program (the tests/ folders of one program's stages)
#   DEFINITIONS  compile definitions the folder's tests need (NAME=VALUE)
#   DEPENDS      targets that must be built before the tests run (programs
#                the tests start)
# CTest still sees every test case on its own (gtest_discover_tests).
function(add_test_folder dir prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;DEFINITIONS;DEPENDS;ALSO" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(tests)
  foreach(d ${dir} ${ARG_ALSO})
    file(GLOB found CONFIGURE_DEPENDS ${d}/*_test.cpp)
    list(APPEND tests ${found})
  endforeach()
  set(support ${all})
  if(tests)
    list(REMOVE_ITEM support ${tests})
  endif()
  set(support_lib)
  if(support)
    add_library(${prefix}_test_support STATIC ${support})
    target_link_libraries(${prefix}_test_support PUBLIC ${ARG_LIBS} GTest::gtest)
    use_test_compile_settings(${prefix}_test_support)
    set(support_lib ${prefix}_test_support)
  endif()
  if(NOT tests)
    return()
  endif()
  set(target ${prefix}_tests)
  add_executable(${target} ${tests})
  target_link_libraries(${target} PRIVATE ${support_lib} ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  use_test_compile_settings(${target})
  # CTest starts the program once per test case. A position-dependent program
  # starts without the loader relocating its data (over a million relocations
  # in a sanitizer build), which was a third of a short test's time.
  target_link_options(${target} PRIVATE -no-pie)
  # The programs come with the link, so that the folder's sources need not wait for them.
  foreach(program ${ARG_DEPENDS})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${program}>)
  endforeach()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
