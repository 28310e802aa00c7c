# brisk-web: the game in the browser. Emscripten writes game.js and game.wasm into
# build/web/site/, beside the asset packages (game-start.data with what the title screen opens,
# game-rest.data with the rest, both mounted at /assets by web/packages.js), our own page
# (web/index.html), the service worker and the web app manifest; an HTML page from emcc itself
# would need its minifier, which does not run offline. The asset tree is the one a native build
# generated (BRISK_RUNTIME_DIR), staged with its pictures as WebP (web/stage_assets.py): the
# asset generator runs on the build machine, not in the browser.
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
  set(_exclude --exclude "*.ttc")
endif()
find_program(BRISK_PYTHON python3 REQUIRED)
find_program(BRISK_NODE_JS node REQUIRED)

# The staged tree, redone (only what changed) whenever the native build regenerated its tree.
set(_stage ${CMAKE_BINARY_DIR}/staged-assets)
set(_stamp ${CMAKE_BINARY_DIR}/staged-assets.stamp)
get_filename_component(_native ${BRISK_RUNTIME_DIR} DIRECTORY)
set(_stage_depends ${CMAKE_SOURCE_DIR}/web/stage_assets.py)
if(EXISTS ${_native}/assetgen/assets.stamp)
  list(APPEND _stage_depends ${_native}/assetgen/assets.stamp)
endif()
add_custom_command(OUTPUT ${_stamp}
  COMMAND ${BRISK_PYTHON} ${CMAKE_SOURCE_DIR}/web/stage_assets.py ${BRISK_RUNTIME_DIR} ${_stage}
    ${_exclude} --icons ${_site}
  COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
  DEPENDS ${_stage_depends}
  COMMENT "Staging the web build's asset tree"
  VERBATIM)
# The two packages, redone when the staged tree or the title's list changed.
set(_packed ${CMAKE_BINARY_DIR}/packed-assets.stamp)
add_custom_command(OUTPUT ${_packed}
  COMMAND ${BRISK_PYTHON} ${CMAKE_SOURCE_DIR}/web/pack_assets.py ${_stage}
    ${CMAKE_SOURCE_DIR}/web/first_package.txt ${_site}
  COMMAND ${CMAKE_COMMAND} -E touch ${_packed}
  DEPENDS ${_stamp} ${CMAKE_SOURCE_DIR}/web/pack_assets.py ${CMAKE_SOURCE_DIR}/web/first_package.txt
  COMMENT "Packing the web build's asset packages"
  VERBATIM)
add_custom_target(brisk-web-assets DEPENDS ${_packed})
add_dependencies(brisk-web brisk-web-assets)

target_link_options(brisk-web PRIVATE
  "SHELL:-sENVIRONMENT=web"
  "SHELL:-sALLOW_MEMORY_GROWTH=1"
  "SHELL:-sINITIAL_MEMORY=33554432"
  "SHELL:-sMIN_WEBGL_VERSION=1"
  "SHELL:-sMAX_WEBGL_VERSION=1"
  "SHELL:-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=ccall"
  "SHELL:-sFORCE_FILESYSTEM=1"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/packages.js")
set_property(TARGET brisk-web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/packages.js)

# The page, the service worker, the manifest and the compressed twins (web/finish_site.mjs),
# after every link and whenever one of the page's own files changed.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site-finished.stamp
  COMMAND ${BRISK_NODE_JS} ${CMAKE_SOURCE_DIR}/web/finish_site.mjs ${_site}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/site-finished.stamp
  DEPENDS brisk-web $<TARGET_FILE:brisk-web> ${_packed} ${CMAKE_SOURCE_DIR}/web/finish_site.mjs
    ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/package_reader.js ${CMAKE_SOURCE_DIR}/web/pictures.js
    ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest
  COMMENT "Finishing the web site (page, service worker, compressed files)"
  VERBATIM)
add_custom_target(brisk-web-site ALL DEPENDS ${CMAKE_BINARY_DIR}/site-finished.stamp)
