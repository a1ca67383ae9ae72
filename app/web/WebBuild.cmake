# The game for the browser: velmora.js + velmora.wasm, the content and the font packed into
# velmora.data, and the page around them (index.html, manifest, icons, service worker), all in
# the build folder, ready to serve. Configured by scripts/web.sh through emcmake.

set(WEB_DIR ${PROJECT_SOURCE_DIR}/app/web)
set(WEB_OUT ${CMAKE_BINARY_DIR})

# Only the characters the game draws, without hinting (the font rasteriser does not use it).
set(WEB_FONT ${CMAKE_BINARY_DIR}/font/DejaVuSans.ttf)
add_custom_command(OUTPUT ${WEB_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font
  COMMAND /usr/bin/pyftsubset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    --unicodes=U+0020-007E,U+00A0-017F,U+2010-2027,U+20AC,U+2122
    --layout-features=kern --legacy-kern --no-hinting --output-file=${WEB_FONT}
  DEPENDS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  COMMENT "Subsetting the font")
add_custom_target(web_font DEPENDS ${WEB_FONT})

add_executable(velmora_web ${WEB_DIR}/WebMain.cpp)
velmora_link(velmora_web)
add_dependencies(velmora_web web_font)
set_target_properties(velmora_web PROPERTIES OUTPUT_NAME velmora SUFFIX ".js")
target_compile_definitions(velmora_web PRIVATE VELMORA_VERSION="${PROJECT_VERSION}")

file(GLOB_RECURSE WEB_CONTENT CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
set_property(TARGET velmora_web APPEND PROPERTY LINK_DEPENDS ${WEB_CONTENT} ${WEB_FONT})
target_link_options(velmora_web PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_BrowserPlatformPointer,_BrowserPlatformVisibility,_WebPointOf,_WebReferenceToCss,_WebGameState,_WebRecording
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  # The font goes where the engine looks for it on the desktop.
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${WEB_FONT}@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")

# The page, its manifest, icons and service worker. The service worker's cache is named after a
# hash of what it caches, so a new build replaces the old files on the next visit.
add_custom_command(TARGET velmora_web POST_BUILD
  COMMAND /usr/bin/python3 ${WEB_DIR}/make_page.py --source ${WEB_DIR} --out ${WEB_OUT}
  COMMENT "Writing the page, icons and service worker")
