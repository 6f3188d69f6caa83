# The browser build's page: the game as a WebAssembly module (ludo.js, ludo.wasm, and the
# assets packed in ludo.data), its shell, style, manifest, icons and service worker, all in
# LUDO_PAGE_DIR, which any static host can serve as it is.
set(LUDO_PAGE_DIR "${CMAKE_BINARY_DIR}/page" CACHE PATH "Folder the browser build's page is made in")
set(LUDO_WEB_DIR "${CMAKE_SOURCE_DIR}/web")
file(MAKE_DIRECTORY "${LUDO_PAGE_DIR}")

add_executable(ludo
  ${CMAKE_CURRENT_LIST_DIR}/web_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_stores.cpp
)
target_link_libraries(ludo PRIVATE ludo_scenes ludo_sdl)
add_dependencies(ludo ludo_assets)
set_target_properties(ludo PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${LUDO_PAGE_DIR}"
  LINK_DEPENDS "${LUDO_WEB_DIR}/pre.js;${CMAKE_CURRENT_LIST_DIR}/web_library.js;${CMAKE_CURRENT_LIST_DIR}/navigation_glue.js")
target_link_options(ludo PRIVATE
  # WebGL 2 is OpenGL ES 3.0; the renderer looks its functions up by name, as on a desktop.
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web
  # The data folder on IndexedDB (web/pre.js mounts it before main).
  -lidbfs.js -sFORCE_FILESYSTEM=1
  "--preload-file=${LUDO_ASSET_BUILD_DIR}@/assets"
  "--pre-js=${LUDO_WEB_DIR}/pre.js"
  "-sEXPORTED_FUNCTIONS=['_main','_ludo_run','_ludo_back','_ludo_canvas_to_page_x','_ludo_canvas_to_page_y','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','FS','UTF8ToString','HEAP8','HEAPU8','HEAPF32','HEAP32','HEAPU32']"
  # SDL's sound waits for a first tap or key to resume the page's audio (web_library.js).
  "--js-library=${CMAKE_CURRENT_LIST_DIR}/web_library.js"
  # Recast/Detour's web build, reached through a handle table (navigation_glue.js).
  "--js-library=${CMAKE_CURRENT_LIST_DIR}/navigation_glue.js"
)

# The page's own files, copied as they are, and the icons drawn from the board.
set(page_files index.html boot.js navigation-loader.js style.css manifest.webmanifest)
set(page_outputs "")
foreach(f ${page_files})
  add_custom_command(OUTPUT "${LUDO_PAGE_DIR}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy "${LUDO_WEB_DIR}/${f}" "${LUDO_PAGE_DIR}/${f}"
    DEPENDS "${LUDO_WEB_DIR}/${f}" VERBATIM)
  list(APPEND page_outputs "${LUDO_PAGE_DIR}/${f}")
endforeach()
foreach(size 192 512)
  add_custom_command(OUTPUT "${LUDO_PAGE_DIR}/icon-${size}.png"
    COMMAND "${LUDO_RSVG_CONVERT}" --format=png --width=${size} --height=${size}
            --output "${LUDO_PAGE_DIR}/icon-${size}.png" "${CMAKE_SOURCE_DIR}/assets/svg/board.svg"
    DEPENDS "${CMAKE_SOURCE_DIR}/assets/svg/board.svg" VERBATIM)
  list(APPEND page_outputs "${LUDO_PAGE_DIR}/icon-${size}.png")
endforeach()
# Recast/Detour's web build, from the npm package scripts/web-deps installed.
set(LUDO_RECAST_WASM_DIR "" CACHE PATH "The dist folder of the npm package @recast-navigation/wasm")
if(NOT EXISTS "${LUDO_RECAST_WASM_DIR}/recast-navigation.wasm.js")
  message(FATAL_ERROR "LUDO_RECAST_WASM_DIR must name the dist folder of @recast-navigation/wasm (scripts/web-deps installs it)")
endif()
foreach(f recast-navigation.wasm.js recast-navigation.wasm.wasm)
  add_custom_command(OUTPUT "${LUDO_PAGE_DIR}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy "${LUDO_RECAST_WASM_DIR}/${f}" "${LUDO_PAGE_DIR}/${f}"
    DEPENDS "${LUDO_RECAST_WASM_DIR}/${f}" VERBATIM)
  list(APPEND page_outputs "${LUDO_PAGE_DIR}/${f}")
endforeach()
add_custom_command(OUTPUT "${LUDO_PAGE_DIR}/recast-navigation.LICENSE.txt"
  COMMAND ${CMAKE_COMMAND} -E copy "${LUDO_RECAST_WASM_DIR}/../LICENSE" "${LUDO_PAGE_DIR}/recast-navigation.LICENSE.txt"
  DEPENDS "${LUDO_RECAST_WASM_DIR}/../LICENSE" VERBATIM)
list(APPEND page_outputs "${LUDO_PAGE_DIR}/recast-navigation.LICENSE.txt")
add_custom_target(ludo_page ALL DEPENDS ${page_outputs})

# The service worker lists every file of the page and names its cache after their contents.
set(cached_files index.html boot.js navigation-loader.js style.css manifest.webmanifest icon-192.png icon-512.png
  ludo.js ludo.wasm ludo.data recast-navigation.wasm.js recast-navigation.wasm.wasm)
add_custom_command(TARGET ludo POST_BUILD
  COMMAND ${CMAKE_COMMAND} "-DOUT=${LUDO_PAGE_DIR}" "-DSW=${LUDO_WEB_DIR}/sw.js"
          "-DFILES=${cached_files}" -P "${CMAKE_CURRENT_LIST_DIR}/finish_page.cmake"
  VERBATIM)
add_dependencies(ludo ludo_page)
