# The host build: product sources on our platform layer, the simulated stand-in
# pet, the test suite and the benchmarks.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
find_program(KFF_WINDRES NAMES i686-w64-mingw32-windres windres REQUIRED)

# The libraries compile as one source each (a unity build): the three host
# presets build the same sources with their own flags, and most of their
# time went to compiling the same standard headers once per file. The test
# programs compile file by file over a precompiled header (at the end).
# -DCMAKE_UNITY_BUILD=OFF compiles every library file on its own, which shows
# an include a file lacks.
set(CMAKE_UNITY_BUILD ON CACHE BOOL "host: compile each target as one source")
set(CMAKE_UNITY_BUILD_BATCH_SIZE 0)

# Line tables only: they are all a sanitizer's report or a backtrace needs,
# and the full debug information cost a third of the compile.
# -DKFF_DEBUG_INFO=-g gives a debugger its variables back.
set(KFF_DEBUG_INFO -g1 CACHE STRING "host: the debug information's level")
add_compile_options(${KFF_DEBUG_INFO})

if(KFF_SANITIZE)
  list(JOIN KFF_SANITIZE "," sanitizers)
  add_compile_options(-fsanitize=${sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${sanitizers})
endif()
if(KFF_COVERAGE)
  add_compile_options(--coverage)
  add_link_options(--coverage)
endif()

# The same compiled resources as the exe: windres writes the .res file, and the
# product's library embeds it as an array (res/app_res.h), which the program's
# start hands to the host layer with its entry.
set(KFF_RES ${CMAKE_BINARY_DIR}/app.res)
set(KFF_RES_CPP ${CMAKE_BINARY_DIR}/app_res.cpp)
add_custom_command(
  OUTPUT ${KFF_RES}
  COMMAND ${KFF_WINDRES} -c 65001 -O res -I ${CMAKE_SOURCE_DIR}/res -o ${KFF_RES} ${CMAKE_SOURCE_DIR}/res/app.rc
  DEPENDS ${CMAKE_SOURCE_DIR}/res/app.rc ${CMAKE_SOURCE_DIR}/res/resource.h ${CMAKE_SOURCE_DIR}/res/version.h ${CMAKE_SOURCE_DIR}/res/main.ico
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/res
  COMMENT "Compiling resources with windres")
add_custom_command(
  OUTPUT ${KFF_RES_CPP}
  COMMAND ${CMAKE_COMMAND} -DIN=${KFF_RES} -DOUT=${KFF_RES_CPP} -P ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
  DEPENDS ${KFF_RES} ${CMAKE_SOURCE_DIR}/cmake/embed.cmake)

file(GLOB_RECURSE KFF_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/host/*.cpp)
# The host layer links nothing of the product: its own tests link it alone.
add_library(kff_platform STATIC ${KFF_HOST_SOURCES})
target_include_directories(kff_platform PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform)
target_compile_options(kff_platform PRIVATE ${KFF_WARNINGS})
target_link_libraries(kff_platform PUBLIC Threads::Threads)

add_library(kff_core STATIC ${KFF_CORE_SOURCES} ${CMAKE_SOURCE_DIR}/app/main.cpp ${KFF_RES_CPP})
target_include_directories(kff_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(kff_core PRIVATE ${KFF_WARNINGS})
target_link_libraries(kff_core PUBLIC kff_platform)

if(KELOPET_SOURCES)
  add_library(kelopet_sim STATIC ${KELOPET_SOURCES})
  target_include_directories(kelopet_sim PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(kelopet_sim PRIVATE ${KFF_WARNINGS})
  target_link_libraries(kelopet_sim PUBLIC kff_platform)
endif()

enable_testing()
include(GoogleTest)

# The host backend of the scenarios: the driving interface on the layer, for
# the scenario tables and for the host-only tests alike.
add_library(kff_host_backend STATIC ${CMAKE_SOURCE_DIR}/tests/scenarios/scenario.cpp
            ${CMAKE_SOURCE_DIR}/tests/scenarios/rows.cpp ${CMAKE_SOURCE_DIR}/tests/scenarios/pace.cpp
            ${CMAKE_SOURCE_DIR}/tests/scenarios/codepages.cpp ${CMAKE_SOURCE_DIR}/tests/scenarios/host/backend.cpp)
target_compile_options(kff_host_backend PRIVATE ${KFF_WARNINGS})
target_link_libraries(kff_host_backend PUBLIC kff_core kelopet_sim GTest::gtest)
file(GLOB KFF_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
add_executable(kff_tests ${KFF_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/pets/pet_ops.cpp)
target_compile_options(kff_tests PRIVATE ${KFF_WARNINGS})
target_link_libraries(kff_tests PRIVATE kff_host_backend GTest::gtest_main)
gtest_discover_tests(kff_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# The host layer's own rows (tests/layer/, the same source as check_layer.exe
# under Wine), apart from the product's: they link the layer alone. Every row
# is a test of its own, Layer.Scenario.Row.
# The rows' own resources (tests/layer/rows.rc), compiled as check_layer.exe's
# are and embedded as the product's are: the row hands them to the layer with
# its program.
set(KFF_LAYER_RES ${CMAKE_BINARY_DIR}/layer_rows.res)
set(KFF_LAYER_RES_CPP ${CMAKE_BINARY_DIR}/layer_rows_res.cpp)
add_custom_command(
  OUTPUT ${KFF_LAYER_RES}
  COMMAND ${KFF_WINDRES} -c 65001 -O res -o ${KFF_LAYER_RES} ${CMAKE_SOURCE_DIR}/tests/layer/rows.rc
  DEPENDS ${CMAKE_SOURCE_DIR}/tests/layer/rows.rc ${CMAKE_SOURCE_DIR}/tests/layer/row.ico
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/layer
  COMMENT "Compiling the layer rows' resources with windres")
add_custom_command(
  OUTPUT ${KFF_LAYER_RES_CPP}
  COMMAND ${CMAKE_COMMAND} -DIN=${KFF_LAYER_RES} -DOUT=${KFF_LAYER_RES_CPP} -DNAME=kLayerRowResources
          -P ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
  DEPENDS ${KFF_LAYER_RES} ${CMAKE_SOURCE_DIR}/cmake/embed.cmake)
file(GLOB KFF_LAYER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/layer/*.cpp)
list(REMOVE_ITEM KFF_LAYER_TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/layer/wine_main.cpp)
add_executable(kff_layer_tests ${KFF_LAYER_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/scenarios/rows.cpp
                               ${KFF_LAYER_RES_CPP})
target_compile_options(kff_layer_tests PRIVATE ${KFF_WARNINGS})
target_link_libraries(kff_layer_tests PRIVATE kff_platform GTest::gtest)
gtest_discover_tests(kff_layer_tests TEST_PREFIX "Layer." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
# docs/host-layer.md lists the rows' marks, generated from them: out of date, it fails.
if(NOT KFF_SANITIZE)
  add_test(NAME Layer.PageListsItsMarks
           COMMAND bash ${CMAKE_SOURCE_DIR}/tools/layer/page.sh --check $<TARGET_FILE:kff_layer_tests>)
endif()

# The scenario tables on the host backend: one test per row, each in a
# process of its own.
file(GLOB KFF_SCENARIO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/tables/*.cpp)
add_executable(kff_scenarios ${KFF_SCENARIO_SOURCES} ${CMAKE_SOURCE_DIR}/tests/scenarios/host/main.cpp)
target_compile_options(kff_scenarios PRIVATE ${KFF_WARNINGS})
target_link_libraries(kff_scenarios PRIVATE kff_host_backend)
gtest_discover_tests(kff_scenarios DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

# The interval benchmark on the host backend (tools/bench.sh runs it; the
# same source is bench_ticks.exe under Wine).
if(NOT KFF_SANITIZE)
  add_executable(kff_bench ${CMAKE_SOURCE_DIR}/tests/bench/ticks.cpp ${CMAKE_SOURCE_DIR}/tests/bench/host_main.cpp
                         ${CMAKE_SOURCE_DIR}/tests/scenarios/host/program_main.cpp)
  target_compile_options(kff_bench PRIVATE ${KFF_WARNINGS})
  target_link_libraries(kff_bench PRIVATE kff_host_backend)
  # The scripted demo of tools/run.sh on the host backend, the same source as
  # demo_run.exe.
  add_executable(kff_demo ${CMAKE_SOURCE_DIR}/tests/demo/demo.cpp ${CMAKE_SOURCE_DIR}/tests/demo/host_main.cpp
                         ${CMAKE_SOURCE_DIR}/tests/scenarios/host/program_main.cpp)
  target_compile_options(kff_demo PRIVATE ${KFF_WARNINGS})
  target_link_libraries(kff_demo PRIVATE kff_host_backend)
endif()

# The test programs compile file by file: each table and test file keeps its
# helpers in an unnamed namespace, named as the next file's may be. What
# every one of them parses (GoogleTest and the standard headers) is
# precompiled once per program.
set(KFF_TEST_PCH <gtest/gtest.h> <functional> <string> <vector> <map> <set> <sstream> <algorithm>)
foreach(program kff_tests kff_layer_tests kff_scenarios)
  set_target_properties(${program} PROPERTIES UNITY_BUILD OFF)
  target_precompile_headers(${program} PRIVATE ${KFF_TEST_PCH})
endforeach()
