# Starts the given executable headless and checks its log: the game data
# loads, the first room of the room order is entered and the game runs on (its
# first room has no creation code), until a user ends it with SIGTERM once the
# main loop has begun; the run then ends through the game's shutdown with
# status 143 (a sanitizer build also fails here on a leak at exit).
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
# The game runs in the background; once its log shows the main loop, it gets
# SIGTERM. A game that ends by itself first keeps its own status; one that
# never gets there is killed after two minutes.
set(script [=[
"$0" -headless -debugoutput "$1" &
pid=$!
i=0
while [ $i -lt 1200 ] && kill -0 $pid 2>/dev/null; do
  if grep -q "Entering main loop." "$1" 2>/dev/null; then kill -TERM $pid; break; fi
  sleep 0.1
  i=$((i + 1))
done
[ $i -lt 1200 ] || kill -KILL $pid
wait $pid
]=])
execute_process(COMMAND sh -c "${script}" "${EXE}" "${LOG}" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 170)
if(NOT rc EQUAL 143)
  message(FATAL_ERROR "the headless run ended with ${rc}, not through SIGTERM (143)\n${out}\n${err}")
endif()
file(READ "${LOG}" text)
# The first room was entered and the game started; the quit signal ended it.
foreach(line "IFF wad found" "Finished PrepareGame()" "Run_Start" "StartGame()\n" "StartGame() - DONE"
        "Entering main loop." "Quit signal 15 (SIGTERM) received: the game ends" ${EXPECT})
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
