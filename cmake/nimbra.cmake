# One static library per folder: every .cpp below it that is not a test is part
# of it (topic subfolders included, except one with a CMakeLists.txt of its
# own, which builds its own library). Its tests (*_test.cpp) go into one
# executable registered with CTest.
set(NIMBRA_WARNINGS -Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # clang builds the sanitizer tree (and the fuzz targets), gcc the release
  # and thread-checked trees, so both hold every source to their warnings.
  # Left out: a derived class that hides base overloads (the class tree keeps
  # the names it has), typeid(*pointer) in tests, and a parser pointer some
  # import handlers keep but do not use.
  list(APPEND NIMBRA_WARNINGS -Wno-overloaded-virtual -Wno-potentially-evaluated-expression
       -Wno-unused-private-field)
endif()

# Unity builds: a library's sources compile in batches, which cuts the time
# spent parsing the same headers again. File-local names must therefore be
# unique within a folder's library.
option(NIMBRA_UNITY "Compile each library's sources in unity batches" ON)
set(NIMBRA_UNITY_BATCH 32 CACHE STRING "Sources per unity batch (0: the whole library in one)")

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

# Client libraries without Qt: what links only them needs no Qt headers.
set(NIMBRA_QT_FREE_CLIENT_LIBS nimbra_client_config_files)

function(nimbra_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(qt_deps ${ARG_DEPS})
  list(REMOVE_ITEM qt_deps ${NIMBRA_QT_FREE_CLIENT_LIBS})
  nimbra_glob(sources "*.cpp")
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  # Screenshots build into the gallery alone, compiled test support into
  # its own library.
  list(FILTER sources EXCLUDE REGEX "_shots\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "_test_support\\.cpp$")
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
  # The add-in library links these into a shared object (Qt makes its users
  # position-independent already).
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(qt_deps MATCHES "Qt6::Widgets|nimbra_client_")
    nimbra_use_qt_pch(${name})
  endif()
endfunction()

# A folder's compiled test support (its *_test_support.cpp): code that several
# test programs share and that costs too much to compile again in each, as a
# library they name in their DEPS.
function(nimbra_test_support name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT NIMBRA_TESTS)
    return()
  endif()
  nimbra_glob(sources "*_test_support.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  nimbra_build_settings(${name})
  # The add-in library links these into a shared object (Qt makes its users
  # position-independent already).
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The test programs built and run a second time under ThreadSanitizer
# (NIMBRA_TSAN): their CTest entries carry the label "tsan", and the target
# nimbra_tsan_tests (nimbra_tsan_test_target) builds those that exist.
set(NIMBRA_TSAN_TEST_PROGRAMS nimbra_common_sync_tests nimbra_serverbase_locks_tests
    nimbra_server_cache_tsan_tests nimbra_accountserver_database_tests)

# Precompiled headers that many targets share. Each is owned by an object
# library of one empty source, built against LIBS for their include paths and
# definitions; a target takes it with nimbra_use_pch. A header is reused only
# under the flags it was built with: PIC builds it with -fPIC, which its users
# then get too (Qt asks that of its users anyway). CONTRIBUTING.md says which
# target takes which.
function(nimbra_pch name)
  cmake_parse_arguments(ARG "PIC" "" "HEADERS;LIBS" ${ARGN})
  if(TARGET ${name})
    return()
  endif()
  set(source "${PROJECT_BINARY_DIR}/${name}.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// The target that owns the precompiled header ${name}.\n")
  endif()
  add_library(${name} OBJECT "${source}")
  nimbra_build_settings(${name})
  if(ARG_PIC)
    target_compile_options(${name} PRIVATE -fPIC)
  endif()
  set_property(TARGET ${name} PROPERTY NIMBRA_PCH_PIC ${ARG_PIC})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

function(nimbra_use_pch target name)
  get_property(pic TARGET ${name} PROPERTY NIMBRA_PCH_PIC)
  if(pic)
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${name})
endfunction()

# Optimised, gcc 12 takes the standard library's string copies inlined from a
# precompiled header for code of ours, and warns falsely that they run out of
# bounds: the benchmarks and the gallery, programs of no user, go without
# those three warnings.
set(NIMBRA_PCH_O2_QUIET)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(NIMBRA_PCH_O2_QUIET -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()

# The standard headers nearly every source includes.
set(NIMBRA_PCH_STD <algorithm> <functional> <map> <memory> <string> <vector>)
# The Qt headers most sources of the desktop programs include.
set(NIMBRA_PCH_QT <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFontMetrics>
    <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QMdiArea> <QMdiSubWindow> <QMenu>
    <QMouseEvent> <QPainter> <QPixmap> <QPlainTextEdit> <QPointer> <QPushButton> <QString>
    <QTimer> <QWidget>)

# The test framework's header, compiled once for every test program: once per
# program cost more than some of the programs' tests. Test programs of
# widgets take the one with Qt's headers too.
function(nimbra_test_pchs)
  nimbra_pch(nimbra_test_pch PIC LIBS GTest::gtest GTest::gmock
             HEADERS <gtest/gtest.h> <gmock/gmock.h> ${NIMBRA_PCH_STD})
  if(TARGET nimbra_gui_test_pch)
    return()
  endif()
  # Only Widgets' definitions, and no QtTest: a header is reused only where
  # every definition it was built under is made too, and not every such
  # program links QtTest (whose header also differs by QtNetwork's).
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  nimbra_pch(nimbra_gui_test_pch PIC LIBS GTest::gtest GTest::gmock Qt6::Widgets
             HEADERS <gtest/gtest.h> <gmock/gmock.h> ${NIMBRA_PCH_STD} ${NIMBRA_PCH_QT})
endfunction()

# The libraries and programs of the desktop programs share one of Qt's.
function(nimbra_use_qt_pch target)
  if(NOT TARGET nimbra_qt_pch)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
  endif()
  nimbra_pch(nimbra_qt_pch LIBS Qt6::Widgets HEADERS ${NIMBRA_PCH_STD} ${NIMBRA_PCH_QT})
  nimbra_use_pch(${target} nimbra_qt_pch)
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
  nimbra_test_pchs()
  # A program that tests widgets links Qt's test library or the GUI test
  # environment.
  set(qt_deps ${ARG_DEPS})
  list(REMOVE_ITEM qt_deps ${NIMBRA_QT_FREE_CLIENT_LIBS})
  if(qt_deps MATCHES "Qt6::Test|nimbra_test_gui|nimbra_client_")
    nimbra_use_pch(${name} nimbra_gui_test_pch)
  else()
    nimbra_use_pch(${name} nimbra_test_pch)
  endif()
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
    # (ODBC, Xerces-C) are not the program's. The sanitizer runtime's
    # __tls_get_addr hook now and then takes a dynamic TLS block of a loaded
    # library (the ODBC driver's) for an old glibc's and the leak check at
    # exit then crashes on it; the servers a test starts inherit the option.
    # CTest runs two or three times as many entries as there are cores (the Makefile):
    # a shard of plain cases keeps its core busy and takes two of them; one
    # that waits on the servers it starts takes one (nimbra_test_cost).
    set_tests_properties(${name}_${shard}of${shards} PROPERTIES PROCESSORS 2
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};ASAN_OPTIONS=intercept_tls_get_addr=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan_odbc.supp:print_suppressions=0")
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
  set_property(TEST ${test} PROPERTY PROCESSORS 1)
endfunction()

# The shards of a test program whose suites set up something costly once for
# their cases (the processes it drives, a seeded project): each shard runs
# whole suites, so no set-up runs again in every shard.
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
  target_link_libraries(${name} PRIVATE nimbra_test_pg)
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
