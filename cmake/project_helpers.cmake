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
#   UNITY        the test files compiled in batches when UNITY_BUILD is on
# CTest sees every test suite of the program as one test (add_test_suites).
function(add_test_folder dir prefix)
  cmake_parse_arguments(ARG "UNITY" "" "LIBS;DEFINITIONS;DEPENDS;ALSO" ${ARGN})
  set(unity OFF)
  if(ARG_UNITY AND UNITY_BUILD)
    set(unity ON)
  endif()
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
    set_target_properties(${prefix}_test_support PROPERTIES UNITY_BUILD OFF)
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
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${unity})
  # CTest starts the program once per test case. A position-dependent program
  # starts without the loader relocating its data (over a million relocations
  # in a sanitizer build), which was a third of a short test's time.
  target_link_options(${target} PRIVATE -no-pie)
  # The programs come with the link, so that the folder's sources need not wait for them.
  foreach(program ${ARG_DEPENDS})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${program}>)
  endforeach()
  add_test_suites(${target})
endfunction()

# Registers one CTest test per test suite of the GoogleTest program TARGET,
# listed once the program is linked. A suite runs in one process: the
# sanitizers make each start-up of a test program cost a good part of a
# second, more than most test cases, and a suite's fixture (one throwaway
# server for all its cases) is set up once. The failing case is named in the
# suite's output.
function(add_test_suites target)
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${target}> -D TARGET=${target}
            -D CTEST_FILE=${ctest_file} -D TEST_TIMEOUT=600 -D TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/add_suite_tests.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\nelse()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
