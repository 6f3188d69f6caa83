# The 3D art: models and clips described in text (assets/models), turned into meshes,
# object trees and animation controllers.
add_library(ludo_art3d STATIC
  ${CMAKE_CURRENT_LIST_DIR}/art3d.cpp
)
target_include_directories(ludo_art3d PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ludo_art3d PUBLIC ludo_platform)
