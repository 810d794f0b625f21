# A game on the framework as a subproject installs under the prefix, as one on the
# installed package does: bin/<game>, share/<game>/ and share/doc/<game>/.
#   cmake -DKESTRUNE_ROOT=<source tree> -DWORK_DIR=<scratch folder> -P nested_install.cmake
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/nested_game -B ${WORK_DIR}
  -DKESTRUNE_ROOT=${KESTRUNE_ROOT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the nested game failed (${rc}):\n${out}\n${err}")
endif()
file(READ ${WORK_DIR}/cmake_install.cmake script)
string(REGEX MATCHALL "file\\(INSTALL DESTINATION \"[^\"]*\"" destinations "${script}")
list(REMOVE_DUPLICATES destinations)
string(REPLACE "file(INSTALL DESTINATION " "" destinations "${destinations}")
set(expected "\"\${CMAKE_INSTALL_PREFIX}/bin\";\"\${CMAKE_INSTALL_PREFIX}/share/nested\";\"\${CMAKE_INSTALL_PREFIX}/share/doc/nested\"")
if(NOT destinations STREQUAL expected)
  message(FATAL_ERROR "the nested game installs to\n  ${destinations}\nnot\n  ${expected}")
endif()
