# The 2D match: rules and flow.
add_library(ludo_board STATIC
  ${CMAKE_CURRENT_LIST_DIR}/avatar_rule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bot_levels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dice_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_variables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_animation_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/players_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/set_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/winner_UI.cpp
)
# The finishing order raises a flag of the pause menu, which lives with the menus; the two
# static libraries depend on each other, which CMake links by repeating them.
target_link_libraries(ludo_board PUBLIC ludo_platform ludo_menus)
# The player's options (fast moves) and the dice statistics.
target_link_libraries(ludo_board PUBLIC ludo_frontend)
