# The browser build's libraries: SDL2 and its add-ons, FreeType, Bullet and SQLite built for
# WebAssembly from Debian's source packages by scripts/web-deps into LUDO_WEB_DEPS (its
# install prefix); glm and nlohmann_json are header-only and come from the system's headers.
set(LUDO_WEB_DEPS "" CACHE PATH "Install prefix of the libraries built for the browser (scripts/web-deps)")
if(NOT LUDO_WEB_DEPS OR NOT EXISTS "${LUDO_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "LUDO_WEB_DEPS must name the folder scripts/web-deps built (make web does it)")
endif()
# Without SDL2's own headers first, emcc quietly uses the SDL 1 headers it carries, which
# compile far enough to fail in confusing places.
if(NOT EXISTS "${LUDO_WEB_DEPS}/include/SDL2/SDL.h")
  message(FATAL_ERROR "${LUDO_WEB_DEPS}/include/SDL2/SDL.h is missing: rebuild with scripts/web-deps")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${LUDO_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${LUDO_WEB_DEPS}")

# libc++ 13 keeps coroutines under std::experimental; a small header brings them into std.
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)

find_package(SQLite3 REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
# SDL2_image reads PNG with the decoder it carries (stb_image) and needs no libpng, but its
# installed config asks for libpng whenever PNG is on; an empty target answers it.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()
find_package(SDL2_image CONFIG REQUIRED)

# The header-only libraries are seen through links of their own folders, so that the rest of
# the system's headers stay out of the WebAssembly build.
set(LUDO_WEB_HEADERS "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${LUDO_WEB_HEADERS}")
foreach(dir glm nlohmann)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps")
  endif()
  if(NOT EXISTS "${LUDO_WEB_HEADERS}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${LUDO_WEB_HEADERS}/${dir}" SYMBOLIC)
  endif()
endforeach()
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${LUDO_WEB_HEADERS}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${LUDO_WEB_HEADERS}")

# The window backend links SDL2 under the name the desktop's pkg-config gives it.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE
  SDL2_ttf::SDL2_ttf-static SDL2_mixer::SDL2_mixer-static SDL2_image::SDL2_image-static
  SDL2::SDL2-static)

# Swaps the desktop's navigation over Recast/Detour for the one over its web build.
function(web_use_navigation target)
  get_target_property(sources ${target} SOURCES)
  list(TRANSFORM sources REPLACE "src/platform/navigation_detour\\.cpp$" "src/platform/web/navigation_web.cpp")
  set_target_properties(${target} PROPERTIES SOURCES "${sources}")
endfunction()
