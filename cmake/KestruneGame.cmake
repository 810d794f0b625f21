# kestrune_add_game(): a game's package beside its executable.
#
# The engine looks for a game's assets relative to the executable: first in the
# folder "assets" beside it (a build tree, or a game folder moved as a whole), then
# in "../share/<executable name>" (an installed game: bin/ and share/ under one
# prefix). The environment variable KESTRUNE_ASSETS_DIR overrides both.

include_guard(GLOBAL)
include(GNUInstallDirs)

# The font faces the engine draws text with. They are files to copy, not libraries
# to link, so a cross build looks for them on the build machine as well.
set(_kestrune_font_dirs "")
set(_kestrune_data_dirs "$ENV{XDG_DATA_DIRS}")
if(NOT _kestrune_data_dirs)
  set(_kestrune_data_dirs "/usr/local/share:/usr/share")
endif()
string(REPLACE ":" ";" _kestrune_data_dirs "${_kestrune_data_dirs}")
foreach(_kestrune_prefix ${CMAKE_PREFIX_PATH} ${CMAKE_SYSTEM_PREFIX_PATH})
  list(APPEND _kestrune_data_dirs ${_kestrune_prefix}/share)
endforeach()
foreach(_kestrune_dir ${_kestrune_data_dirs})
  list(APPEND _kestrune_font_dirs ${_kestrune_dir}/fonts/truetype/dejavu ${_kestrune_dir}/fonts/TTF ${_kestrune_dir}/fonts/dejavu)
endforeach()
find_file(KESTRUNE_FONT_REGULAR DejaVuSans.ttf PATHS ${_kestrune_font_dirs} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  DOC "The regular text face a game packages as fonts/DejaVuSans.ttf")
find_file(KESTRUNE_FONT_BOLD DejaVuSans-Bold.ttf PATHS ${_kestrune_font_dirs} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  DOC "The bold text face a game packages as fonts/DejaVuSans-Bold.ttf")
unset(_kestrune_font_dirs)
unset(_kestrune_data_dirs)

# The framework's browser page (index.html, library_kestrune.js, sw.js and the page's
# build steps, page_build.py): web/ in the source tree, web/ beside this file in an
# installed package. The framework's own text (for the page's fonts): its sources in
# the source tree, the list of their characters in a package.
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/../web/index.html")
  get_filename_component(_kestrune_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
  set_property(GLOBAL PROPERTY KESTRUNE_WEB_PAGE_DIR "${_kestrune_root}/web")
  set_property(GLOBAL PROPERTY KESTRUNE_FRAMEWORK_TEXT "${_kestrune_root}/engine" "${_kestrune_root}/sdk"
    "${_kestrune_root}/framework")
  unset(_kestrune_root)
else()
  set_property(GLOBAL PROPERTY KESTRUNE_WEB_PAGE_DIR "${CMAKE_CURRENT_LIST_DIR}/web")
  # The characters of the framework's sources, listed when the package was built.
  set_property(GLOBAL PROPERTY KESTRUNE_FRAMEWORK_TEXT "${CMAKE_CURRENT_LIST_DIR}/web/text")
endif()
if(EMSCRIPTEN)
  # A phone downloads the page: its sounds go as Ogg Vorbis (SDL2_mixer's own STB
  # decoder plays them) and its fonts keep only the glyphs the game can write
  # (Debian's vorbis-tools, python3-fonttools, python3-brotli).
  set(KESTRUNE_PYTHON /usr/bin/python3 CACHE FILEPATH "Debian's Python, with python3-fonttools and python3-brotli")
  set(KESTRUNE_OGG_QUALITY 2 CACHE STRING "oggenc quality of a page's sounds (-1..10)")
endif()

# The folder a target's executable is written to (known at configure time, so that
# packaging does not have to wait for the executable).
function(_kestrune_executable_dir target out)
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    get_target_property(dir ${target} BINARY_DIR)
  endif()
  get_property(multi GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi)
    string(APPEND dir "/$<CONFIG>")
  endif()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

#   kestrune_add_game(<target> ASSETS <dir>
#                     [FILES <source> <path in package> ...]
#                     [DEPENDS <file or target> ...]
#                     [INSTALL [ON_REQUEST]] [WEB [TITLE <page title>] [ICON <png>] [PAGE_DIR <dir>]
#                                    [WEB_EXCLUDE <pattern> ...] [WEB_TEXT <dir> ...]])
#
# Packages the folder ASSETS, the font faces and each FILES pair (a file of the
# build copied to a path inside the package, e.g. the build settings) into "assets"
# beside the executable of <target>, before <target> builds. DEPENDS names what
# generates files of the package. INSTALL installs the executable into bin/, the
# package into share/<target>/, where the installed executable finds it wherever
# the prefix is moved to, and the licence of the Box2D build linked into it as
# share/doc/<target>/LICENSE.box2d, as the install component <target>; with
# ON_REQUEST only when that component is asked for (cmake --install <build>
# --component <target>).
#
# WEB: the game also builds for the browser. In an emscripten build (emcmake, with
# the framework's web package or source tree) <target> then becomes the page:
# index.html, kestrune.js, kestrune.wasm and kestrune.data (the package, seen by the
# game as /assets) in PAGE_DIR (default: <target>'s output folder), with TITLE (default
# <target>) as the page's title, leaving out of kestrune.data the files whose full
# path matches a WEB_EXCLUDE pattern ("*/settings"). For a phone the page is made
# small: every .wav of the package goes as a .ogg of the same name (the game loads
# the .ogg where there is one), the fonts keep only the characters found in the
# package, the WEB_TEXT folders (default: the folder that calls kestrune_add_game)
# and the framework's own text, and the page is finished with its icons, manifest,
# service worker (sw.js), the build's version and .gz and .br copies for the server.
# The icons (192 and 512 pixels, which a phone shows for the page put on its home
# screen) are ICON scaled: a square PNG of at least 512 pixels, 8 bits a channel,
# full bleed with what matters in the middle circle (a launcher may cut it to one).
# Without ICON the page shows the framework's neutral icon.
# The same main() serves both (Core::RunApp).
function(kestrune_add_game target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "INSTALL;ON_REQUEST;WEB" "ASSETS;TITLE;ICON;PAGE_DIR"
    "FILES;DEPENDS;WEB_EXCLUDE;WEB_TEXT")
  if(NOT TARGET ${target})
    message(FATAL_ERROR "kestrune_add_game: ${target} is not a target")
  endif()
  if(NOT arg_ASSETS)
    message(FATAL_ERROR "kestrune_add_game: ${target} names no ASSETS folder")
  endif()
  get_filename_component(assets "${arg_ASSETS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT IS_DIRECTORY "${assets}")
    message(FATAL_ERROR "kestrune_add_game: the ASSETS folder ${assets} of ${target} does not exist")
  endif()
  foreach(font KESTRUNE_FONT_REGULAR KESTRUNE_FONT_BOLD)
    if(NOT ${font})
      message(FATAL_ERROR "kestrune_add_game: no font face found; set ${font} to a TrueType file")
    endif()
  endforeach()
  list(LENGTH arg_FILES count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "kestrune_add_game: FILES of ${target} takes pairs of <source> <path in package>")
  endif()

  if(arg_ICON)
    get_filename_component(arg_ICON "${arg_ICON}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${arg_ICON}")
      message(FATAL_ERROR "kestrune_add_game: the ICON ${arg_ICON} of ${target} does not exist")
    endif()
  endif()

  if(EMSCRIPTEN AND NOT arg_WEB)
    message(FATAL_ERROR "kestrune_add_game: ${target} is built for the browser but not marked WEB")
  endif()
  _kestrune_executable_dir(${target} dir)
  set(package "${dir}/assets")
  if(EMSCRIPTEN)
    # Outside the page's folder: the page carries it as kestrune.data.
    set(package "${CMAKE_CURRENT_BINARY_DIR}/${target}_package")
  endif()
  set(stamp "${package}/.packaged")
  set(commands
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${assets}" "${package}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${package}/fonts")
  set(text_files "")
  if(EMSCRIPTEN)
    get_filename_component(font_dir "${KESTRUNE_FONT_REGULAR}" DIRECTORY)
    get_filename_component(bold_dir "${KESTRUNE_FONT_BOLD}" DIRECTORY)
    if(NOT font_dir STREQUAL bold_dir)
      message(FATAL_ERROR "kestrune_add_game: the page cuts both font faces from one folder; "
        "${KESTRUNE_FONT_REGULAR} and ${KESTRUNE_FONT_BOLD} are not in the same one")
    endif()
    if(NOT arg_WEB_TEXT)
      set(arg_WEB_TEXT "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    get_property(framework_text GLOBAL PROPERTY KESTRUNE_FRAMEWORK_TEXT)
    set(text_dirs "${assets}")
    foreach(folder ${arg_WEB_TEXT} ${framework_text})
      get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      list(APPEND text_dirs "${folder}")
      file(GLOB_RECURSE found CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h" "${folder}/*.json"
        "${folder}/*.txt")
      list(APPEND text_files ${found})
    endforeach()
    get_property(web GLOBAL PROPERTY KESTRUNE_WEB_PAGE_DIR)
    list(APPEND text_files "${web}/page_build.py")
    list(APPEND commands
      COMMAND ${KESTRUNE_PYTHON} "${web}/page_build.py" fonts "${font_dir}" "${package}/fonts" ${text_dirs})
  else()
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${KESTRUNE_FONT_REGULAR}" "${package}/fonts/DejaVuSans.ttf"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${KESTRUNE_FONT_BOLD}" "${package}/fonts/DejaVuSans-Bold.ttf")
  endif()
  set(sources "")
  while(arg_FILES)
    list(POP_FRONT arg_FILES source destination)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(folder "${package}/${destination}" DIRECTORY)
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${package}/${destination}")
    list(APPEND sources "${source}")
  endwhile()
  if(EMSCRIPTEN)
    list(APPEND commands COMMAND ${KESTRUNE_PYTHON} "${web}/page_build.py" package-sounds "${package}"
      --quality ${KESTRUNE_OGG_QUALITY})
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${assets}/*")
  add_custom_command(OUTPUT "${stamp}" ${commands}
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${files} ${sources} ${text_files} ${arg_DEPENDS} "${KESTRUNE_FONT_REGULAR}" "${KESTRUNE_FONT_BOLD}"
    COMMENT "Packaging the assets of ${target}"
    VERBATIM)
  add_custom_target(${target}_assets DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_assets)
  set_target_properties(${target} PROPERTIES KESTRUNE_PACKAGE "${package}")
  if(EMSCRIPTEN)
    if(NOT arg_TITLE)
      set(arg_TITLE ${target})
    endif()
    if(NOT arg_PAGE_DIR)
      set(arg_PAGE_DIR "${dir}")
    endif()
    _kestrune_web_page(${target} "${package}" "${stamp}" "${arg_TITLE}" "${arg_ICON}" "${arg_PAGE_DIR}"
      "${arg_WEB_EXCLUDE}")
    return()
  endif()

  if(arg_INSTALL)
    # The install folders of the caller's scope: with the framework as a subproject,
    # its own inclusion set them in its folder only, and an empty data folder would
    # send the package to the file system's root.
    include(GNUInstallDirs)
    set(on_request "")
    if(arg_ON_REQUEST)
      set(on_request EXCLUDE_FROM_ALL)
    endif()
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${target} ${on_request})
    install(DIRECTORY "${package}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/${target} COMPONENT ${target}
      ${on_request} PATTERN ".packaged" EXCLUDE)
    # The executable carries our Box2D build, so its licence goes with it.
    get_property(box2d_licence GLOBAL PROPERTY KESTRUNE_BOX2D_LICENSE)
    if(box2d_licence)
      install(FILES "${box2d_licence}" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${target} RENAME LICENSE.box2d
        COMPONENT ${target} ${on_request})
    endif()
  endif()
endfunction()

#   kestrune_use_game_assets(<target> GAME <game target>)
#
# Copies the package of a game made with kestrune_add_game() beside another
# executable that runs the game's scenes (its tests, tools and benchmarks). Targets
# that share an output folder share one copy.
function(kestrune_use_game_assets target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "GAME" "")
  get_target_property(source ${arg_GAME} KESTRUNE_PACKAGE)
  if(NOT source)
    message(FATAL_ERROR "kestrune_use_game_assets: ${arg_GAME} was not packaged with kestrune_add_game")
  endif()
  _kestrune_executable_dir(${target} dir)
  set(package "${dir}/assets")
  if(package STREQUAL source)
    add_dependencies(${target} ${arg_GAME}_assets)
    return()
  endif()
  string(MD5 key "${package}")
  set(copy kestrune_assets_${key})
  if(NOT TARGET ${copy})
    add_custom_command(OUTPUT "${package}/.packaged"
      COMMAND ${CMAKE_COMMAND} -E copy_directory "${source}" "${package}"
      COMMAND ${CMAKE_COMMAND} -E touch "${package}/.packaged"
      DEPENDS "${source}/.packaged"
      COMMENT "Copying the assets of ${arg_GAME} to ${package}"
      VERBATIM)
    add_custom_target(${copy} DEPENDS "${package}/.packaged")
    add_dependencies(${copy} ${arg_GAME}_assets)
  endif()
  add_dependencies(${target} ${copy})
endfunction()

# The page of a game marked WEB (see kestrune_add_game).
function(_kestrune_web_page target package stamp title icon page_dir excludes)
  get_property(web GLOBAL PROPERTY KESTRUNE_WEB_PAGE_DIR)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME kestrune SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${page_dir}")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    # The heap grows as the game needs; a failed growth stops the program with a
    # message the page shows, rather than a null pointer somewhere later.
    -sINITIAL_MEMORY=32MB -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=1GB -sABORTING_MALLOC=1
    -sFETCH=1 -lidbfs.js
    "SHELL:--js-library ${web}/library_kestrune.js"
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=kestrune_web_runtime_helpers
    -sEXPORTED_RUNTIME_METHODS=UTF8ToString,FS
    # The page fetches the package itself (one progress bar for it and the code) and
    # hands it over; the packaged folder appears as /assets.
    "SHELL:--preload-file ${package}@/assets"
    "SHELL:--exclude-file *.md" "SHELL:--exclude-file */.packaged")
  foreach(pattern ${excludes})
    target_link_options(${target} PRIVATE "SHELL:--exclude-file ${pattern}")
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${stamp}" "${web}/library_kestrune.js")
  # The framework's page and service worker with the game's title, for the finish
  # step below (which stamps the build's version into both).
  set(template "${CMAKE_CURRENT_BINARY_DIR}/${target}_page")
  file(READ "${web}/index.html" page)
  string(REPLACE "<title>Kestrune</title>" "<title>${title}</title>" page "${page}")
  file(MAKE_DIRECTORY "${page_dir}" "${template}")
  file(WRITE "${template}/index.html.new" "${page}")
  file(COPY_FILE "${template}/index.html.new" "${template}/index.html" ONLY_IF_DIFFERENT)
  file(COPY_FILE "${web}/sw.js" "${template}/sw.js" ONLY_IF_DIFFERENT)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${web}/index.html" "${web}/sw.js")
  # The finished page: icons, manifest, the service worker and the page stamped with
  # the build's version, each text file also as .gz and .br for the server to send.
  set(icon_args "")
  if(icon)
    set(icon_args --icon "${icon}")
  endif()
  add_custom_command(OUTPUT "${page_dir}/sw.js" "${page_dir}/index.html"
    COMMAND ${KESTRUNE_PYTHON} "${web}/page_build.py" finish "${page_dir}" "${template}" --name "${title}" ${icon_args}
    DEPENDS ${target} "${template}/index.html" "${template}/sw.js" "${web}/page_build.py" ${icon}
    COMMENT "Finishing the page of ${target}"
    VERBATIM)
  add_custom_target(${target}_page ALL DEPENDS "${page_dir}/sw.js")
endfunction()
