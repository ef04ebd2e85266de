# One static library per folder: every .cpp below it that is not a test is part
# of it (topic subfolders included, except one with a CMakeLists.txt of its
# own, which builds its own library). Its tests (*_test.cpp) go into one
# executable registered with CTest.
set(NIMBRA_WARNINGS -Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # gcc is the compiler the build is held to; clang builds the fuzz targets
  # and its extra warnings are shown, not fatal.
  list(APPEND NIMBRA_WARNINGS -Wno-error)
endif()

# Unity builds: a library's sources compile in batches, which cuts the time
# spent parsing the same headers again. File-local names must therefore be
# unique within a folder's library.
option(NIMBRA_UNITY "Compile each library's sources in unity batches" ON)
set(NIMBRA_UNITY_BATCH 8 CACHE STRING "Sources per unity batch (0: the whole library in one)")

set(NIMBRA_TEST_SHARDS 4 CACHE STRING "CTest entries (GoogleTest shards) per test executable")

function(nimbra_build_settings name)
  target_compile_options(${name} PRIVATE ${NIMBRA_WARNINGS})
  if(NIMBRA_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${NIMBRA_UNITY_BATCH})
  endif()
endfunction()

# The files matching pattern below the current folder, without those of
# subfolders that build their own library.
function(nimbra_glob out pattern)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${pattern}")
  file(GLOB_RECURSE own_lists "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(list_file ${own_lists})
    get_filename_component(folder "${list_file}" DIRECTORY)
    list(FILTER files EXCLUDE REGEX "^${folder}/")
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(nimbra_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  nimbra_glob(sources "*.cpp")
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  # Screenshots build into the gallery alone.
  list(FILTER sources EXCLUDE REGEX "_shots\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/fuzz/")
  if(NOT sources)
    # A folder whose first sources are still to come.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  nimbra_build_settings(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The test programs built and run a second time under ThreadSanitizer
# (NIMBRA_TSAN): their CTest entries carry the label "tsan", and the target
# nimbra_tsan_tests (nimbra_tsan_test_target) builds those that exist.
set(NIMBRA_TSAN_TEST_PROGRAMS nimbra_common_sync_tests nimbra_server_cache_locks_tests
    nimbra_server_cache_tsan_tests nimbra_accountserver_database_tests)

# One precompiled header of the test framework serves every test program:
# compiling it once per program cost more than some of the programs' tests.
function(nimbra_test_pch)
  if(TARGET nimbra_test_pch)
    return()
  endif()
  set(source "${PROJECT_BINARY_DIR}/nimbra_test_pch.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// The target that owns the test programs' precompiled header.\n")
  endif()
  add_library(nimbra_test_pch OBJECT "${source}")
  nimbra_build_settings(nimbra_test_pch)
  # Qt asks its users for -fPIC, and a header is reused only under the same
  # setting, so every test program compiles so.
  target_compile_options(nimbra_test_pch PRIVATE -fPIC)
  target_link_libraries(nimbra_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(nimbra_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector>)
endfunction()

# The test programs' main (tests/support/test_main.cpp), built once.
function(nimbra_test_main)
  if(TARGET nimbra_test_main)
    return()
  endif()
  add_library(nimbra_test_main STATIC "${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp")
  nimbra_build_settings(nimbra_test_main)
  target_compile_options(nimbra_test_main PRIVATE -fPIC)
  target_link_libraries(nimbra_test_main PUBLIC GTest::gtest)
endfunction()

# SHARDS: more CTest entries than NIMBRA_TEST_SHARDS for a program whose
# cases add up to several minutes, so no entry nears CTest's time-out.
function(nimbra_tests name)
  cmake_parse_arguments(ARG "" "PATTERN;SHARDS" "DEPS" ${ARGN})
  if(NOT NIMBRA_TESTS)
    return()
  endif()
  if(NOT ARG_PATTERN)
    set(ARG_PATTERN "*_test.cpp")
  endif()
  nimbra_glob(tests "${ARG_PATTERN}")
  if(NOT tests)
    return()
  endif()
  add_executable(${name} ${tests})
  nimbra_build_settings(${name})
  nimbra_test_main()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock nimbra_test_main)
  nimbra_test_pch()
  target_compile_options(${name} PRIVATE -fPIC)
  target_precompile_headers(${name} REUSE_FROM nimbra_test_pch)
  # A few CTest entries per executable, each running one GoogleTest shard of
  # its cases: starting a sanitizer binary costs more than most cases, so one
  # process per case would spend the test time on start-up. Brief output
  # keeps what a failing case printed and its name.
  set(shards ${NIMBRA_TEST_SHARDS})
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  endif()
  set_property(TARGET ${name} PROPERTY NIMBRA_SHARDS ${shards})
  foreach(shard RANGE 1 ${shards})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${name}_${shard}of${shards} COMMAND ${name} --gtest_brief=1
             WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    # Leaks the third-party libraries keep for the life of the process
    # (ODBC, Xerces-C) are not the program's.
    set_tests_properties(${name}_${shard}of${shards} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan_odbc.supp:print_suppressions=0")
    if(name IN_LIST NIMBRA_TSAN_TEST_PROGRAMS)
      # A race report ends the program with a failure.
      set_property(TEST ${name}_${shard}of${shards} APPEND PROPERTY ENVIRONMENT
        "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
      set_property(TEST ${name}_${shard}of${shards} PROPERTY LABELS tsan)
    endif()
  endforeach()
endfunction()

# A clean tree has no timings of earlier runs, and CTest then starts tests in
# the order they were declared: the slow ones (a database server or several
# processes each) are marked so they start first and no long one is left to
# run alone at the end.
function(nimbra_test_cost test)
  set_property(TEST ${test} PROPERTY COST 100)
endfunction()

# The shards of a test program that drives other processes: its suites start
# the processes once for their cases, so each shard runs whole suites.
function(nimbra_slow_tests name)
  if(NOT NIMBRA_TESTS OR NOT TARGET ${name})
    return()
  endif()
  get_property(shards TARGET ${name} PROPERTY NIMBRA_SHARDS)
  foreach(shard RANGE 1 ${shards})
    nimbra_test_cost(${name}_${shard}of${shards})
    set_property(TEST ${name}_${shard}of${shards} APPEND PROPERTY ENVIRONMENT
      "NIMBRA_SHARD_BY_SUITE=1")
  endforeach()
endfunction()

# The folder of the shared PostgreSQL test cluster (tests/support).
set(NIMBRA_PG_FIXTURE_DIR "${CMAKE_BINARY_DIR}/pg_fixture")

# Every CTest shard of the test executable runs after the PostgreSQL cluster
# started and finds it and the ODBC driver through its environment.
function(nimbra_needs_postgres name)
  if(NOT NIMBRA_TESTS OR NOT TARGET ${name})
    return()
  endif()
  get_property(shards TARGET ${name} PROPERTY NIMBRA_SHARDS)
  foreach(shard RANGE 1 ${shards})
    set(test ${name}_${shard}of${shards})
    set_property(TEST ${test} PROPERTY FIXTURES_REQUIRED nimbra_postgres)
    nimbra_test_cost(${test})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "NIMBRA_PG_FIXTURE=${NIMBRA_PG_FIXTURE_DIR}"
      "ODBCSYSINI=${NIMBRA_PG_FIXTURE_DIR}"
      "ODBCINI=${NIMBRA_PG_FIXTURE_DIR}/odbc.ini")
  endforeach()
endfunction()

# A libFuzzer program (clang, -DNIMBRA_FUZZ=ON) from one source, linked to
# LIBS; the libraries named in COVER are built with coverage so the fuzzer
# sees which branches of theirs an input reached.
function(nimbra_fuzz_target name source)
  cmake_parse_arguments(ARG "" "" "LIBS;COVER" ${ARGN})
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "NIMBRA_FUZZ needs clang (libFuzzer)")
  endif()
  foreach(library ${ARG_COVER})
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  endforeach()
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${NIMBRA_WARNINGS} -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()


function(nimbra_tsan_test_target)
  add_custom_target(nimbra_tsan_tests)
  foreach(program ${NIMBRA_TSAN_TEST_PROGRAMS})
    if(TARGET ${program})
      add_dependencies(nimbra_tsan_tests ${program})
    endif()
  endforeach()
  # Some of them need the shared PostgreSQL cluster, which its own program starts.
  add_dependencies(nimbra_tsan_tests nimbra_pg_fixture)
endfunction()
