# The game for the browser: velmora.js + velmora.wasm, with the content and the font packed into
# velmora.data. Configured by scripts/web.sh through emcmake, once per flavour (VELMORA_WEB_FAST:
# WebAssembly exceptions and SIMD128, or neither); scripts/web.sh then publishes both flavours and
# the page around them (app/web/publish_site.py) into a folder of their own.

set(WEB_DIR ${PROJECT_SOURCE_DIR}/app/web)

# Only the characters the game draws, without hinting (the font rasteriser does not use it):
# every character of the content's and the sources' texts. One the font lacks fails the build.
set(WEB_FONT ${CMAKE_BINARY_DIR}/font/DejaVuSans.ttf)
file(GLOB_RECURSE WEB_TEXT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*.json
  ${PROJECT_SOURCE_DIR}/game/*.cpp ${PROJECT_SOURCE_DIR}/game/*.h
  ${PROJECT_SOURCE_DIR}/engine/*.cpp ${PROJECT_SOURCE_DIR}/engine/*.h)
add_custom_command(OUTPUT ${WEB_FONT}
  COMMAND /usr/bin/python3 ${WEB_DIR}/font_subset.py --root ${PROJECT_SOURCE_DIR}
    --font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --output ${WEB_FONT}
  DEPENDS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ${WEB_DIR}/font_subset.py ${WEB_TEXT_SOURCES}
  COMMENT "Subsetting the font to the characters the game draws")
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
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_BrowserPlatformPointer,_BrowserPlatformVisibility,_BrowserPlatformResized,_WebPointOf,_WebTapTargets,_WebNavigation,_WebReferenceToCss,_WebGameState,_WebRecording
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  # The font goes where the engine looks for it on the desktop.
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${WEB_FONT}@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
