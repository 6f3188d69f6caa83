# Front end: scene names, scene loading, the launcher and the setup panels.
add_library(ludo_frontend STATIC
  ${CMAKE_CURRENT_LIST_DIR}/async_load.cpp
)
target_link_libraries(ludo_frontend PUBLIC ludo_platform)
