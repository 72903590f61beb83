# What every test runs with: leaks reported, and a stack for each fault UBSan
# finds.
set(TINTORA_TEST_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")

# One static library per folder. Sources are picked up by glob so that adding a
# file needs no edit here; *_test.cpp files form the folder's test program.
#
#   tintora_library(<target> [RECURSE] [DEPS <targets...>] [LIBS <system libs...>]
#                   [TEST_LIBS <extra test deps...>] [EXCLUDE <file names...>])
function(tintora_library target)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;LIBS;TEST_LIBS;EXCLUDE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  else()
    file(GLOB all_sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  set(sources "")
  set(tests "")
  foreach(f IN LISTS all_sources)
    get_filename_component(fname ${f} NAME)
    if(fname IN_LIST ARG_EXCLUDE)
      # built elsewhere
    elseif(f MATCHES "_test\\.cpp$")
      list(APPEND tests ${f})
    elseif(f MATCHES "/testdata/")
      # fixtures are data, never compiled
    else()
      list(APPEND sources ${f})
    endif()
  endforeach()
  if(NOT sources)
    # A folder whose code has not been written yet still yields a library, so
    # that the link lines of the folders above it stay stable.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// no sources yet\n")
    endif()
    set(sources ${stub})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_LIBS})
  if(TINTORA_TESTS AND tests)
    add_executable(${target}_tests ${tests})
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_LIBS} GTest::gmock GTest::gtest tintora_test_main)
    # Tests find their fixtures through this definition, not the working directory.
    target_compile_definitions(${target}_tests PRIVATE
        TINTORA_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
    tintora_batch_test_files(${target}_tests "${tests}")
    tintora_add_test_suites(${target}_tests)
  endif()
endfunction()

# Test files are compiled eight to a unit: alone, each spent most of its
# compile making its own copy of the same inline code of the standard library
# and GoogleTest. A file whose names clash with another's in its unit is listed
# in cmake/tests_compiled_alone.txt and compiled by itself.
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/tests_compiled_alone.txt TINTORA_TESTS_COMPILED_ALONE REGEX "^[^#]")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/cmake/tests_compiled_alone.txt)
function(tintora_batch_test_files target files)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${f})
    if(relative IN_LIST TINTORA_TESTS_COMPILED_ALONE)
      set_source_files_properties(${f} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Registers a test program with CTest once it is built: one test per test
# suite, named <program>.<suite> (cmake/add_test_suites.cmake). Until the
# program is built, one test says so.
function(tintora_add_test_suites target)
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  # The custom command would split the list at its ';'.
  string(REPLACE ";" "$<SEMICOLON>" environment "${TINTORA_TEST_ENVIRONMENT}")
  add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${target}> -D TEST_PREFIX=${target}
              -D TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR} "-DTEST_ENVIRONMENT=${environment}"
              -D CTEST_FILE=${ctest_file} -P ${PROJECT_SOURCE_DIR}/cmake/add_test_suites.cmake
      BYPRODUCTS ${ctest_file}
      VERBATIM)
  file(WRITE ${include_file}
       "if(EXISTS [==[${ctest_file}]==])\n"
       "  include([==[${ctest_file}]==])\n"
       "else()\n"
       "  add_test([==[${target}.NotBuilt]==] [==[${CMAKE_COMMAND}]==] -E false)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
