# The 3D match: its state, board geometry, dice, turn driver, characters, winner and menu.
add_library(ludo_board3d STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Berserk_movement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Player_click_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Player_movement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dice_click.cpp
  ${CMAKE_CURRENT_LIST_DIR}/move.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_variables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playerplaying.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rotatingplayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rotation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/show_win.cpp
  ${CMAKE_CURRENT_LIST_DIR}/square_formation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/turn_indicator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/turn_outcome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winner_caption.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winner_d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_tap.cpp
)
target_include_directories(ludo_board3d PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ludo_board3d PUBLIC ludo_board ludo_frontend ludo_ads ludo_platform)
