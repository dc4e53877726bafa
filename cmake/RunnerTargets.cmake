# One static library per runner folder. Headers are included from the
# runner root ("Platform/MemoryManager.h", "Files/Code/Code_Main.h").
set(RUNNER_ROOT "${CMAKE_SOURCE_DIR}/runner")

# runner_library(<name> SOURCES <files...> [LINKS <targets...>])
function(runner_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${RUNNER_ROOT}")
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
endfunction()

# runner_test(<name> [NO_DISPLAY] SOURCES <files...> LINKS <targets...>)
# A GoogleTest executable registered with CTest; every test gets a timeout.
# NO_DISPLAY runs its tests with DISPLAY empty: tests that end in a fatal
# error would otherwise open the error dialog under the virtual display and
# wait for a click that never comes.
function(runner_test name)
  cmake_parse_arguments(ARG "NO_DISPLAY" "" "SOURCES;LINKS;PROPERTIES" ${ARGN})
  if(ARG_NO_DISPLAY)
    list(APPEND ARG_PROPERTIES ENVIRONMENT "DISPLAY=")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} test_main)
  target_precompile_headers(${name} REUSE_FROM test_main)
  target_compile_options(${name} PRIVATE -Winvalid-pch)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()
