# The SDL2 + OpenGL ES 3.0 backend.
add_library(ludo_sdl STATIC
  ${CMAKE_CURRENT_LIST_DIR}/data_dir.cpp
)
target_include_directories(ludo_sdl PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ludo_sdl PUBLIC ludo_platform PkgConfig::SDL2)
