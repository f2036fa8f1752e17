# Build helpers shared by every folder.
#
# zv_library(<name> DEPS <targets...>)
#   One library per folder: every .cpp/.c under the folder except tests/,
#   bench/, fuzz/ and tools/; include/ is public, the folder itself private.
# zv_tests(<name> [DEPS <targets...>])
#   One GoogleTest program per folder from tests/*.cpp, each test case a
#   CTest test of its own (run-time state is per process).
# zv_bench(<name> <sources...> DEPS <targets...>)
#   A Google Benchmark program, built when ZV_BENCH is on.

function(zv_library name)
  cmake_parse_arguments(Z "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/(tests|bench|fuzz|tools)/")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/inc)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/inc)
  endif()
  target_link_libraries(${name} PUBLIC ${Z_DEPS} PRIVATE ${Z_PRIVATE_DEPS})
endfunction()

function(zv_tests name)
  cmake_parse_arguments(Z "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_include_directories(${name}_tests PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${name}_tests PRIVATE ${name} ${Z_DEPS}
    GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name}_tests PRIVATE
    ZV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    ZV_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 LABELS ${name})
endfunction()

function(zv_bench name)
  if(NOT ZV_BENCH)
    return()
  endif()
  cmake_parse_arguments(Z "" "" "DEPS" ${ARGN})
  add_executable(${name} ${Z_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} benchmark::benchmark Threads::Threads)
endfunction()
