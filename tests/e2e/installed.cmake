# The installed game runs from wherever its prefix is moved: installs the build
# into a scratch prefix, moves the prefix, and plays a headless bot run from there
# with no assets override and the file system's root as working folder.
#   cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch folder> -P installed.cmake
foreach(var BUILD_DIR WORK_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "pass -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/data)

# The game is installed only when asked for, as its own component. Each component,
# installed alone, carries the licence of the Box2D build it holds (the library, or
# the executable linked with it).
foreach(component development kestrune)
  foreach(prefix installed only-${component})
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/${prefix} --component ${component}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cmake --install --component ${component} failed (${rc}):\n${out}\n${err}")
    endif()
  endforeach()
  if(NOT EXISTS ${WORK_DIR}/only-${component}/share/doc/kestrune/LICENSE.box2d)
    message(FATAL_ERROR "the component ${component} installed alone lacks share/doc/kestrune/LICENSE.box2d")
  endif()
endforeach()
file(RENAME ${WORK_DIR}/installed ${WORK_DIR}/moved)
set(game ${WORK_DIR}/moved/bin/kestrune)
foreach(file ${game} ${WORK_DIR}/moved/share/kestrune/fonts/DejaVuSans.ttf ${WORK_DIR}/moved/share/kestrune/Resources/Kestrune/BuildSetting.json
             ${WORK_DIR}/moved/lib/cmake/Kestrune/KestruneConfig.cmake ${WORK_DIR}/moved/include/kestrune/engine/core/World.h)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=KESTRUNE_ASSETS_DIR
          ${game} --headless --bot --frames 1800 --seed 1 --data-dir ${WORK_DIR}/data
  WORKING_DIRECTORY /
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
  TIMEOUT 240)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the moved game exited with '${rc}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
string(FIND "${out}${err}" "no packaged assets" lost)
if(NOT lost EQUAL -1)
  message(FATAL_ERROR "the moved game did not find its assets:\n${err}")
endif()
string(STRIP "${out}" out)
string(FIND "${out}" "\n" last REVERSE)
math(EXPR last "${last} + 1")
string(SUBSTRING "${out}" ${last} -1 summary)
string(JSON scene GET "${summary}" scene)
string(JSON started GET "${summary}" isGameStart)
# The game scene opens only once the packaged tables have loaded.
if(NOT scene EQUAL 1 OR NOT started)
  message(FATAL_ERROR "the moved game did not reach play: ${summary}\nstderr:\n${err}")
endif()
message(STATUS "installed and moved game: ${summary}")
