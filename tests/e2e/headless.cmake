# A headless run of 600 frames exits 0 and ends with one JSON line that carries
# at least "frames", "scene" and "seed", and the field's counts ("timedOut",
# "escaped", "maxStill", "peakBalls", "overlaps", "restPushes"). Other fields may come and go.
#   cmake -DKESTRUNE=<binary> -DWORK_DIR=<scratch folder> -P headless.cmake
if(NOT KESTRUNE)
  message(FATAL_ERROR "pass -DKESTRUNE=<path to the kestrune binary>")
endif()
if(NOT WORK_DIR)
  set(WORK_DIR ${CMAKE_CURRENT_BINARY_DIR}/e2e_headless)
endif()
set(data_dir ${WORK_DIR}/data)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${data_dir} ${WORK_DIR}/home)

execute_process(
  COMMAND ${KESTRUNE} --headless --frames 600 --seed 1 --data-dir ${data_dir}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 240)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kestrune exited with '${rc}'\nstdout:\n${out}\nstderr:\n${err}")
endif()

# The run ends with its summary: the last non-empty line of stdout. (Found by
# position, not by splitting into a list, so a ';' in a value is harmless.)
string(REPLACE "\r" "" out "${out}")
string(STRIP "${out}" trimmed)
string(FIND "${trimmed}" "\n" last_newline REVERSE)
if(last_newline EQUAL -1)
  set(summary "${trimmed}")
else()
  math(EXPR start "${last_newline} + 1")
  string(SUBSTRING "${trimmed}" ${start} -1 summary)
endif()
string(STRIP "${summary}" summary)
if(NOT summary MATCHES "^\\{")
  message(FATAL_ERROR "the last line of stdout is not a JSON object:\n${out}\nstderr:\n${err}")
endif()

string(JSON type ERROR_VARIABLE json_error TYPE "${summary}")
if(json_error OR NOT type STREQUAL "OBJECT")
  message(FATAL_ERROR "summary is not a JSON object (${json_error}): ${summary}")
endif()
foreach(key frames scene seed)
  string(JSON value ERROR_VARIABLE json_error GET "${summary}" ${key})
  if(json_error)
    message(FATAL_ERROR "summary has no \"${key}\": ${summary}")
  endif()
  set(${key} "${value}")
endforeach()
if(NOT frames EQUAL 600)
  message(FATAL_ERROR "expected 600 frames, got ${frames}: ${summary}")
endif()
if(NOT seed EQUAL 1)
  message(FATAL_ERROR "expected seed 1, got ${seed}: ${summary}")
endif()
if(scene STREQUAL "" OR scene STREQUAL "null")
  message(FATAL_ERROR "\"scene\" is empty: ${summary}")
endif()
foreach(key timedOut escaped maxStill peakBalls overlaps restPushes)
  string(JSON type ERROR_VARIABLE json_error TYPE "${summary}" ${key})
  if(json_error OR NOT type STREQUAL "NUMBER")
    message(FATAL_ERROR "summary has no number \"${key}\": ${summary}")
  endif()
endforeach()

# User data went to the folder it was given, not to the per-user data folder
# (where SDL_GetPrefPath points; the test gives the run a HOME of its own).
file(GLOB_RECURSE stray LIST_DIRECTORIES true ${WORK_DIR}/home/.local/share/*)
if(stray)
  message(FATAL_ERROR "the run wrote to the per-user data folder despite --data-dir: ${stray}")
endif()
message(STATUS "headless run: ${summary}")
