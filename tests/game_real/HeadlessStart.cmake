# Starts the given executable headless and checks its log: the game data
# loads, the first room of the room order is entered, and the run ends with
# exit code 0 (a sanitizer build also fails here on a leak at exit).
#   cmake -DEXE=<executable> -DLOG=<log file> -P HeadlessStart.cmake
# Optionally a fresh save area SAVE holding "tessarin.ini" with the text
# SETTINGS ("\r\n" for line ends) before the start, and a line EXPECT the log must hold.
file(REMOVE "${LOG}")
if(DEFINED SAVE)
  file(REMOVE_RECURSE "${SAVE}")
  file(MAKE_DIRECTORY "${SAVE}")
  string(REPLACE "\\r\\n" "\r\n" settings "${SETTINGS}")
  file(WRITE "${SAVE}/tessarin.ini" "${settings}")
endif()
execute_process(COMMAND "${EXE}" -headless -debugoutput "${LOG}" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the headless start ended with ${rc}\n${out}\n${err}")
endif()
file(READ "${LOG}" text)
# A headless run ends once the first room has been entered (after its creation
# code), before the game start finishes: "StartGame() - DONE" is never reached.
foreach(line "IFF wad found" "Finished PrepareGame()" "Run_Start" "StartGame()\n" ${EXPECT})
  string(FIND "${text}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the log lacks \"${line}\":\n${text}")
  endif()
endforeach()
foreach(line "No room to enter" "COMPILATION ERROR" "Unknown built-in function" "Bad game data" "unknown Chunk")
  string(FIND "${text}" "${line}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the log says \"${line}\":\n${text}")
  endif()
endforeach()
