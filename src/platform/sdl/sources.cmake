# The world renderer's shaders (assets/shaders), compiled in as the model descriptions are:
# a changed file regenerates this source.
set(LUDO_SHADER_FILES
  ${CMAKE_SOURCE_DIR}/assets/shaders/shadow.glsl
  ${CMAKE_SOURCE_DIR}/assets/shaders/lit.vert
  ${CMAKE_SOURCE_DIR}/assets/shaders/lit.frag
  ${CMAKE_SOURCE_DIR}/assets/shaders/depth.vert
  ${CMAKE_SOURCE_DIR}/assets/shaders/depth.frag
  ${CMAKE_SOURCE_DIR}/assets/shaders/particle.vert
  ${CMAKE_SOURCE_DIR}/assets/shaders/particle.frag
  ${CMAKE_SOURCE_DIR}/assets/shaders/full_view.vert
  ${CMAKE_SOURCE_DIR}/assets/shaders/copy.frag
  ${CMAKE_SOURCE_DIR}/assets/shaders/depth_copy.frag
  ${CMAKE_SOURCE_DIR}/assets/shaders/restore.frag
  ${CMAKE_SOURCE_DIR}/assets/shaders/dynamic_shadows.frag
  ${CMAKE_SOURCE_DIR}/assets/shaders/blob.frag
)
set(LUDO_EMBEDDED_SHADERS ${CMAKE_BINARY_DIR}/generated/world_embedded_shaders.cpp)
ludo_embed_files(${LUDO_EMBEDDED_SHADERS} platform/sdl/world/shader_source.hpp platform::world
                 assets/shaders "Embedding the world renderer's shaders" ${LUDO_SHADER_FILES})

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
  ${CMAKE_CURRENT_LIST_DIR}/png_strips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_prefetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world/draw_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world/gpu_meshes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world/mesh_pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world/shader_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world/shadow_pass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world/static_layer.cpp
  ${LUDO_EMBEDDED_SHADERS}
)
target_include_directories(ludo_sdl PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ludo_sdl PUBLIC ludo_platform PkgConfig::SDL2)
if(NOT EMSCRIPTEN)
  # Opaque pictures are read a strip at a time (png_strips.cpp); a page reads them whole.
  target_link_libraries(ludo_sdl PRIVATE PkgConfig::PNG)
endif()
target_compile_definitions(ludo_sdl PRIVATE LUDO_ASSET_DIR="${LUDO_ASSET_DIR}")
