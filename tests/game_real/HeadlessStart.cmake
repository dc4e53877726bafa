# Starts the given executable headless and checks its log: the game data
# loads, the first room of the room order is entered and the game runs on (its
# first room has no creation code), until a user ends it with SIGTERM once the
# main loop has begun; the run then ends through the game's shutdown with
# status 143 (a sanitizer build also fails here on a leak at exit).
#   cmake -DEXE=<executable> -DLOG=<log file> -P HeadlessStart.cmake
# Optionally a fresh save area SAVE holding "tessarin.ini" with the text
# SETTINGS ("\r\n" for line ends) before the start, made LARGE_MB megabytes
# long (sparsely, zeros after the text) when given, and with LINK kept beside
# the save area ("elsewhere/settings.ini") behind a link; a line EXPECT the log must
# hold; QUIT_MS, the most milliseconds the game may take to end after SIGTERM;
# and PEAK_MB, the most memory (peak resident megabytes) it may have taken by
# the time its main loop began.
file(REMOVE "${LOG}")
if(DEFINED SAVE)
  file(REMOVE_RECURSE "${SAVE}")
  file(MAKE_DIRECTORY "${SAVE}")
  string(REPLACE "\\r\\n" "\r\n" settings "${SETTINGS}")
  set(settings_file "${SAVE}/tessarin.ini")
  if(DEFINED LINK)
    set(settings_file "${SAVE}/../elsewhere/settings.ini")
    file(REMOVE_RECURSE "${SAVE}/../elsewhere")
    file(CREATE_LINK "${settings_file}" "${SAVE}/tessarin.ini" SYMBOLIC)
  endif()
  file(WRITE "${settings_file}" "${settings}")
  if(DEFINED LARGE_MB)
    execute_process(COMMAND truncate -s ${LARGE_MB}M "${settings_file}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "could not make the settings file ${LARGE_MB} MB long")
    endif()
  endif()
endif()
# The game runs in the background; once its log shows the main loop, it gets
# SIGTERM. A game that ends by itself first keeps its own status; one that
# never gets there is killed after two minutes.
set(script [=[
"$0" -headless -debugoutput "$1" &
pid=$!
i=0
while [ $i -lt 1200 ] && kill -0 $pid 2>/dev/null; do
  if grep -q "Entering main loop." "$1" 2>/dev/null; then
    echo "peak $(awk '/^VmHWM:/ { print $2 }' /proc/$pid/status) kB"
    kill -TERM $pid
    break
  fi
  sleep 0.1
  i=$((i + 1))
done
signalled=$(date +%s%N)
[ $i -lt 1200 ] || kill -KILL $pid
wait $pid
rc=$?
echo "ended $(( ($(date +%s%N) - signalled) / 1000000 )) ms after the signal"
exit $rc
]=])
execute_process(COMMAND sh -c "${script}" "${EXE}" "${LOG}" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 170)
if(NOT rc EQUAL 143)
  message(FATAL_ERROR "the headless run ended with ${rc}, not through SIGTERM (143)\n${out}\n${err}")
endif()
string(REGEX MATCH "ended ([0-9]+) ms after the signal" ended "${out}")
if(DEFINED QUIT_MS AND NOT CMAKE_MATCH_1 LESS_EQUAL QUIT_MS)
  message(FATAL_ERROR "the game took ${CMAKE_MATCH_1} ms to end after SIGTERM, more than ${QUIT_MS}\n${out}")
endif()
string(REGEX MATCH "peak ([0-9]+) kB" peak "${out}")
if(DEFINED PEAK_MB AND NOT CMAKE_MATCH_1 LESS_EQUAL "${PEAK_MB}000")
  message(FATAL_ERROR "the game took ${CMAKE_MATCH_1} kB of memory by its main loop, more than ${PEAK_MB} MB\n${out}")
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
# The large file is kept whole as the backup, and a fresh one of the game's own is in its place.
if(DEFINED LARGE_MB)
  file(SIZE "${SAVE}/tessarin.ini.bak" kept)
  file(SIZE "${SAVE}/tessarin.ini" fresh)
  math(EXPR whole "${LARGE_MB} * 1024 * 1024")
  file(READ "${SAVE}/tessarin.ini" freshText)
  string(FIND "${freshText}" "CfgGameId=\"Tessarin\"" at)
  if(NOT kept EQUAL whole OR NOT fresh LESS 65536 OR at EQUAL -1)
    message(FATAL_ERROR "the backup holds ${kept} bytes (not ${whole}), the fresh file ${fresh}:\n${freshText}")
  endif()
  # Through a link, the link stays and the fresh file is where it leads.
  if(DEFINED LINK AND (NOT IS_SYMLINK "${SAVE}/tessarin.ini" OR NOT EXISTS "${settings_file}"))
    message(FATAL_ERROR "tessarin.ini is no longer the link to ${settings_file}")
  endif()
endif()
