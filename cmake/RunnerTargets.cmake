# One static library per runner folder. Headers are included from the
# runner root ("Platform/MemoryManager.h", "Files/Code/Code_Main.h").
set(RUNNER_ROOT "${CMAKE_SOURCE_DIR}/runner")

# tessarin_unity_batches(<targets...>): each target's sources compiled eight
# to a unit. The headers a library's sources share are parsed, and their
# inline code generated, once a batch: the runner's libraries take a third
# less CPU time to build (sanitizer build, one core) than with one unit a
# source; batches of 16 would save only 2% more.
function(tessarin_unity_batches)
  set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# runner_library(<name> SOURCES <files...> [LINKS <targets...>])
function(runner_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  tessarin_unity_batches(${name})
  target_compile_options(${name} PRIVATE ${TESSARIN_LIBRARY_OPTIMIZATION})
  target_include_directories(${name} PUBLIC "${RUNNER_ROOT}")
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
endfunction()

# runner_test(<name> [NO_DISPLAY] [CASES_PER_TEST <n>] SOURCES <files...>
#             LINKS <targets...> [PROPERTIES <test property> <value> ...])
# A GoogleTest executable registered with CTest: one CTest test a test suite,
# its cases run in one process, or, with CASES_PER_TEST, runs of at most n
# cases of a suite (1 for cases that each start a whole runner; more for
# suites of cases that each run for many seconds). Every test gets a
# timeout (TIMEOUT in PROPERTIES, else 120 s); ENVIRONMENT may be given more
# than once. NO_DISPLAY runs its tests with DISPLAY empty: tests that end in
# a fatal error would otherwise open the error dialog under the virtual display.
function(runner_test name)
  cmake_parse_arguments(ARG "NO_DISPLAY" "CASES_PER_TEST" "SOURCES;LINKS;PROPERTIES" ${ARGN})
  if(NOT ARG_CASES_PER_TEST)
    set(ARG_CASES_PER_TEST 0)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} test_main)
  # One precompiled GoogleTest header for all, and the target's sources
  # compiled as one unit: the headers' inline code is generated once.
  target_precompile_headers(${name} REUSE_FROM test_main)
  target_compile_options(${name} PRIVATE -Winvalid-pch)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)

  set(timeout 120)
  set(environment "")
  set(others "")
  if(ARG_NO_DISPLAY)
    list(APPEND environment "DISPLAY=")
  endif()
  while(ARG_PROPERTIES)
    list(POP_FRONT ARG_PROPERTIES key value)
    if(key STREQUAL "TIMEOUT")
      set(timeout "${value}")
    elseif(key STREQUAL "ENVIRONMENT")
      list(APPEND environment "${value}")
    else()
      string(APPEND others " ${key} [==[${value}]==]")
    endif()
  endwhile()
  set(properties "TIMEOUT ${timeout} WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]${others}")
  if(environment)
    string(APPEND properties " ENVIRONMENT [==[${environment}]==]")
  endif()

  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  file(WRITE "${base}_properties.txt" "${properties}")
  file(WRITE "${base}_include.cmake" "if(EXISTS [==[${base}_tests.cmake]==])\n  include([==[${base}_tests.cmake]==])\nelse()\n  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "EXE=$<TARGET_FILE:${name}>" -D "WORKDIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "OUT=${base}_tests.cmake" -D "PROPERTIES_FILE=${base}_properties.txt" -D "CASES_PER_TEST=${ARG_CASES_PER_TEST}"
            -P "${CMAKE_SOURCE_DIR}/cmake/TestGroupsDiscover.cmake"
    BYPRODUCTS "${base}_tests.cmake"
    VERBATIM)
endfunction()
