# Compares the soak's hashes: two runs with one seed (SAME, AGAIN) must agree,
# a run with another seed (OTHER) must not. Each file holds the run's line
# "soak seed <n> games <n> hash <hex>".
#   cmake -DSAME=<file> -DAGAIN=<file> -DOTHER=<file> -P SoakHashes.cmake
foreach(name SAME AGAIN OTHER)
  if(NOT EXISTS "${${name}}")
    message(FATAL_ERROR "no hash from the run of ${${name}}")
  endif()
  file(STRINGS "${${name}}" line REGEX "hash [0-9a-f]+$")
  string(REGEX MATCH "games [0-9]+ hash [0-9a-f]+$" ${name}_hash "${line}")
  if(NOT ${name}_hash)
    message(FATAL_ERROR "${${name}} holds no hash: ${line}")
  endif()
endforeach()
if(NOT SAME_hash STREQUAL AGAIN_hash)
  message(FATAL_ERROR "one seed, two results: ${SAME_hash} and ${AGAIN_hash}")
endif()
if(SAME_hash STREQUAL OTHER_hash)
  message(FATAL_ERROR "another seed gave the same games: ${OTHER_hash}")
endif()
message(STATUS "seed A: ${SAME_hash} twice; seed B: ${OTHER_hash}")
