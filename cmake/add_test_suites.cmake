# Run after a test program is linked: lists its tests and writes CTEST_FILE,
# one CTest test per test suite, each running the program once with a filter
# for its suite. A process per single test spent most of the test run starting
# the sanitized program; suites keep the run parallel and the names useful.
#
#   cmake -D TEST_EXECUTABLE=... -D TEST_PREFIX=... -D TEST_WORKING_DIR=...
#         -D TEST_ENVIRONMENT=... -D CTEST_FILE=... -P add_test_suites.cmake
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_WORKING_DIR}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

# Characters that would split or join CMake list items; no suite name has them.
string(REGEX REPLACE "[][;\\\\]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  # A suite line is its name and a dot at the line's start, perhaps followed
  # by "  # TypeParam = ..."; the tests under it are indented.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${TEST_PREFIX}.${suite}")
    string(APPEND script
           "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
           "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
           " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==])\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  # A program with no tests is a fault of the build, not a pass.
  string(APPEND script "add_test([==[${TEST_PREFIX}.NoTestsListed]==] [==[${CMAKE_COMMAND}]==] -E false)\n")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
