# Build helpers shared by every folder.
#
# zv_library(<name> DEPS <targets...>)
#   One library per folder: every .cpp/.c under the folder except tests/,
#   bench/, fuzz/ and tools/; include/ is public, the folder itself private.
#   UNITY_BATCH <n>: unity batches of n sources instead of the whole folder,
#   where file-scope names of its sources still collide.
# zv_tests(<name> [DEPS <targets...>] [ALONE <suites...>] [FRESH <patterns...>]
#          [SHARDS <n>] [TSAN <test files...>] [UNITY_BATCH <n>])
#   One GoogleTest program per folder from tests/*.cpp, run as one process
#   (or <n> shards of it). Two kinds of test are kept out of that run:
#   ALONE suites change what the process holds for good (a running mode, a
#   start done once) and run in a process of their own, one per suite;
#   each test case matching a FRESH pattern (Suite.* or Suite.Case) needs a
#   process that has never run anything and gets one.
#   The ThreadSanitizer configuration (ZV_TSAN) builds only the threaded
#   tests: the program is made of the TSAN files of tests/ alone, and a
#   folder that lists none has no test program there.
#   Every test runs with DISPLAY removed: nothing shows on a developer's
#   desktop; the tests that show windows start an X server of their own,
#   where the toolkit draws in the desktop's theme as it does for a person
#   (a developer's UI_NO_THEME and GTK_THEME are removed too); a test that
#   wants the classic style asks for it by name (UI_NO_THEME).
#   Each test carries the label of its program's name and a label
#   "uses:<folder>" for its own folder and every folder whose library it
#   links, so that `ctest -L '^uses:divaduz/baselib$'` reruns the tests of a
#   folder and of everything built on it (scripts/retest.sh).
# zv_test_program(<program> <sources...> DEPS <targets...>)
#   A test that is a program of its own: it links its DEPS and the test
#   main alone, none of testkit's helpers, so that it starts as a program
#   linking those libraries starts. Not built for ThreadSanitizer.
# zv_test_program_run(<test> <program> [ENVIRONMENT <VAR=value>...] [LOOKS <look>...])
#   Runs of a screen program in CTest, labelled as zv_tests labels its runs,
#   one for each look a person may get (LOOKS, theme and classic unless
#   given): theme, the desktop's GTK theme as GTK starts without a settings
#   daemon (Adwaita), the run named <test>; numix, the theme that a
#   desktop's settings daemon names (numix-gtk-theme), <test>/numix;
#   classic, the classic style asked for by name (UI_NO_THEME=1),
#   <test>/classic. A program run in several modes gives its first mode the
#   theme and the classic style and another mode Numix. Each run keeps its
#   pictures in the folder of its look (ZV_TEST_LOOK, zvt::screen_dir).
#   GTK's and fontconfig's caches, kept until the process ends, are no leak.
# zv_bench(<name> <sources...> DEPS <targets...>)
#   A Google Benchmark program, built when ZV_BENCH is on.
# zv_fuzz_target(<name> <sources...> DEPS <targets...> CORPUS <dir> [ENVIRONMENT <VAR=value>...])
#   A fuzz target (LLVMFuzzerTestOneInput). With ZV_FUZZ (clang) it is a
#   libFuzzer program (scripts/fuzz.sh runs it); in the test configuration
#   it is a program that replays the kept corpus, run by CTest as
#   fuzz/<name>. A folder adds its fuzz/ in those two configurations alone.

# What every test's environment loses: the developer's display and the
# looks a developer may have chosen (see zv_tests).
set(ZV_TEST_ENV_MODS "DISPLAY=unset:;UI_NO_THEME=unset:;GTK_THEME=unset:")

# Sources whose file-scope names collide with a neighbour's compile alone in a
# unity build: NO_UNITY <files...> of zv_library and zv_tests.
function(zv_no_unity)
  foreach(f ${ARGN})
    set_source_files_properties(${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

function(zv_library name)
  cmake_parse_arguments(Z "" "UNITY_BATCH" "DEPS;PRIVATE_DEPS;NO_UNITY" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/(tests|bench|fuzz|tools)/")
  add_library(${name} STATIC ${srcs})
  zv_no_unity(${Z_NO_UNITY})
  if(DEFINED Z_UNITY_BATCH)
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${Z_UNITY_BATCH})
  endif()
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/inc)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/inc)
  endif()
  target_link_libraries(${name} PUBLIC ${Z_DEPS} PRIVATE ${Z_PRIVATE_DEPS})
  if(TARGET zv_std_pch)
    target_precompile_headers(${name} REUSE_FROM zv_std_pch)
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES ZV_FOLDER ${folder})
endfunction()

# The "uses:<folder>" labels of a program: its own folder and the folder of
# every project library it links, directly or through another. Folders are
# added lowest first, so every library a program links is known here.
function(zv_uses_labels out prog)
  file(RELATIVE_PATH own ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(labels "uses:${own}")
  set(seen)
  get_target_property(todo ${prog} LINK_LIBRARIES)
  while(todo)
    list(POP_FRONT todo lib)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(NOT TARGET "${lib}" OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(folder ${lib} ZV_FOLDER)
    if(folder)
      list(APPEND labels "uses:${folder}")
      get_target_property(more ${lib} LINK_LIBRARIES)
      if(more)
        list(APPEND todo ${more})
      endif()
    endif()
  endwhile()
  list(REMOVE_DUPLICATES labels)
  set(${out} ${labels} PARENT_SCOPE)
endfunction()

# The compile options and definitions every test program shares.
function(zv_test_options prog)
  target_compile_definitions(${prog} PRIVATE
    ZV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    ZV_BUILD_DIR="${CMAKE_BINARY_DIR}")
  # A test's own code runs once: optimising it costs more than it saves.
  # The code under test keeps the configuration's optimisation.
  target_compile_options(${prog} PRIVATE -O0)
  # A failing check names its own file and line; the debug information of
  # the tests' own code was a third of their compile time.
  target_compile_options(${prog} PRIVATE -g0)
  # A fixture in an anonymous namespace is the norm in a test file; in a
  # unity batch every file but the first looks like a header to GCC.
  target_compile_options(${prog} PRIVATE -Wno-subobject-linkage)
  # A test program's batch grows GCC's heap past the size at which it starts
  # collecting (128 MB on most machines) and is collected again and again
  # on its way to about 1 GB; collecting from 512 MB on spares a tenth of
  # its compile time for a little more memory.
  target_compile_options(${prog} PRIVATE $<$<CXX_COMPILER_ID:GNU>:--param=ggc-min-heapsize=524288>)
  if(ZV_SANITIZE)
    # The sanitizers watch the code under test (its every access and every
    # block it hands out); instrumenting the tests' own code, GoogleTest's
    # macros above all, added a third to their compile time for checks of
    # test scaffolding. The programs still run on AddressSanitizer's
    # allocator and link its run time.
    target_compile_options(${prog} PRIVATE -fno-sanitize=undefined -fno-sanitize=address)
  endif()
  if(ZV_PCH)
    target_precompile_headers(${prog} REUSE_FROM testkit)
  endif()
endfunction()

function(zv_tests name)
  cmake_parse_arguments(Z "" "SHARDS;UNITY_BATCH" "DEPS;ALONE;FRESH;NO_UNITY;TSAN" ${ARGN})
  if(NOT ZV_TESTS)
    return()
  endif()
  if(ZV_TSAN)
    list(TRANSFORM Z_TSAN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/tests/ OUTPUT_VARIABLE srcs)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  if(NOT srcs)
    return()
  endif()
  set(prog ${name}_tests)
  add_executable(${prog} ${srcs})
  add_dependencies(zv_all_tests ${prog})
  zv_no_unity(${Z_NO_UNITY})
  target_include_directories(${prog} PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${prog} PRIVATE ${name} ${Z_DEPS} testkit)
  zv_test_options(${prog})
  # Each batch parses and instantiates GoogleTest's templates anew: one batch
  # for the whole program does that work once.
  if(DEFINED Z_UNITY_BATCH)
    set_target_properties(${prog} PROPERTIES UNITY_BUILD_BATCH_SIZE ${Z_UNITY_BATCH})
  endif()
  zv_uses_labels(uses ${prog})
  set(run_args --gtest_brief=1)
  set(apart ${Z_FRESH})
  foreach(suite ${Z_ALONE})
    list(APPEND apart ${suite}.*)
    add_test(NAME ${name}/${suite} COMMAND ${prog} --gtest_brief=1 --gtest_filter=${suite}.*)
    set_tests_properties(${name}/${suite} PROPERTIES TIMEOUT 300 LABELS "${name};alone;${uses}"
      ENVIRONMENT_MODIFICATION "${ZV_TEST_ENV_MODS}")
  endforeach()
  if(apart)
    list(JOIN apart ":" apart)
    list(APPEND run_args --gtest_filter=-${apart})
  endif()
  if(Z_FRESH)
    list(JOIN Z_FRESH ":" fresh)
    gtest_discover_tests(${prog}
      TEST_FILTER ${fresh}
      TEST_PREFIX "${name}/"
      EXTRA_ARGS --gtest_brief=1
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 120 ENVIRONMENT_MODIFICATION "${ZV_TEST_ENV_MODS}")
    # Discovery writes its properties out as single words, so a list of
    # labels is set once the discovered tests are known: CTest reads this
    # file after the discovery's own.
    set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${prog}_labels.cmake)
    file(WRITE ${label_file}
      "foreach(t IN LISTS ${prog}_TESTS)\n"
      "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${name};fresh;${uses}\")\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
  endif()
  if(NOT Z_SHARDS)
    set(Z_SHARDS 1)
  endif()
  if(Z_SHARDS EQUAL 1)
    add_test(NAME ${name} COMMAND ${prog} ${run_args})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 LABELS "${name};${uses}" ENVIRONMENT_MODIFICATION "${ZV_TEST_ENV_MODS}")
  else()
    math(EXPR last "${Z_SHARDS} - 1")
    foreach(i RANGE ${last})
      add_test(NAME ${name}-${i} COMMAND ${prog} ${run_args})
      set_tests_properties(${name}-${i} PROPERTIES TIMEOUT 900 LABELS "${name};${uses}"
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${Z_SHARDS};GTEST_SHARD_INDEX=${i}"
        ENVIRONMENT_MODIFICATION "${ZV_TEST_ENV_MODS}")
    endforeach()
  endif()
endfunction()

function(zv_test_program prog)
  cmake_parse_arguments(Z "" "" "DEPS" ${ARGN})
  if(NOT ZV_TESTS OR ZV_TSAN)
    return()
  endif()
  add_executable(${prog} ${Z_UNPARSED_ARGUMENTS})
  add_dependencies(zv_all_tests ${prog})
  target_include_directories(${prog} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${prog} PRIVATE ${Z_DEPS} testkit_main)
  zv_test_options(${prog})
endfunction()

function(zv_test_program_run name prog)
  cmake_parse_arguments(Z "" "" "ENVIRONMENT;LOOKS" ${ARGN})
  if(NOT TARGET ${prog})
    return()
  endif()
  if(NOT Z_LOOKS)
    set(Z_LOOKS theme classic)
  endif()
  zv_uses_labels(uses ${prog})
  set(lsan "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testkit/screen_lsan.supp:print_suppressions=0")
  foreach(look ${Z_LOOKS})
    set(env ${Z_ENVIRONMENT} ${lsan} ZV_TEST_LOOK=${look})
    set(mods "${ZV_TEST_ENV_MODS}")
    if(look STREQUAL "theme")
      set(test ${name})
    elseif(look STREQUAL "numix")
      set(test ${name}/numix)
      list(APPEND env "ZV_TEST_XSETTINGS=${PROJECT_SOURCE_DIR}/testkit/numix.xsettingsd")
    elseif(look STREQUAL "classic")
      set(test ${name}/classic)
      # A modification: it comes after the environment's removals.
      string(REPLACE "UI_NO_THEME=unset:" "UI_NO_THEME=set:1" mods "${mods}")
    else()
      message(FATAL_ERROR "zv_test_program_run: no look named ${look}")
    endif()
    add_test(NAME ${test} COMMAND ${prog} --gtest_brief=1)
    set_tests_properties(${test} PROPERTIES TIMEOUT 300 LABELS "${prog};${uses}"
      ENVIRONMENT "${env}" ENVIRONMENT_MODIFICATION "${mods}")
  endforeach()
endfunction()

function(zv_bench name)
  if(NOT ZV_BENCH)
    return()
  endif()
  cmake_parse_arguments(Z "" "" "DEPS" ${ARGN})
  add_executable(${name} ${Z_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} testkit_bench benchmark::benchmark Threads::Threads)
endfunction()

function(zv_fuzz_target name)
  cmake_parse_arguments(Z "" "CORPUS" "DEPS;ENVIRONMENT" ${ARGN})
  if(ZV_FUZZ)
    add_executable(${name} ${Z_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${Z_DEPS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  else()
    add_executable(${name} ${Z_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${Z_DEPS} testkit_fuzz_replay)
    add_dependencies(zv_all_tests ${name})
    zv_uses_labels(uses ${name})
    add_test(NAME fuzz/${name} COMMAND ${name} ${Z_CORPUS})
    set_tests_properties(fuzz/${name} PROPERTIES TIMEOUT 300 LABELS "fuzz;${uses}" ENVIRONMENT_MODIFICATION "${ZV_TEST_ENV_MODS}")
    if(Z_ENVIRONMENT)
      set_tests_properties(fuzz/${name} PROPERTIES ENVIRONMENT "${Z_ENVIRONMENT}")
    endif()
  endif()
  # The test kit's header-only helpers (testkit/fuzz_scratch.h): the
  # libFuzzer build links nothing of it.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/testkit/include)
endfunction()
