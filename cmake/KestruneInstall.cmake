# The headers a game includes, installed by the desktop and the web package alike:
# every header of engine/, sdk/ and framework/ but the layers' own internals (the
# physics' Box2D side, the renderers behind RenderSystem, the page's platform glue,
# the framework's start-up internals). tests/e2e/check_installed_headers.py lists
# what is installed and checks that no installed header needs one left out.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(KESTRUNE_INTERNAL_HEADERS
  engine/physics/ColliderShapes.h
  engine/physics/ContactTracker.h
  engine/physics/PairIndex.h
  engine/physics/SplitWorlds.h
  engine/platform/Demangle.h
  engine/platform/QuietStandardError.h
  engine/platform/SharedLibraries.h
  engine/platform/web/WebPage.h
  engine/platform/web/WebStorage.h
  engine/render/DrawRegistry.h
  engine/render/PngCodec.h
  engine/render/Raster.h
  engine/render/RasterRenderer.h
  engine/render/SdlRenderer.h
  engine/render/SdlSurfaceRenderer.h
  engine/render/TextTexture.h
  engine/render/WindowRenderer.h
  engine/ui/UILayout.h
  framework/core/StartupTiming.h
  framework/core/WebApp.h
  sdk/ads/AdNetworkTicker.h
  sdk/analytics/ImpressionFeed.h)

#   kestrune_install_headers(<source root>)
function(kestrune_install_headers root)
  foreach(layer engine sdk framework)
    file(GLOB_RECURSE headers RELATIVE ${root} CONFIGURE_DEPENDS ${root}/${layer}/*.h)
    foreach(header ${headers})
      if(NOT header IN_LIST KESTRUNE_INTERNAL_HEADERS)
        get_filename_component(folder ${header} DIRECTORY)
        install(FILES ${root}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrune/${folder} COMPONENT development)
      endif()
    endforeach()
  endforeach()
endfunction()
