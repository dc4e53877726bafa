# Two starts of the game in one fresh save area, each a process of its own:
# the first runs the test FIRST, the second the test SECOND; both must pass.
#   cmake -DEXE=<test program> -DHOME=<folder> -DFIRST=<gtest filter> -DSECOND=<gtest filter> -P TwoStarts.cmake
file(REMOVE_RECURSE "${HOME}")
file(MAKE_DIRECTORY "${HOME}")
set(ENV{TESSARIN_TEST_DATA_HOME} "${HOME}")
foreach(phase FIRST SECOND)
  execute_process(COMMAND "${EXE}" "--gtest_filter=${${phase}}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 240)
  string(REGEX MATCH "\\[  PASSED  \\] 1 test" passed "${out}")
  if(NOT rc EQUAL 0 OR NOT passed)
    string(REGEX REPLACE "Error attempting to draw sprite [^\n]*\n" "" out "${out}")
    message(FATAL_ERROR "the ${phase} start (${${phase}}) ended with ${rc}:\n${out}\n${err}")
  endif()
endforeach()
