# The 3D art: models and clips described in text (assets/models), turned into meshes,
# object trees and animation controllers.
set(LUDO_MODEL_FILES
  ${CMAKE_SOURCE_DIR}/assets/models/arthur.model
  ${CMAKE_SOURCE_DIR}/assets/models/berserk.model
  ${CMAKE_SOURCE_DIR}/assets/models/chaos_knight.model
  ${CMAKE_SOURCE_DIR}/assets/models/die.model
  ${CMAKE_SOURCE_DIR}/assets/models/ekard.model
  ${CMAKE_SOURCE_DIR}/assets/models/stage.model
  ${CMAKE_SOURCE_DIR}/assets/models/die.clips
  ${CMAKE_SOURCE_DIR}/assets/models/humanoid.clips
  ${CMAKE_SOURCE_DIR}/assets/models/berserk.clips
  ${CMAKE_SOURCE_DIR}/assets/models/chaos_knight.clips
  ${CMAKE_SOURCE_DIR}/assets/models/ekard.clips
)
# The descriptions are compiled in: a changed file regenerates this source.
set(LUDO_EMBEDDED_MODELS ${CMAKE_BINARY_DIR}/generated/art3d_embedded_files.cpp)
ludo_embed_files(${LUDO_EMBEDDED_MODELS} art3d/embedded_files.hpp ludo::art3d assets/models
                 "Embedding the 3D model descriptions" ${LUDO_MODEL_FILES})

add_library(ludo_art3d STATIC
  ${CMAKE_CURRENT_LIST_DIR}/art3d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_art.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_shapes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/palette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/props_art.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_pace.cpp
  ${LUDO_EMBEDDED_MODELS}
)
target_include_directories(ludo_art3d PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ludo_art3d PUBLIC ludo_platform ludo_board3d)
