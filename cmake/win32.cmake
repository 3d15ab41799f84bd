# The product: one statically linked 32-bit GUI exe, plus the stand-in pet and
# the Wine drivers.
enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")

# The exe sits directly in the build folder; the stand-in pet in a folder of
# its own, as kelopet.exe, ready to be named by the registry value.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(KFF_WIN32_DEFS WINVER=0x0501 _WIN32_WINNT=0x0501 _WIN32_IE=0x0501)
set(KFF_WIN32_LINK -static -static-libgcc -static-libstdc++ -s)
# The product's own header fields: no link time stamped in, so one tree gives
# one exe, and the Windows version it claims is the one the code is built for
# (WINVER above), where the linker would write 4.0.
set(KFF_PRODUCT_LINK -Wl,--no-insert-timestamp
    -Wl,--major-os-version,5 -Wl,--minor-os-version,1
    -Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,1)

add_library(kff_core STATIC ${KFF_CORE_SOURCES})
target_include_directories(kff_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(kff_core PUBLIC ${KFF_WIN32_DEFS})
target_compile_options(kff_core PRIVATE ${KFF_WARNINGS})
# psapi: PSAPI_VERSION 1 for Windows XP, so the image-name call is psapi.dll's.
target_link_libraries(kff_core PUBLIC user32 kernel32 advapi32 comctl32 gdi32 winmm psapi)

add_executable(KeloFastForward WIN32 app/main.cpp res/app.rc)
target_compile_options(KeloFastForward PRIVATE ${KFF_WARNINGS})
target_link_libraries(KeloFastForward PRIVATE kff_core)
target_link_options(KeloFastForward PRIVATE ${KFF_WIN32_LINK} ${KFF_PRODUCT_LINK})
set_source_files_properties(res/app.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/res/main.ico;${CMAKE_SOURCE_DIR}/res/resource.h;${CMAKE_SOURCE_DIR}/res/version.h")

if(KELOPET_SOURCES)
  add_executable(kelopet WIN32 ${KELOPET_SOURCES} tools/kelopet/winmain.cpp)
  target_include_directories(kelopet PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(kelopet PRIVATE ${KFF_WIN32_DEFS})
  target_compile_options(kelopet PRIVATE ${KFF_WARNINGS})
  target_link_libraries(kelopet PRIVATE user32 kernel32 advapi32 gdi32)
  target_link_options(kelopet PRIVATE ${KFF_WIN32_LINK})
  set_target_properties(kelopet PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pet)
endif()

set(KFF_CHECKS)

# The scenario tables on the Wine backend: check_NAME.exe for every
# tests/scenarios/tables/NAME.cpp, run by tools/wine/run-checks.sh with the
# others.
file(GLOB KFF_SCENARIO_TABLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/tables/*.cpp)
file(GLOB KFF_SCENARIO_WINE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenarios/wine/*.cpp)
add_library(kff_scenario_wine STATIC ${CMAKE_SOURCE_DIR}/tests/scenarios/scenario.cpp
            ${CMAKE_SOURCE_DIR}/tests/scenarios/rows.cpp ${CMAKE_SOURCE_DIR}/tests/scenarios/pace.cpp
            ${CMAKE_SOURCE_DIR}/tests/scenarios/codepages.cpp ${KFF_SCENARIO_WINE})
target_include_directories(kff_scenario_wine PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(kff_scenario_wine PUBLIC ${KFF_WIN32_DEFS})
target_compile_options(kff_scenario_wine PRIVATE ${KFF_WARNINGS})
target_link_libraries(kff_scenario_wine PUBLIC user32 kernel32 advapi32 gdi32 winmm)
foreach(table ${KFF_SCENARIO_TABLES})
  get_filename_component(name ${table} NAME_WE)
  list(APPEND KFF_CHECKS check_${name})
  add_executable(check_${name} ${table})
  target_compile_options(check_${name} PRIVATE ${KFF_WARNINGS})
  target_link_libraries(check_${name} PRIVATE kff_scenario_wine)
  target_link_options(check_${name} PRIVATE ${KFF_WIN32_LINK})
  set_target_properties(check_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/drivers)
endforeach()

# The pet code's own table on Wine's calls, in-process as in kff_tests.
list(APPEND KFF_CHECKS check_pet_ops)
add_executable(check_pet_ops ${CMAKE_SOURCE_DIR}/tests/pets/pet_ops.cpp ${CMAKE_SOURCE_DIR}/tests/pets/wine_main.cpp)
target_compile_options(check_pet_ops PRIVATE ${KFF_WARNINGS})
target_link_libraries(check_pet_ops PRIVATE kff_scenario_wine kff_core)
target_link_options(check_pet_ops PRIVATE ${KFF_WIN32_LINK})
set_target_properties(check_pet_ops PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/drivers)

# The host layer's own rows on Wine's calls (tests/layer/, the same source as
# kff_layer_tests): check_layer.exe, each row in a process of its own.
list(APPEND KFF_CHECKS check_layer)
file(GLOB KFF_LAYER_ROWS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/layer/*.cpp)
list(REMOVE_ITEM KFF_LAYER_ROWS ${CMAKE_SOURCE_DIR}/tests/layer/host_main.cpp)
add_executable(check_layer ${KFF_LAYER_ROWS} ${CMAKE_SOURCE_DIR}/tests/scenarios/rows.cpp
                           ${CMAKE_SOURCE_DIR}/tests/scenarios/wine/skipped.cpp ${CMAKE_SOURCE_DIR}/tests/layer/rows.rc)
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/layer/rows.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/tests/layer/row.ico")
target_include_directories(check_layer PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(check_layer PRIVATE ${KFF_WIN32_DEFS})
target_compile_options(check_layer PRIVATE ${KFF_WARNINGS})
target_link_libraries(check_layer PRIVATE user32 kernel32 advapi32 comctl32 gdi32 psapi winmm)
target_link_options(check_layer PRIVATE ${KFF_WIN32_LINK})
set_target_properties(check_layer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/drivers)

# The interval benchmark on the Wine backend, from the host's kff_bench source.
add_executable(bench_ticks ${CMAKE_SOURCE_DIR}/tests/bench/ticks.cpp ${CMAKE_SOURCE_DIR}/tests/bench/wine_main.cpp)
target_compile_options(bench_ticks PRIVATE ${KFF_WARNINGS})
target_link_libraries(bench_ticks PRIVATE kff_scenario_wine)
target_link_options(bench_ticks PRIVATE ${KFF_WIN32_LINK})
set_target_properties(bench_ticks PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/drivers)

# The scripted demo of tools/run.sh on the Wine backend, from kff_demo's source.
add_executable(demo_run ${CMAKE_SOURCE_DIR}/tests/demo/demo.cpp ${CMAKE_SOURCE_DIR}/tests/demo/wine_main.cpp)
target_compile_options(demo_run PRIVATE ${KFF_WARNINGS})
target_link_libraries(demo_run PRIVATE kff_scenario_wine)
target_link_options(demo_run PRIVATE ${KFF_WIN32_LINK})
set_target_properties(demo_run PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/drivers)

# The probe build of the tool: the product's code, resources and entry (its
# WinMain compiled a second time under another name) behind an entry of the
# probe's own that sets up the report, then calls the tool's.
add_library(kff_probe_entry OBJECT app/main.cpp)
target_compile_definitions(kff_probe_entry PRIVATE ${KFF_WIN32_DEFS} WinMain=ToolWinMain)
target_include_directories(kff_probe_entry PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(kff_probe_entry PRIVATE ${KFF_WARNINGS})
add_executable(KeloFastForwardProbe WIN32 tools/wine/probe/probe_main.cpp $<TARGET_OBJECTS:kff_probe_entry> res/app.rc)
target_compile_options(KeloFastForwardProbe PRIVATE ${KFF_WARNINGS})
target_link_libraries(KeloFastForwardProbe PRIVATE kff_core)
target_link_options(KeloFastForwardProbe PRIVATE ${KFF_WIN32_LINK})
set_target_properties(KeloFastForwardProbe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/drivers)

# The release check's driver (tools/release/check-package.sh): it runs the exe
# unpacked from the zip and reads its version back, on its own calls alone.
add_executable(run_unpacked tools/release/run_unpacked.cpp)
target_compile_definitions(run_unpacked PRIVATE ${KFF_WIN32_DEFS})
target_compile_options(run_unpacked PRIVATE ${KFF_WARNINGS})
target_link_libraries(run_unpacked PRIVATE user32 kernel32 advapi32 version)
target_link_options(run_unpacked PRIVATE ${KFF_WIN32_LINK})
set_target_properties(run_unpacked PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/release)

# The checks this tree builds, one name a line, for tools/wine/run-checks.sh:
# a driver left in drivers/ by a source since removed is not run.
list(SORT KFF_CHECKS)
string(REPLACE ";" "\n" KFF_CHECKS_TEXT "${KFF_CHECKS}")
file(WRITE ${CMAKE_BINARY_DIR}/drivers/checks.txt "${KFF_CHECKS_TEXT}\n")
