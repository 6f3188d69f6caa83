# The 3D match: its state, board geometry, dice, turn driver, characters, winner and menu.
add_library(ludo_board3d STATIC
  ${CMAKE_CURRENT_LIST_DIR}/board_layout.cpp
)
target_include_directories(ludo_board3d PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ludo_board3d PUBLIC ludo_frontend ludo_ads ludo_platform)
