# Run after a GoogleTest program is linked: lists its tests and writes one
# CTest test per test suite, PROGRAM.SUITE (the program run with
# --gtest_filter=SUITE.*).
#   TEST_EXECUTABLE  the program
#   TARGET           its target name (names the placeholder test on failure)
#   CTEST_FILE       the file of add_test() calls to write
#   TEST_TIMEOUT     each suite's time-out in seconds
#   TEST_WORKING_DIR the directory the program runs in
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE output
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${output}")
endif()

# A suite line starts in the first column and ends with "." (and perhaps a
# "# TypeParam = ..." comment); the indented lines under it are its tests.
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    # A whole suite that is disabled runs nothing; it is not registered.
    if(suite MATCHES "^DISABLED_" OR suite MATCHES "/DISABLED_")
      continue()
    endif()
    # Named after the program too: two programs may have suites of one name.
    set(name "${TARGET}.${suite}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
      " TIMEOUT ${TEST_TIMEOUT})\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  string(APPEND script "add_test([==[${TARGET}_NO_TESTS]==] [==[${TEST_EXECUTABLE}]==])\n")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
