# brisk-web: the game in the browser. Emscripten writes game.js, game.wasm and game.data (the
# runtime asset tree, preloaded at /assets) into build/web/site/, beside our own page
# (web/index.html); an HTML page from emcc itself would need its minifier, which does not run
# offline. The asset tree is the one a native build generated (BRISK_RUNTIME_DIR): the asset
# generator runs on the build machine, not in the browser.
set(_site ${CMAKE_BINARY_DIR}/site)
file(MAKE_DIRECTORY ${_site})
if(NOT BRISK_RUNTIME_DIR)
  message(FATAL_ERROR "brisk-web needs BRISK_RUNTIME_DIR: the asset tree of a native build")
endif()

add_executable(brisk-web ${CMAKE_CURRENT_SOURCE_DIR}/web/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/web/page_probe.cpp)
target_include_directories(brisk-web PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(brisk-web PRIVATE game engine_web engine_web_audio engine_http_fetch
  engine_settings_local_storage brisk_warnings)
set_target_properties(brisk-web PROPERTIES OUTPUT_NAME game SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${_site})
# The CJK font is only needed for Chinese texts; the English page goes without its 5 MB.
set(BRISK_WEB_CJK OFF CACHE BOOL "Preload the CJK font (Chinese texts) into the web build")
set(_exclude "")
if(NOT BRISK_WEB_CJK)
  set(_exclude "--exclude-file=*.ttc")
endif()
target_link_options(brisk-web PRIVATE
  "SHELL:-sENVIRONMENT=web"
  "SHELL:-sALLOW_MEMORY_GROWTH=1"
  "SHELL:-sINITIAL_MEMORY=33554432"
  "SHELL:-sMIN_WEBGL_VERSION=1"
  "SHELL:-sMAX_WEBGL_VERSION=1"
  "SHELL:-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=ccall"
  "SHELL:--preload-file ${BRISK_RUNTIME_DIR}@/assets"
  ${_exclude})
# Relinked (and the data file repacked) whenever the native build regenerated the tree.
get_filename_component(_native ${BRISK_RUNTIME_DIR} DIRECTORY)
if(EXISTS ${_native}/assetgen/assets.stamp)
  set_property(TARGET brisk-web APPEND PROPERTY LINK_DEPENDS ${_native}/assetgen/assets.stamp)
endif()

# The page and its script come from web/.
add_custom_command(TARGET brisk-web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/index.html ${_site}/index.html
  VERBATIM)
