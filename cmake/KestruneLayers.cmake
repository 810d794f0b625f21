# Includes are written from the source root ("engine/core/World.h"), but a target
# sees only its own layer's folder and those of the layers it links: each layer gets
# an include folder of its own that holds a link to its source folder and nothing
# else. An include that climbs to a higher layer does not compile. The desktop and
# the web build both use this.
set(KESTRUNE_LAYER_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
function(kestrune_layer_includes target scope layer)
  set(view ${PROJECT_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${view})
  file(REMOVE ${view}/${layer})
  get_filename_component(source ${KESTRUNE_LAYER_ROOT}/${layer} ABSOLUTE)
  file(CREATE_LINK ${source} ${view}/${layer} SYMBOLIC)
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${view}>)
endfunction()
