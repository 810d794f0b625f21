# Box2D, built by us as a static library: release 2.4.1 from Debian's source package
# (box2d 2.4.1-3, pinned by the checksum of its .dsc, which in turn pins its
# tarballs), with our patch box2d-2.4.1-kestrune.patch on top. The desktop and the
# web build both include this file, so both run the same library.
#
# The source is fetched once with `apt-get source` (a deb-src entry: scripts/setup.sh)
# into a cache that every build tree and clone on the machine shares, then unpacked
# and patched there, under a folder named after the patch's checksum. Same sources at
# the same paths: ccache serves every tree after the first. For a machine without
# network, put the three files of the source package into the cache's download
# folder (named in the error message).
#
#   KESTRUNE_CACHE_DIR   cache root (default: $XDG_CACHE_HOME or ~/.cache, + /kestrune)
#
# Out: the target kestrune_box2d (Kestrune::box2d), KESTRUNE_BOX2D_VERSION,
# KESTRUNE_BOX2D_INCLUDE_DIR and KESTRUNE_BOX2D_LICENSE; kestrune_install_box2d().

set(KESTRUNE_BOX2D_VERSION 2.4.1)
set(_kestrune_box2d_debian 2.4.1-3)
set(_kestrune_box2d_dsc_sha256 d9937a4737cc75489094d5dece12f44de3f880191ab56381899a47a1de9fad6d)
set(_kestrune_box2d_patch ${CMAKE_CURRENT_LIST_DIR}/box2d-2.4.1-kestrune.patch)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_kestrune_box2d_patch})

if(NOT DEFINED KESTRUNE_CACHE_DIR)
  if(DEFINED ENV{KESTRUNE_CACHE_DIR})
    set(KESTRUNE_CACHE_DIR $ENV{KESTRUNE_CACHE_DIR})
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(KESTRUNE_CACHE_DIR $ENV{XDG_CACHE_HOME}/kestrune)
  elseif(DEFINED ENV{HOME})
    set(KESTRUNE_CACHE_DIR $ENV{HOME}/.cache/kestrune)
  else()
    set(KESTRUNE_CACHE_DIR ${CMAKE_BINARY_DIR}/kestrune-cache)
  endif()
endif()
set(KESTRUNE_CACHE_DIR ${KESTRUNE_CACHE_DIR} CACHE PATH "Where downloaded sources are kept")

function(_kestrune_box2d_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Box2D: ${what} failed (${rc}):\n${out}")
  endif()
endfunction()

# Sets ${out_var} to the patched source tree, making it if needed.
function(_kestrune_box2d_source out_var)
  file(SHA256 ${_kestrune_box2d_patch} patch_sha)
  string(SUBSTRING ${patch_sha} 0 12 patch_key)
  set(root ${KESTRUNE_CACHE_DIR}/box2d)
  set(tree ${root}/${_kestrune_box2d_debian}-${patch_key}/box2d-${KESTRUNE_BOX2D_VERSION})
  set(${out_var} ${tree} PARENT_SCOPE)
  if(EXISTS ${tree}/.kestrune-patched)
    return()
  endif()

  file(MAKE_DIRECTORY ${root})
  file(LOCK ${root}/.lock GUARD FUNCTION TIMEOUT 600)
  if(EXISTS ${tree}/.kestrune-patched) # made by another configure while we waited
    return()
  endif()

  set(download ${root}/download)
  set(dsc ${download}/box2d_${_kestrune_box2d_debian}.dsc)
  if(EXISTS ${dsc})
    file(SHA256 ${dsc} dsc_sha)
  endif()
  if(NOT dsc_sha STREQUAL _kestrune_box2d_dsc_sha256)
    find_program(KESTRUNE_APT_GET apt-get NO_CMAKE_FIND_ROOT_PATH)
    if(NOT KESTRUNE_APT_GET)
      message(FATAL_ERROR "Box2D: apt-get is needed to fetch Debian's source package box2d ${_kestrune_box2d_debian}; "
        "or put box2d_${_kestrune_box2d_debian}.dsc and its two tarballs into ${download}")
    endif()
    file(REMOVE_RECURSE ${download})
    file(MAKE_DIRECTORY ${download})
    message(STATUS "Box2D: fetching Debian's source package box2d ${_kestrune_box2d_debian}")
    execute_process(COMMAND ${KESTRUNE_APT_GET} source --download-only -q box2d=${_kestrune_box2d_debian}
      WORKING_DIRECTORY ${download} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "Box2D: `apt-get source box2d=${_kestrune_box2d_debian}` failed:\n${out}\n"
        "It needs a deb-src entry for Debian 12 and `apt-get update` (bash scripts/setup.sh adds both); "
        "or put box2d_${_kestrune_box2d_debian}.dsc and its two tarballs into ${download}")
    endif()
    file(SHA256 ${dsc} dsc_sha)
    if(NOT dsc_sha STREQUAL _kestrune_box2d_dsc_sha256)
      message(FATAL_ERROR "Box2D: ${dsc} has SHA-256 ${dsc_sha}, not the pinned ${_kestrune_box2d_dsc_sha256}")
    endif()
  endif()

  # dpkg-source checks the tarballs against the checksums in the .dsc and applies
  # Debian's own patches (they touch only the unit tests and the docs).
  find_program(KESTRUNE_DPKG_SOURCE dpkg-source NO_CMAKE_FIND_ROOT_PATH)
  find_program(KESTRUNE_PATCH patch NO_CMAKE_FIND_ROOT_PATH)
  if(NOT KESTRUNE_DPKG_SOURCE OR NOT KESTRUNE_PATCH)
    message(FATAL_ERROR "Box2D: dpkg-source and patch are needed to unpack the source (Debian package dpkg-dev)")
  endif()
  get_filename_component(parent ${tree} DIRECTORY)
  set(staging ${parent}/staging)
  file(REMOVE_RECURSE ${tree} ${staging})
  file(MAKE_DIRECTORY ${parent})
  execute_process(COMMAND ${KESTRUNE_DPKG_SOURCE} --no-copy -x ${dsc} ${staging}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${download} ${staging})
    message(FATAL_ERROR "Box2D: unpacking ${dsc} failed (the download is removed; the next configure "
      "fetches it again):\n${out}")
  endif()
  _kestrune_box2d_run("applying ${_kestrune_box2d_patch}"
    ${KESTRUNE_PATCH} -d ${staging} -p1 -N --no-backup-if-mismatch -i ${_kestrune_box2d_patch})
  file(RENAME ${staging} ${tree})
  file(TOUCH ${tree}/.kestrune-patched)
endfunction()

_kestrune_box2d_source(_kestrune_box2d_tree)

# Box2D's own list of sources, less the timer (compiled out by the patch).
file(GLOB_RECURSE _kestrune_box2d_sources ${_kestrune_box2d_tree}/src/*.cpp)
list(REMOVE_ITEM _kestrune_box2d_sources ${_kestrune_box2d_tree}/src/common/b2_timer.cpp)
add_library(kestrune_box2d STATIC ${_kestrune_box2d_sources})
add_library(Kestrune::box2d ALIAS kestrune_box2d)
# Compiled as Box2D's own CMake build does. Its headers are system headers for our
# code, so that our warning flags judge only our code.
set_target_properties(kestrune_box2d PROPERTIES EXPORT_NAME box2d CXX_STANDARD 11 CXX_STANDARD_REQUIRED ON
  CXX_EXTENSIONS OFF CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON UNITY_BUILD OFF)
target_include_directories(kestrune_box2d SYSTEM PUBLIC $<BUILD_INTERFACE:${_kestrune_box2d_tree}/include>)
target_include_directories(kestrune_box2d PRIVATE ${_kestrune_box2d_tree}/src)
target_compile_options(kestrune_box2d PRIVATE -w)
set(KESTRUNE_BOX2D_INCLUDE_DIR ${_kestrune_box2d_tree}/include)
set(KESTRUNE_BOX2D_LICENSE ${_kestrune_box2d_tree}/LICENSE)
# For kestrune_add_game(... INSTALL), also when the framework is a subproject.
set_property(GLOBAL PROPERTY KESTRUNE_BOX2D_LICENSE ${KESTRUNE_BOX2D_LICENSE})

# Installs the library, its headers (as <box2d/...> beside the Kestrune headers) and
# its licence, for the package's export set EXPORT.
function(kestrune_install_box2d export)
  target_include_directories(kestrune_box2d SYSTEM INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kestrune>)
  install(TARGETS kestrune_box2d EXPORT ${export} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  install(DIRECTORY ${_kestrune_box2d_tree}/include/box2d DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrune
    COMPONENT development)
  install(FILES ${KESTRUNE_BOX2D_LICENSE} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrune RENAME LICENSE.box2d
    COMPONENT development)
endfunction()
