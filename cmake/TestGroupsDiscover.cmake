cmake_minimum_required(VERSION 3.25)

# Run after a test executable is linked (cmake -P): lists its GoogleTest
# cases and writes the CTest file that registers them: one CTest test a test
# suite, all its cases in one process ("Suite"), or, with CASES_PER_TEST set,
# a suite's cases in runs of that many ("Suite:1", "Suite:2" ...; one case a
# test is named "Suite.Case").
#
#   -D EXE=<test executable>      -D WORKDIR=<where it runs>
#   -D OUT=<CTest file to write>  -D PROPERTIES_FILE=<set_tests_properties text>
#   -D CASES_PER_TEST=<n, or 0 for whole suites>
#
# A process costs the sanitizer runtime's start and the fixture's set-up
# again; one a suite keeps that to a few hundred processes for the whole run.

execute_process(
  COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${status}):\n${listing}\n${errors}")
endif()
file(READ "${PROPERTIES_FILE}" properties)

# The listing: "Suite." lines, each followed by "  Case" lines; a
# parameterised name carries a "  # GetParam() = ..." comment, dropped here
# (with any ';' in it, which would split the list).
string(REGEX REPLACE "[ ]+#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

# Every suite with its cases, in the listing's order.
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^ ")
    # A suite's line ends in '.'; anything else is the program's own output.
    if(line MATCHES "\\.$" AND NOT line MATCHES "^DISABLED_|/DISABLED_")
      string(REGEX REPLACE "\\.$" "" suite "${line}")
      string(MAKE_C_IDENTIFIER "${suite}" key)
      list(APPEND suites "${suite}")
      set(cases_${key} "")
    else()
      set(suite "")
    endif()
    continue()
  endif()
  string(STRIP "${line}" case)
  if(NOT suite STREQUAL "" AND NOT case MATCHES "^DISABLED_")
    list(APPEND cases_${key} "${case}")
  endif()
endforeach()

set(script "")
macro(add_group name filter)
  string(APPEND script
    "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES ${properties})\n")
endmacro()
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  set(cases ${cases_${key}})
  list(LENGTH cases count)
  if(count EQUAL 0)
    continue()
  elseif(CASES_PER_TEST EQUAL 1)
    foreach(case IN LISTS cases)
      add_group("${suite}.${case}" "${suite}.${case}")
    endforeach()
  elseif(CASES_PER_TEST LESS 1 OR NOT count GREATER CASES_PER_TEST)
    add_group("${suite}" "${suite}.*")
  else()
    set(run 0)
    while(cases)
      math(EXPR run "${run} + 1")
      set(filter "")
      foreach(i RANGE 1 ${CASES_PER_TEST})
        if(cases)
          list(POP_FRONT cases case)
          list(APPEND filter "${suite}.${case}")
        endif()
      endforeach()
      list(JOIN filter ":" filter)
      add_group("${suite}:${run}" "${filter}")
    endwhile()
  endif()
endforeach()
file(WRITE "${OUT}" "${script}")
