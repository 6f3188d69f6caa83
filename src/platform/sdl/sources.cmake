# The SDL2 + OpenGL ES 3.0 backend. GL is reached through SDL_GL_GetProcAddress, so no GL
# library is linked.
add_library(ludo_sdl STATIC
  ${CMAKE_CURRENT_LIST_DIR}/asset_dir.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_dir.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_pacer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_driver_warmup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_prefetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_prefetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_renderer.cpp
)
target_include_directories(ludo_sdl PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ludo_sdl PUBLIC ludo_platform PkgConfig::SDL2)
target_compile_definitions(ludo_sdl PRIVATE LUDO_ASSET_DIR="${LUDO_ASSET_DIR}")
