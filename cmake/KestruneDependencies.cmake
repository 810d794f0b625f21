# The libraries that the Kestrune libraries are built on, found the same way for our
# own build and for a project that uses the installed package. Each is found through
# its own CMake package, so a cross build finds its target's copies through its
# toolchain; a parent project or a cross build may also define any of these targets
# before, and it is then taken as it is.
#
# In: _kestrune_find_mode (REQUIRED in our build, QUIET in the package config).
# Out: KESTRUNE_MISSING_DEPENDENCIES, the targets that could not be found.
#
# Box2D is not among them: we build it ourselves (KestruneBox2D.cmake) and the
# package carries it.
set(KESTRUNE_MISSING_DEPENDENCIES "")

macro(_kestrune_dependency target package)
  if(NOT TARGET ${target})
    find_package(${package} ${ARGN} ${_kestrune_find_mode})
  endif()
  if(NOT TARGET ${target})
    list(APPEND KESTRUNE_MISSING_DEPENDENCIES ${target})
  endif()
endmacro()

_kestrune_dependency(Threads::Threads Threads)
_kestrune_dependency(SDL2::SDL2 SDL2 CONFIG)
_kestrune_dependency(SDL2_ttf::SDL2_ttf SDL2_ttf CONFIG)
_kestrune_dependency(SDL2_mixer::SDL2_mixer SDL2_mixer CONFIG)
_kestrune_dependency(PNG::PNG PNG)
_kestrune_dependency(nlohmann_json::nlohmann_json nlohmann_json)
_kestrune_dependency(Boost::headers Boost 1.81)
